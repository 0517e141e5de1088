"""strov: the limits of one file's kept commands and initial cell index.

A file past a limit is refused in the checking pass with the message of
that limit; one right at a limit passes the checking pass. Each source is
over 2 GB, streamed through a pipe that strov reads as /dev/stdin, so it
costs no disk: a file that passes the checking pass then fails, as every
pipe does, on its second reading (or, on a machine that refuses the
command buffer of 8 GB, on the buffer's allocation).
"""

import os
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from casetest import Case, Result, check, kill_group, program, run_checks
from strovtest import error_0001, error_0005, error_0011, error_0012

MOST_COMMANDS = 2**31 - 1024
FARTHEST_CELL = 2**31 - 1
BLOCK = 1 << 20
TIMEOUT = 120


def feed(pipe, runs):
    """Writes each (text, times) run, the text that many times over, to the
    pipe's descriptor, then closes it."""
    try:
        for text, times in runs:
            block = memoryview(text * min(times, max(1, BLOCK // len(text))))
            left = len(text) * times
            while left > 0:
                left -= os.write(pipe, block[:left])
    except BrokenPipeError:
        pass    # strov stopped reading at a limit
    finally:
        os.close(pipe)


def translate_stream(runs):
    """Runs strov on the streamed runs and returns its Result (exit None on
    a time-out). strov runs in a session of its own, so that a time-out
    kills it; the writer then fails on the pipe that nobody reads and ends."""
    source, pipe = os.pipe()
    writer = threading.Thread(target=feed, args=(pipe, runs))
    writer.start()
    with subprocess.Popen([program("strov"), "/dev/stdin"], stdin=source,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          start_new_session=True) as strov:
        os.close(source)
        try:
            stdout, stderr = strov.communicate(timeout=TIMEOUT)
            code = strov.returncode
        except subprocess.TimeoutExpired:
            kill_group(strov.pid)
            stdout, stderr = strov.communicate()
            code = None
    writer.join()
    return Result(code, stdout, stderr)


def passed_checking(result):
    """The exit code and message of a source that the checking pass accepts."""
    if result.stderr.startswith(b"Error 0001"):
        return 1, error_0001(8388608)
    return 11, error_0011("/dev/stdin")


def refused(code, stderr):
    return lambda result: (code, stderr)


def check_source(name, expected, result):
    code, stderr = expected(result)
    return check(Case(name, exit=code, stderr=stderr, timeout=TIMEOUT), result)


SOURCES = [
    ("as many commands as the limit allows",
     [(b"+", MOST_COMMANDS - 1), (b".", 1)],
     passed_checking),
    # The "]" would also be one without a matching "[", but it is read as
    # a command too many first.
    ("one command more than the limit",
     [(b"+", MOST_COMMANDS), (b"]", 1)],
     refused(5, error_0005(MOST_COMMANDS // 1024))),
    # Only the start that the leading moves leave counts, not the farthest
    # cell they pass on the way.
    ("leading moves back to the farthest initial cell",
     [(b">", FARTHEST_CELL + 1), (b"<+.", 1)],
     passed_checking),
    ("leading moves past the farthest initial cell",
     [(b">", FARTHEST_CELL + 1), (b"+.", 1)],
     refused(12, error_0012("/dev/stdin", FARTHEST_CELL))),
]

with ThreadPoolExecutor(len(SOURCES)) as pool:
    results = list(pool.map(lambda source: translate_stream(source[1]), SOURCES))

run_checks([(name, lambda name=name, expected=expected, result=result:
             check_source(name, expected, result))
            for (name, _, expected), result in zip(SOURCES, results)],
           "strov: limits of a source file")
