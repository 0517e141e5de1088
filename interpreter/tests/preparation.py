"""Preparing a large text: the time and memory that caskel takes before
and while it runs grow with the text's length, never with its square, and
comments cost nothing beyond the loaded text. Each case runs under a
limit of address space that a preparation of the old kind overran."""

from casetest import program, run_cases
from caskelcase import shell_case, test_build

# Writes "Hi" and a line feed.
HELLO = "++++++++[>+++++++++<-]>." + "+" * 33 + ".[-]++++++++++."
LOOPS_IN_A_ROW = 300000
# Each `+[->+<]>.` moves its cell one to the right, one higher, and writes
# it; after a first 2, `[->+>[-]<<]>+.` does the same in a loop that goes
# back, so that it gets machine code where each loop is translated at its
# first pass that goes back.
LOOPS_OUTPUT = bytes((count + 1) % 256 for count in range(LOOPS_IN_A_ROW))
TRANSLATED_LOOPS = 100000
COMMENT_LINE = "and this line is a comment\n"
COMMENT_LINES = 32 * 1024 * 1024 // len(COMMENT_LINE)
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


def limited(name, megabytes, source, stdout, switch=None):
    """Runs caskel, or the test build with `switch`, under the limit."""
    return shell_case(name, 'ulimit -v %d; exec "$0" %sp.b' % (
        megabytes * 1024, switch + " " if switch else ""), {"p.b": source}, stdout,
        build=test_build() if switch else None)


run_cases(program("caskel"), [
    limited("300,000 loops in a row under 512 MB", 512,
            "+[->+<]>." * LOOPS_IN_A_ROW, output(LOOPS_OUTPUT)),
    # Where the machine code runs out of memory, the ops carry on.
    limited("100,000 loops in a row, each with machine code, under 48 MB", 48,
            "++" + "[->+>[-]<<]>+." * TRANSLATED_LOOPS,
            output(LOOPS_OUTPUT[2:TRANSLATED_LOOPS + 2]), "--eager-machine-code"),
    limited("32 MB of comments, then a hello, under 128 MB", 128,
            COMMENT_LINE * COMMENT_LINES + HELLO, "Hi\n"),
    limited("2 MB of code in a loop that is skipped, then a hello, under 48 MB", 48,
            SKIPPED_CODE + HELLO, "Hi\n"),
], title="caskel preparation of large texts")
