"""Preparing a large text: the time and memory that caskel takes before
and while it runs grow with the text's length, never with its square, and
comments cost nothing beyond the loaded text. Each case runs under a
limit of address space that a preparation of the old kind overran."""

import re

from casetest import program, run_cases
from caskelcase import shell_case, test_build

# Writes "Hi" and a line feed.
HELLO = "++++++++[>+++++++++<-]>." + "+" * 33 + ".[-]++++++++++."
LOOPS_IN_A_ROW = 300000
# Each `+[->+<]>.` moves its cell one to the right, one higher, and writes
# it; after a first 2, `[->+>[>]<<]>+.` does the same in a loop that goes
# back and does not fold (its scan passes a cell that holds 0), so that it
# gets machine code where each loop is translated at its first pass that
# goes back.
LOOPS_OUTPUT = bytes((count + 1) % 256 for count in range(LOOPS_IN_A_ROW))
TRANSLATED_LOOPS = 100000
COMMENT_LINE = "and this line is a comment\n"
COMMENT_LINES = 32 * 1024 * 1024 // len(COMMENT_LINE)
# A hot loop around loops nested a million deep: only the 32 outermost of
# them can ever be entered, and the translation goes no deeper.
DEEP_IN_HOT_LOOP = "+" * 200 + "[->" + "[" * 1000000 + "]" * 1000000 + "<]" + "+" * 65 + "."
# About two million commands of the usual kinds, in a loop that is skipped.
SKIPPED_CODE = "[" + "+>[->>+<<]>>[-<<+>>]<<<[>>>]<<<[<<<]-.,[-]" * 50000 + "]"


def output(expected):
    """Accepts exactly `expected`; for a long output it says where it ends
    or first differs, in place of a diff of its lines."""
    def accepts(actual):
        if actual == expected:
            return True
        same = next((at for at, (a, b) in enumerate(zip(actual, expected)) if a != b),
                    min(len(actual), len(expected)))
        print("  %d bytes, expected %d; from byte %d on: %r" % (
            len(actual), len(expected), same, actual[same:same + 60]))
        return False
    return accepts


def translated_in_part(expected, loops):
    """Accepts `expected` followed by the report of some of the `loops`
    translated, not all: memory ran out on the way."""
    def accepts(actual):
        found = re.fullmatch(rb"machine code: (\d+) loops\n", actual[len(expected):])
        if found is None or not 0 < int(found.group(1)) < loops:
            print("  report: %r" % actual[len(expected):][:60])
            return False
        return output(expected)(actual[:len(expected)])
    return accepts


def limited(name, megabytes, source, stdout, switches=""):
    """Runs caskel under the limit, or the test build with `switches`, its
    report on standard error behind the output."""
    if not switches:
        return shell_case(name, 'ulimit -v %d; exec "$0" p.b' % (megabytes * 1024),
                          {"p.b": source}, stdout)
    return shell_case(name, 'ulimit -v %d; exec "$0" %s p.b 2>&1' % (megabytes * 1024, switches),
                      {"p.b": source}, stdout, build=test_build())


run_cases(program("caskel"), [
    limited("300,000 loops in a row under 512 MB", 512,
            "+[->+<]>." * LOOPS_IN_A_ROW, output(LOOPS_OUTPUT)),
    # Where the machine code runs out of memory, the ops carry on.
    limited("100,000 loops in a row, each with machine code, under 48 MB", 48,
            "++" + "[->+>[>]<<]>+." * TRANSLATED_LOOPS,
            translated_in_part(LOOPS_OUTPUT[2:TRANSLATED_LOOPS + 2], TRANSLATED_LOOPS),
            "--eager-machine-code --report-machine-code"),
    # A loop run twice around them: on its second pass the loops whose
    # code was made before memory ran out are entered again.
    limited("100,000 loops with machine code, entered again after memory ran out, under 48 MB", 48,
            "++[" + ">++[->[>]<]<" * TRANSLATED_LOOPS + "-]" + "+" * 65 + ".",
            translated_in_part(b"A", TRANSLATED_LOOPS),
            "--eager-machine-code --report-machine-code"),
    # The machine code has taken the memory that the tape then needs: the
    # command loop takes over without the code, and the tape gets it.
    limited("100,000 loops with machine code, then a million cells of tape, under 48 MB", 48,
            "++" + "[->+>[>]<<]>+." * TRANSLATED_LOOPS + ">" * 1000000 + "+++.",
            translated_in_part(LOOPS_OUTPUT[2:TRANSLATED_LOOPS + 2] + b"\x03", TRANSLATED_LOOPS),
            "--eager-machine-code --report-machine-code"),
    limited("a hot loop around loops nested a million deep, translated under 96 MB", 96,
            DEEP_IN_HOT_LOOP, "Amachine code: 1 loops\n", "--report-machine-code"),
    limited("32 MB of comments, then a hello, under 128 MB", 128,
            COMMENT_LINE * COMMENT_LINES + HELLO, "Hi\n"),
    limited("2 MB of code in a loop that is skipped, then a hello, under 48 MB", 48,
            SKIPPED_CODE + HELLO, "Hi\n"),
], title="caskel preparation of large texts")
