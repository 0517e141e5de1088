"""strov: a source file that reads differently in the generation pass.

strov opens every source file twice, and a second reading that differs
from the first in any byte ends the run with Error 0011 before that file's
part is written. Here one source file is a named pipe fed by a writer
thread: the first opening reads the first text, the second opening the
second text, or finds the file gone. Before the pipe is closed after the
first text, a fresh pipe is renamed over its name, so the second opening
always reaches the second text and never the end of the first.
"""

import os
import shutil
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from casetest import Case, check, program, run, run_checks
from strovtest import (error_0006, error_0010, error_0011, header, lines,
                       prologue, translation)

PIPE = "f.b"


def feed(path, texts, vanish):
    """Writes texts[i] to the i-th opening of the pipe at path."""
    try:
        for number, text in enumerate(texts):
            fd = os.open(path, os.O_WRONLY)    # waits for strov to open it
            with os.fdopen(fd, "wb") as pipe:
                pipe.write(text)
                if number + 1 < len(texts):
                    os.mkfifo(path + ".next")
                    os.rename(path + ".next", path)
                elif vanish:
                    os.unlink(path)
    except BrokenPipeError:
        pass    # strov stopped reading; its result tells what went wrong


class Changing:
    def __init__(self, case, texts, vanish=False, files=None, stdout_to=None):
        self.case = case
        self.texts = texts
        self.vanish = vanish
        self.files = files or {}
        self.stdout_to = stdout_to


def part_one_of_two(statements, outputs):
    return (header("a.b", 1, 2) + prologue(0, 0, outputs) + lines(statements))


# Second readings that differ, each of which once led to a message of its
# own or to a translation of the second text with the totals of the first.
# Nothing is written, as the file is the only one.
DIFFERENT = [
    ("empty the second time, as a drained pipe", b"+.", b""),
    ("one command changed, same size and counts", b"+.", b"-."),
    ("more commands than the buffer holds", b"+" * 1022 + b".", b"+" * 1100 + b"."),
    ("more commands, still within the buffer", b"+.", b"+" * 1000 + b"."),
    ("more input and output than counted", b">+.", b">>>+.."),
    ("closing bracket without a loop", b"+[.]", b"+]."),
    ("loop left open", b"+[.]", b"+[."),
    ("nothing left after both removals", b"+.", b">>[.]+-"),
    ("only a comment changed, past the first block",
     b"+." + b"x" * 100000, b"+." + b"x" * 99999 + b"y"),
]

# More than one block of 64 KiB with a tail that fills no lanes of the hash.
LONG_TEXT = b"+." + b"x" * 200001

cases = [
    Changing(Case(name, args=[PIPE], exit=11, stderr=error_0011(PIPE)), [first, second])
    for name, first, second in DIFFERENT
] + [
    Changing(Case("the same text twice is translated", args=[PIPE],
                  stdout=translation(["c[p]++;", "putchar(c[p]);"], PIPE)),
             [LONG_TEXT, LONG_TEXT]),
    Changing(Case("second file changed, first part stays complete",
                  args=["a.b", PIPE], exit=11,
                  stdout=part_one_of_two(["c[p]++;", "CharOut(c[p]);"], 2),
                  stderr=error_0011(PIPE)),
             [b"+.", b"]"], files={"a.b": b"+."}),
    Changing(Case("a failed write is reported after the changed file",
                  args=["a.b", PIPE], exit=11,
                  stderr=error_0011(PIPE) + error_0010("No space left on device")),
             [b"+.", b"-."], files={"a.b": b"+."}, stdout_to="/dev/full"),
    Changing(Case("gone before the second opening", args=[PIPE], exit=6,
                  stderr=error_0006(PIPE)),
             [b"+."], vanish=True),
    Changing(Case("second file gone, first part stays complete",
                  args=["a.b", PIPE], exit=6,
                  stdout=part_one_of_two(["c[p]++;", "CharOut(c[p]);"], 2),
                  stderr=error_0006(PIPE)),
             [b"+."], vanish=True, files={"a.b": b"+."}),
]

# The pipe of a shell: "echo '+.' | strov /dev/stdin".
STANDARD_INPUT = Case("standard input from a pipe", args=["/dev/stdin"], stdin=b"+.",
                      exit=11, stderr=error_0011("/dev/stdin"))


def check_changing(changing):
    folder = tempfile.mkdtemp(prefix="strov-changed-")
    try:
        os.mkfifo(os.path.join(folder, PIPE))
        writer = threading.Thread(target=feed, daemon=True,
                                  args=(os.path.join(folder, PIPE),
                                        changing.texts, changing.vanish))
        writer.start()
        result = run(program("strov"), changing.case.args,
                     files=changing.files, cwd=folder, stdout_to=changing.stdout_to)
        return check(changing.case, result)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


run_checks([(changing.case.name, lambda changing=changing: check_changing(changing))
            for changing in cases]
           + [(STANDARD_INPUT.name,
               lambda: check(STANDARD_INPUT, run(program("strov"), STANDARD_INPUT.args,
                                                 STANDARD_INPUT.stdin)))],
           "strov: source file changed between the readings")
