"""The machine code is used where it pays: on x86-64 Linux a loop is
translated once its passes have run about as many ops as the translation
costs, also in the middle of its first entry, as the test build reports at
the end of the run, and a loop that stops sooner is not. Each program also runs on the instructions alone,
to the same output and with nothing translated. Elsewhere the test is
skipped."""

import platform
import re
import sys

from casetest import Case, run_cases
from caskelcase import source, test_build

SKIPPED = 77  # the test's SKIP_RETURN_CODE in CMakeLists.txt
if sys.platform != "linux" or platform.machine() != "x86_64":
    print("skipped: caskel makes machine code only on x86-64 Linux")
    sys.exit(SKIPPED)


def translated(stderr):
    """Accepts the report of one or more translated loops."""
    found = re.fullmatch(rb"machine code: (\d+) loops\n", stderr)
    return found is not None and int(found.group(1)) > 0


NONE_TRANSLATED = b"machine code: 0 loops\n"

# A row of sixteen records of three cells, marked at cells 4, 7, ... 49,
# walked 100 times: a loop that adds to each record and steps to the next,
# then a strided scan back to cell 1.
RECORD_WALK = (">>>>" + "+>>>" * 16 + "<" * 52 + "+" * 100 + "[>>>>[>+>>]<<<[<<<]<-]"
               + ">>>>>" + "-" * 35 + ".")
# Runs at most once in each pass of the outer loop: the test cell is cleared
# after a scan to the right and a step back. The outer loop also adds to
# fifty cells further right, enough ops that its 200 passes pay.
AT_MOST_ONCE = ("+" * 200 + "[>+[>>+[>]<<<[-]]" + ">" * 40 + "+>" * 50 + "<" * 90 + "<-]>>>"
                + "-" * 135 + ".")
# Fifty rows in place of five: the loop that writes a row's stars is
# translated in the middle of the run, between two of its entries.
TRIANGLE = source("triangle.b").replace(b"<<< +++++ ", b"<<< " + b"+" * 50 + b" ")
# The innermost loops below pass a cell that holds 0 with a scan, so that
# the loops around them run pass by pass and do not fold.
PROGRAMS = [
    ("nested counting loops",
     "+" * 40 + "[>" + "+" * 30 + "[>+++[>+>[>]<<-]<-]<-]>>>" + "+" * 49 + ".", b"A"),
    ("a loop entered once, translated after some of its passes",
     "+" * 200 + "[-" + ">+" * 60 + ">[>]" + "<" * 61 + "]" + ">" * 60 + "-" * 135 + ".", b"A"),
    ("nested loops that write a triangle", TRIANGLE,
     b"".join(b"*" * row + b"\n" for row in range(1, 51))),
    ("records walked by unbalanced loops", RECORD_WALK, b"A"),
    ("a loop that runs at most once, in a loop", AT_MOST_ONCE, b"A"),
    ("loops nested past the loop limit in a loop, never entered",
     "+" * 200 + "[->" + "[" * 40 + "-" + "]" * 40 + ">+<<]>>" + "-" * 135 + ".", b"A"),
]
# Translated at its first pass that goes back, a loop walks a row of three
# cells and, in its second pass, enters loops nested past the loop limit,
# ten cells further: its machine code hands over there.
PAST_THE_LIMIT = (">+>+>+" + ">" * 9 + "+" + "<" * 12 + "+[.>" + ">" * 10 + "[" * 40 + "]" * 40
                  + "<" * 10 + "]")
# Thirty-one cells of 1 and one of 0: a loop enters the 31 loops nested in
# it, up to the first one at the limit, whose cell holds 0.
UP_TO_THE_LIMIT = "+++[->" + "+>" * 31 + "<" * 31 + "[>" * 40 + "<-]" * 40 + "<]" + "+" * 65 + "."
EAGER = [
    ("a translated loop that enters loops nested past the loop limit", PAST_THE_LIMIT,
     b"\x01\x01Runtime error (73): loop limit exceeded (32)\n"),
    ("a translated loop that enters its nested loops up to the loop limit", UP_TO_THE_LIMIT, b"A"),
]
# Loops whose passes stop before they have paid for a translation.
UNTRANSLATED = [
    ("nested loops of a few passes each", "+++++[>+++++[>+++>[>]<<-]<-]>>.", b"K"),
    ("a short loop of 200 passes", "+" * 200 + "[->+>[>]<<]>" + "-" * 135 + ".", b"A"),
]


def translated_and_not(programs, switches):
    """Each program with `switches`, translated, and on the instructions
    alone, to the same output with nothing translated."""
    return [
        Case(name + (", instructions only" if instructions else ""),
             args=(["--instructions"] if instructions else switches)
             + ["--report-machine-code", "p.b"],
             files={"p.b": text}, stdout=stdout,
             stderr=NONE_TRANSLATED if instructions else translated)
        for name, text, stdout in programs for instructions in (False, True)
    ]


run_cases(test_build(), translated_and_not(PROGRAMS, []) + translated_and_not(
    EAGER, ["--eager-machine-code"]) + [
    Case(name + ", left to the ops", args=["--report-machine-code", "p.b"], files={"p.b": text},
         stdout=stdout, stderr=NONE_TRANSLATED)
    for name, text, stdout in UNTRANSLATED
], title="caskel machine code")
