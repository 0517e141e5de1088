"""strov: a source file that reads differently in the generation pass.

strov opens every source file twice. Here one source file is a named pipe
fed by a writer thread: the first opening reads the first text, the second
opening the second text, or finds the file gone. Before the pipe is closed
after the first text, a fresh pipe is renamed over its name, so the second
opening always reaches the second text and never the end of the first.
"""

import os
import shutil
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from casetest import Case, check, program, run
from strovtest import (clearing, error_0002, error_0003_generation,
                       error_0005, error_0006, error_0008, header, lines,
                       prologue, run_checks, translation)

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
    def __init__(self, case, texts, vanish=False, files=None):
        self.case = case
        self.texts = texts
        self.vanish = vanish
        self.files = files or {}


def part_one_of_two(statements, outputs):
    return (header("a.b", 1, 2) + prologue(0, 0, outputs) + lines(statements))


cases = [
    Changing(Case("more commands than the buffer holds", args=[PIPE], exit=5,
                  stderr=error_0005(1)),
             [b"+" * 1022 + b".", b"+" * 1100 + b"."]),
    Changing(Case("the buffer grows with the largest file", args=[PIPE],
                  exit=5, stderr=error_0005(2)),
             [b"+" * 1023 + b".", b"+" * 2100 + b"."]),
    Changing(Case("more commands, still within the buffer", args=[PIPE],
                  stdout=translation(["c[p]+=1000;", "putchar(c[p]);"], PIPE)),
             [b"+.", b"+" * 1000 + b"."]),
    Changing(Case("totals stay those of the first reading", args=[PIPE],
                  stdout=translation(["c[p]++;", "putchar(c[p]);",
                                      "putchar(c[p]);"], PIPE, p=3)),
             [b">+.", b">>>+.."]),
    Changing(Case("closing bracket without a loop", args=[PIPE], exit=3,
                  stdout=header(PIPE) + prologue(0, 0, 1) + "c[p]++;\n",
                  stderr=error_0003_generation(PIPE)),
             [b"+[.]", b"+]."]),
    Changing(Case("loop left open", args=[PIPE], exit=2,
                  stdout=header(PIPE) + prologue(0, 0, 1)
                  + lines(["c[p]++;", "while (c[p])", "   {",
                           "   putchar(c[p]);"]),
                  stderr=error_0002(PIPE)),
             [b"+[.]", b"+[."]),
    Changing(Case("loop opened by the last kept command", args=[PIPE], exit=2,
                  stdout=header(PIPE) + prologue(0, 0, 1)
                  + lines(["c[p]++;", "putchar(c[p]);", "while (c[p])",
                           "   {"]),
                  stderr=error_0002(PIPE)),
             [b"+.", b"+.[+"]),
    Changing(Case("nothing left after both removals", args=[PIPE], exit=8,
                  stderr=error_0008(PIPE, 7)),
             [b"+.", b">>[.]+-"]),
    Changing(Case("empty in the second reading", args=[PIPE], exit=8,
                  stderr=error_0008(PIPE, 0)),
             [b"+.", b""]),
    Changing(Case("gone before the second opening", args=[PIPE], exit=6,
                  stderr=error_0006(PIPE)),
             [b"+."], vanish=True),
    Changing(Case("second file gone, first part stays complete",
                  args=["a.b", PIPE], exit=6,
                  stdout=part_one_of_two(["c[p]++;", "CharOut(c[p]);"], 2),
                  stderr=error_0006(PIPE)),
             [b"+."], vanish=True, files={"a.b": b"+."}),
    Changing(Case("second file fails in its statements", args=["a.b", PIPE],
                  exit=3,
                  stdout=part_one_of_two(["c[p]++;", "CharOut(c[p]);"], 2)
                  + "\n" + header(PIPE, 2, 2) + clearing(0),
                  stderr=error_0003_generation(PIPE)),
             [b"+.", b"]"], files={"a.b": b"+."}),
]

def check_changing(changing):
    folder = tempfile.mkdtemp(prefix="strov-changed-")
    try:
        os.mkfifo(os.path.join(folder, PIPE))
        writer = threading.Thread(target=feed, daemon=True,
                                  args=(os.path.join(folder, PIPE),
                                        changing.texts, changing.vanish))
        writer.start()
        result = run(program("strov"), changing.case.args,
                     files=changing.files, cwd=folder)
        return check(changing.case, result)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


run_checks("strov: source file changed between the readings",
           [(changing.case.name, lambda changing=changing: check_changing(changing))
            for changing in cases])
