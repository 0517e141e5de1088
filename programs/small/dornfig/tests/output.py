"""dornfig: the drawing of a line, byte for byte.

First the worked drawings, written out here in full; then a table of lines
(single figures, every drawable character, the line ends, bytes after the
line end, cut-off lines, long lines and seeded random lines) whose expected
drawing comes from the model in drawing.py; last the failed tape
allocation.
"""

import os
import random
import subprocess
import tempfile

from casetest import Case, failing_tape_calloc, program, run_cases
from drawing import DRAWABLE, LINE_ENDS, drawing, glyph_index

DORNFIG = program("dornfig")


def rows(*texts):
    return "".join(text + "\n" for text in texts)


# Input, expected output.
WORKED = [
    ("the line 8", "8\n", rows("/\\", "\\/\\", " \\/")),
    ("the line 81", "81\n", rows("   \\", "    \\", "/\\   ", "\\/\\", " \\/")),
    ("the line 3.14, 65 bytes", "3.14\n",
     rows("       \\", "      \\/\\", "     \\   ", "      \\", "       ", "     ",
          "/\\  /", " /\\", "  /")),
    ("empty line", "\n", "\n"),
    ("a single blank", " \n", rows("  ", "   ", "   ")),
    ("the line 1", "1\n", rows(" \\", "  \\", "   ")),
    ("comma draws the close parenthesis", ",\n", rows("/\\", "  \\", "  /")),
    ("W draws 0", "W\n", rows("/\\", "\\ \\", " \\/")),
    ("backslash draws 5", "\\\n", rows("/ ", "\\/\\", "  /")),
    ("grave accent draws 9", "`\n", rows("/\\", "\\/\\", "   ")),
    ("upper-case A is undrawable", "A\n", rows("/")),
    ("! then 8", "!8\n", rows("  /\\", "  \\/\\", "/")),
    ("8 then !", "8!\n", rows("  /")),
    ("1 A 2 3", "1A23\n", rows("      /\\", "       /\\", "    /\\  /", "     / ", "  /")),
    ("P ends the line", "1P2\n", rows(" \\", "  \\", "   ")),
    ("only the first line is drawn", "81\n99\n",
     rows("   \\", "    \\", "/\\   ", "\\/\\", " \\/")),
    ("byte 131 first, then 8", b"\x838\n", rows("  /\\", "  \\/\\", "/")),
    # The cases below are where dornfig keeps to its tape and ends: end of
    # input ends the line, and every byte outside the figure table, g and
    # 222 among them, cuts the drawing off at its a column.
    ("empty input", "", "\n"),
    ("last line without a line end", "81", rows("   \\", "    \\", "/\\   ", "\\/\\", " \\/")),
    ("g alone is cut off", "g\n", rows("/")),
    ("g then 8", "g8\n", rows("  /\\", "  \\/\\", "/")),
    ("8 then g", "8g\n", rows("  /")),
    ("byte 222 after 1 and 2 writes no count", b"12\xde\n", rows("    /")),
    ("byte 131 as the second character", b"8\x83\n", rows("  /")),
    ("byte 255 first", b"\xff\n", rows("/")),
    ("byte 255 second", b"8\xff8\n", rows("    /\\", "    \\/\\", "  /")),
    ("UTF-8 text", "\u00e9t\u00e9\n".encode("utf-8"), rows("        /")),
]


def model_case(name, data):
    return Case(name, stdin=data, stdout=drawing(data))


def model_cases():
    """Lines checked against the model."""
    drawable = [b for b in range(256) if glyph_index(b)]
    cut_off = [b for b in range(1, 256) if b not in LINE_ENDS and not glyph_index(b)]
    cases = [model_case(f"byte {b} alone", bytes([b, 10])) for b in drawable + cut_off]
    cases += [
        model_case("all digits", b"0123456789\n"),
        model_case("every drawable character", DRAWABLE.encode() + b"\n"),
        model_case("every alias from Q to the grave accent", bytes(range(81, 97)) + b"\n"),
        model_case("backwards", DRAWABLE[::-1].encode() + b"\n"),
        model_case("bytes after the line end", b"42\n\x00\xff\x83g\n"),
        model_case("cut off in the middle", b"31415 zz 9265\n"),
        model_case("two undrawable bytes, the later one counts", b"A12B34\n"),
        model_case("undrawable as the last character", b"0123456789:\n"),
    ]
    for end in sorted(LINE_ENDS):
        cases.append(model_case(f"line ended by byte {end}", b"3.14-(59)" + bytes([end]) + b"7"))
    for n in (127, 128, 129, 300):
        line = (DRAWABLE.encode() * 20)[:n]
        cases.append(model_case(f"{n} characters", line + b"\n"))
    cases.append(model_case("128 characters ended by end of input", b"8" * 128))
    rng = random.Random(8)
    for i in range(60):
        line = bytes(rng.choice(drawable) for _ in range(rng.randint(1, 40)))
        if i % 2:
            at = rng.randrange(len(line))
            line = line[:at] + bytes([rng.choice(cut_off)]) + line[at + 1:]
        cases.append(model_case(f"random line {i}", line + bytes([rng.choice(sorted(LINE_ENDS))])))
    return cases


def allocation_case(folder):
    shim = failing_tape_calloc(folder)
    wrapper = os.path.join(folder, "dornfig-without-tape")
    with open(wrapper, "w") as f:
        f.write(f"#!/bin/sh\nLD_PRELOAD={shim} exec {os.path.abspath(DORNFIG)}\n")
    os.chmod(wrapper, 0o755)
    return Case("failed tape allocation gives Error 0001", stdin="8\n", exit=1, stdout="",
                stderr="Error 0001: cannot allocate enough memory (128 KB)\n", prog=wrapper)


def main():
    with tempfile.TemporaryDirectory(prefix="dornfig-") as folder:
        cases = [Case(name, stdin=data, stdout=expected) for name, data, expected in WORKED]
        cases += model_cases()
        cases.append(allocation_case(folder))
        run_cases(DORNFIG, cases)


main()
