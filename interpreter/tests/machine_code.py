"""The machine code is used: on x86-64 Linux the loops of programs with hot
loops are translated, as the test build reports at the end of the run.
Each program also runs on the instructions alone, to the same output and
with nothing translated. Elsewhere the test is skipped."""

import os
import platform
import re
import sys

from casetest import Case, run_cases
from caskelcase import test_build

SKIPPED = 77  # the test's SKIP_RETURN_CODE in CMakeLists.txt
if sys.platform != "linux" or platform.machine() != "x86_64":
    print("skipped: caskel makes machine code only on x86-64 Linux")
    sys.exit(SKIPPED)


def source(name):
    with open(os.path.join(os.path.dirname(__file__), "programs", name), "rb") as f:
        return f.read()


def translated(stderr):
    """Accepts the report of one or more translated loops."""
    found = re.fullmatch(rb"machine code: (\d+) loops\n", stderr)
    return found is not None and int(found.group(1)) > 0


# A row of four records of three cells, marked at cells 4, 7, 10 and 13,
# walked ten times: a loop that adds to each record and steps to the next,
# then a strided scan back to cell 1.
RECORD_WALK = (">>>>+>>>+>>>+>>>+" + "<" * 13 + "++++++++++[>>>>[>+>>]<<<[<<<]<-]"
               + ">>>>>" + "+" * 55 + ".")
# Runs at most once in each pass of the outer loop: the test cell is cleared
# after a scan to the right and a step back.
AT_MOST_ONCE = "+" * 26 + "[>+[>>+[>]<<<[-]]<-]>>>" + "+" * 39 + "."
PROGRAMS = [
    ("nested counting loops", "+++++[>+++++[>+++<-]<-]>>.", b"K"),
    ("multiply loops at an offset, in a loop", "++++[->++++[->>++++<<]<]>>>+.", b"A"),
    ("nested loops that write a triangle", source("triangle.b"),
     b"*\n**\n***\n****\n*****\n"),
    ("records walked by unbalanced loops", RECORD_WALK, b"A"),
    ("a loop that runs at most once, in a loop", AT_MOST_ONCE, b"A"),
]

run_cases(test_build(), [
    Case(name + (", instructions only" if switch == "--instructions" else ""),
         args=([switch] if switch else []) + ["--report-machine-code", "p.b"],
         files={"p.b": text}, stdout=stdout,
         stderr=b"machine code: 0 loops\n" if switch else translated)
    for name, text, stdout in PROGRAMS for switch in (None, "--instructions")
], title="caskel machine code")
