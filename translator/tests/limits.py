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

from casetest import Case, Result, check, program, run_checks
from strovtest import error_0001, error_0005, error_0011, error_0012

MOST_COMMANDS = 2**31 - 1024
FARTHEST_CELL = 2**31 - 1
BLOCK = 1 << 20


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
    """Runs strov on the streamed runs and returns its Result."""
    source, pipe = os.pipe()
    writer = threading.Thread(target=feed, args=(pipe, runs))
    writer.start()
    with subprocess.Popen([program("strov"), "/dev/stdin"], stdin=source,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE) as strov:
        os.close(source)
        stdout, stderr = strov.communicate(timeout=120)
    writer.join()
    return Result(strov.returncode, stdout, stderr)


def passed_checking(name):
    """The case of a source that the checking pass accepts."""
    def expected(result):
        if result.stderr.startswith(b"Error 0001"):
            return Case(name, exit=1, stderr=error_0001(8388608))
        return Case(name, exit=11, stderr=error_0011("/dev/stdin"))
    return expected


def refused(name, exit, stderr):
    return lambda result: Case(name, exit=exit, stderr=stderr)


SOURCES = [
    ("as many commands as the limit allows",
     [(b"+", MOST_COMMANDS - 1), (b".", 1)],
     passed_checking("at the command limit")),
    # The "]" would also be one without a matching "[", but it is read as
    # a command too many first.
    ("one command more than the limit",
     [(b"+", MOST_COMMANDS), (b"]", 1)],
     refused("past the command limit", 5, error_0005(MOST_COMMANDS // 1024))),
    # Only the start that the leading moves leave counts, not the farthest
    # cell they pass on the way.
    ("leading moves back to the farthest initial cell",
     [(b">", FARTHEST_CELL + 1), (b"<+.", 1)],
     passed_checking("at the cell limit")),
    ("leading moves past the farthest initial cell",
     [(b">", FARTHEST_CELL + 1), (b"+.", 1)],
     refused("past the cell limit", 12, error_0012("/dev/stdin", FARTHEST_CELL))),
]

with ThreadPoolExecutor(len(SOURCES)) as pool:
    results = list(pool.map(lambda source: translate_stream(source[1]), SOURCES))

run_checks([(name, lambda expected=expected, result=result: check(expected(result), result))
            for (name, _, expected), result in zip(SOURCES, results)],
           "strov: limits of a source file")
