"""dornfig: no input takes it off its tape or keeps it running for ever.

Builds the C program that strov writes for dornfig.b with AddressSanitizer
and feeds it lines at the tape's limit and seeded random byte strings: all
256 byte values, lengths up to past the longest line the tape holds, with
and without a line end. Every run must end within its time bound, without a
sanitizer report, with exit code 0 and the drawing of the model in
drawing.py. The test build keeps standard output buffered (its setbuf does
nothing) so that drawings of millions of bytes come out quickly; the
program's steps are the same.
"""

import os
import random
import tempfile
from concurrent.futures import ThreadPoolExecutor

from casetest import Case, check, compile_c, program, report, run
from drawing import LINE_ENDS, LONGEST_LINE, drawing, glyph_index

SOURCE_FOLDER = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEED = 2027
RANDOM_CASES = 120
WORKERS = 4

KEEP_BUFFERED = b"""
/* test build: standard output stays buffered */
void setbuf(FILE *stream, char *buffer)
{
}
"""


def sanitized_build(text, folder):
    return compile_c(text + KEEP_BUFFERED, folder, "dornfig_asan",
                     flags=("-O1", "-w", "-g", "-fsanitize=address", "-Dsetbuf=keep_buffered"))


def limit_cases():
    drawable = bytes(b for b in range(256) if glyph_index(b))
    rng = random.Random(SEED)
    longest = bytes(rng.choice(drawable) for _ in range(LONGEST_LINE))
    cases = [
        ("longest line, more bytes after it", longest + b"123\n"),
        ("longest line of 8, ended by end of input", b"8" * LONGEST_LINE),
        ("one past the longest line, end of input", b"8" * (LONGEST_LINE + 1)),
        ("undrawable bytes past the longest line", b"A" * 7000),
        ("undrawable bytes up to one below it, then LF", b"A" * (LONGEST_LINE - 1) + b"\n8"),
        ("byte 1 as the last character of the longest line", b"8" * (LONGEST_LINE - 1) + b"\x01\n"),
        ("byte 131 at the end of a long line", b"8" * 3000 + b"\x83\n"),
        ("byte 255 at the end of the longest line", b"0" * (LONGEST_LINE - 1) + b"\xff"),
        ("g at every place", b"g" * 200 + b"\n"),
    ]
    return [Case(name, stdin=data, stdout=drawing(data), stderr=b"") for name, data in cases]


def random_cases():
    rng = random.Random(SEED)
    cases = []
    for i in range(RANDOM_CASES):
        length = rng.choice([rng.randint(0, 40), rng.randint(100, 600),
                             rng.randint(LONGEST_LINE - 60, LONGEST_LINE + 200)])
        values = [b for b in range(256) if i % 2 or b not in LINE_ENDS]
        data = bytes(rng.choice(values) for _ in range(length))
        if i % 3 == 0:
            data += bytes([rng.choice(sorted(LINE_ENDS))])
        cases.append(Case(f"random string {i}, {len(data)} bytes", stdin=data,
                          stdout=drawing(data), stderr=b""))
    return cases


def main():
    translated = run(program("strov"), ["dornfig.b"], cwd=SOURCE_FOLDER)
    problems = check(Case("strov dornfig.b", stdout=None), translated)
    if problems:
        report([("strov translates dornfig.b", problems)])
    with tempfile.TemporaryDirectory(prefix="dornfig-") as folder:
        exe = sanitized_build(translated.stdout, folder)
        cases = limit_cases() + random_cases()
        with ThreadPoolExecutor(WORKERS) as pool:
            results = list(pool.map(lambda case: run(exe, stdin=case.stdin, timeout=20), cases))
    report((case.name, problems_with_input(case, result))
           for case, result in zip(cases, results))


def problems_with_input(case, result):
    problems = check(case, result)
    return problems + [f"  input starts {case.stdin[:24]!r}"] if problems else []


main()
