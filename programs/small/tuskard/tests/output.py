"""tuskard: the running program writes the powers of two, one a line.

Tuskard never ends by itself, so each run reads a number of lines and then
stops the program from outside; a watchdog stops it as well when the lines
do not come. Until it is stopped it must still run and have written
nothing to standard error. The expected lines are computed here with
Python's integers.
"""

import os
import subprocess
import tempfile
import threading

from casetest import failing_tape_calloc, kill_group, program, run_checks

TUSKARD = program("tuskard")
WATCHDOG_SECONDS = 120

def first_lines(count, args=(), stdin=subprocess.DEVNULL):
    """Starts tuskard, reads count lines and stops it, with every process
    that it started. Returns the lines read and the problems of the run: an
    end before it was stopped, and anything on standard error."""
    process = subprocess.Popen([TUSKARD, *args], stdin=stdin, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    watchdog = threading.Timer(WATCHDOG_SECONDS, kill_group, [process.pid])
    watchdog.start()
    lines = []
    try:
        while len(lines) < count:
            line = process.stdout.readline()
            if not line:
                break
            lines.append(line)
    finally:
        watchdog.cancel()
        ended = process.poll()
        kill_group(process.pid)
        process.wait()
        process.stdout.close()
        stderr = process.stderr.read()
        process.stderr.close()
    problems = [] if ended is None else [f"ended before it was stopped, exit code {ended}"]
    if stderr:
        problems.append(f"standard error {stderr[:400]!r}")
    return lines, problems


def powers_problems(lines, count):
    """Differences between the lines read and 2^0 to 2^(count-1)."""
    for k, line in enumerate(lines):
        expected = b"%d\n" % (1 << k)
        if line != expected:
            return [f"line {k + 1} is {line[:80]!r}, expected {expected[:80]!r}"]
    if len(lines) < count:
        return [f"only {len(lines)} lines before the output stopped"]
    return []


def check_many_lines():
    count = 5000
    lines, problems = first_lines(count)
    return powers_problems(lines, count) + problems


def check_ignores_arguments_and_input():
    # The input pipe stays open and empty: a read would wait for ever.
    count = 40
    with subprocess.Popen(["sleep", str(WATCHDOG_SECONDS)], stdout=subprocess.PIPE) as idle:
        lines, problems = first_lines(count, args=["-x", "file.b"], stdin=idle.stdout)
        idle.kill()
    return powers_problems(lines, count) + problems


def check_tape_allocation_failure():
    with tempfile.TemporaryDirectory(prefix="tuskard-") as folder:
        shim = failing_tape_calloc(folder)
        done = subprocess.run([TUSKARD], stdin=subprocess.DEVNULL, capture_output=True,
                              env={**os.environ, "LD_PRELOAD": shim}, timeout=20)
    expected = (1, b"", b"Error 0001: cannot allocate enough memory (128 KB)\n")
    actual = (done.returncode, done.stdout[:200], done.stderr)
    return [] if actual == expected else [f"exit, stdout, stderr: {actual!r}"]


def main():
    checks = [
        ("first 5000 lines are 2^0 to 2^4999", check_many_lines),
        ("arguments and open input change nothing", check_ignores_arguments_and_input),
        ("failed tape allocation gives Error 0001", check_tape_allocation_failure),
    ]
    run_checks(checks)


main()
