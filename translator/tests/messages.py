"""strov: command line, checking pass and its numbered messages.

Each case names its source files and expects the exit code, an empty
standard output (the checking pass writes nothing) and the message; the
last cases write the C text to a full disk.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from casetest import Case, program, run_cases
from strovtest import (EPILOGUE, USAGE, clearing, error_0002,
                       error_0003_checking, error_0004, error_0006, error_0008,
                       error_0009, error_0010, header, prologue, translation)


def refused(name, source, exit, stderr, file="a.b"):
    return Case(name, args=[file], files={file: source}, exit=exit,
                stderr=stderr)


# A name of more than 259 characters, spread over folders because one
# component may hold at most 255.
LONG_NAME = "/".join(["d" * 100, "e" * 100, "f" * 100]) + ".b"

cases = [
    Case("no argument writes the usage text", exit=7, stderr=USAGE),

    # The order of the end-of-file checks: nesting, all removed, no command,
    # no input or output.
    refused("empty file", b"", 4, error_0004("a.b")),
    refused("only comment bytes", b"no commands here\n", 4, error_0004("a.b")),
    refused("only moves to the right are all removed", b">>>", 8,
            error_0008("a.b", 3)),
    refused("a leading loop holding output is removed whole", b"[.]", 8,
            error_0008("a.b", 3)),
    refused("comment bytes and CR LF in a removed loop are all skipped",
            b">[ab\r\n.]", 8, error_0008("a.b", 8)),
    refused("adds without input or output", b"+++", 9, error_0009("a.b")),
    refused("moves and adds without input or output", b"<+>-", 9,
            error_0009("a.b")),
    refused("input and output inside a removed loop do not count",
            b"[.,]+", 9, error_0009("a.b")),
    refused("leading loop runs into the end of the file", b">[", 2,
            error_0002("a.b")),
    refused("two opened, one closed", b"[[].", 2, error_0002("a.b")),
    refused("kept loop left open", b"+.[-", 2, error_0002("a.b")),
    refused("closing bracket first", b"][", 3, error_0003_checking("a.b")),
    refused("closing bracket ends the reading at once", b"+.][[[", 3,
            error_0003_checking("a.b")),
    refused("closing bracket after a balanced loop", b"+[-].]", 3,
            error_0003_checking("a.b")),

    Case("missing file", args=["missing.b"], exit=6,
         stderr=error_0006("missing.b")),
    Case("a folder cannot be read as a source file", args=["sub.b"],
         files={"sub.b/x.b": b"+."}, exit=6, stderr=error_0006("sub.b")),
    Case("the first failing file ends the run", args=["missing.b", "b.b"],
         files={"b.b": b"]"}, exit=6, stderr=error_0006("missing.b")),
    Case("second file without input or output, nothing written",
         args=["a.b", "b.b"], files={"a.b": b"+.", "b.b": b"+"}, exit=9,
         stderr=error_0009("b.b")),
    Case("a later file is checked before anything is written",
         args=["a.b", "b.b", "c.b"],
         files={"a.b": b",.", "b.b": b"+.", "c.b": b"[[]"}, exit=2,
         stderr=error_0002("c.b")),
    Case("a name is shown as it was typed", args=["./sub/../x.b"], exit=6,
         stderr=error_0006("./sub/../x.b")),

    # Every argument is a file name, even one that begins with "-".
    Case("a lone dash is a file name, not standard input", args=["-"],
         stdin=b"+.", exit=6, stderr=error_0006("-")),
    Case("an option-like argument is a file name", args=["--help"], exit=6,
         stderr=error_0006("--help")),
    Case("a dash file is translated", args=["-x.b"], files={"-x.b": b"+."},
         stdout=translation(["c[p]++;", "putchar(c[p]);"], name="-x.b")),
    Case("a dash file among others", args=["-v", "a.b"],
         files={"-v": b"+", "a.b": b"+."}, exit=9, stderr=error_0009("-v")),

    # Names longer than 259 characters are used like any other.
    Case("long name translated", args=[LONG_NAME], files={LONG_NAME: b"+."},
         stdout=translation(["c[p]++;", "putchar(c[p]);"], name=LONG_NAME)),
    Case("long name missing", args=[LONG_NAME + "x"], exit=6,
         stderr=error_0006(LONG_NAME + "x")),
    Case("long name in a message", args=[LONG_NAME], files={LONG_NAME: b"+"},
         exit=9, stderr=error_0009(LONG_NAME)),
    Case("long name in a part header", args=["a.b", LONG_NAME],
         files={"a.b": b",", LONG_NAME: b"+."},
         stdout=(header("a.b", 1, 2) + prologue(0, 1, 1) + "c[p]=getchar();\n"
                 + "\n" + header(LONG_NAME, 2, 2) + clearing(0)
                 + "c[p]++;\nputchar(c[p]);\n" + EPILOGUE)),

    # A name that holds the end of a C comment is shown unchanged in
    # messages (the header comment is the business of the generation tests).
    Case("comment end in a name, message unchanged", args=["a*/b.b"],
         files={"a*/b.b": b"+"}, exit=9, stderr=error_0009("a*/b.b")),

    # A failed write of the C text: a short one fails only when standard
    # output is flushed at the end, a long one while it is written, and
    # then the run stops with one message.
    Case("full disk, short text", args=["a.b"], files={"a.b": b"+."},
         stdout_to="/dev/full", exit=10,
         stderr=error_0010("No space left on device")),
    Case("full disk, text longer than any buffer", args=["a.b", "a.b"],
         files={"a.b": b"+." * 40000}, stdout_to="/dev/full", exit=10,
         stderr=error_0010("No space left on device")),
]

run_cases(program("strov"), cases, "strov: command line and checking pass")
