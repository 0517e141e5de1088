"""strov: whole generated texts of the fixtures, byte for byte.

Each fixture is one or more source files in fixtures/ and the expected C
text beside them. strov runs inside that folder, so the header comments
show the names as typed; the text is then compiled and run once.
"""

import os
import shutil
import tempfile

from casetest import Case, check, compile_c, program, run, run_checks

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")

# name, source files, standard input of the compiled program, its output
FIXTURES = [
    ("one-output", ["one-output.b"], b"", b"A"),
    ("one-input", ["one-input.b"], b"x", b""),
    ("three", ["three-1.b", "three-2.b", "three-3.b"], b"ab", b"\x00b"),
]


def check_fixture(name, sources, stdin, output):
    with open(os.path.join(FOLDER, name + ".c"), "rb") as f:
        expected = f.read()
    translated = run(program("strov"), sources, cwd=FOLDER)
    problems = check(Case(name, stdout=expected), translated)
    if problems:
        return problems
    scratch = tempfile.mkdtemp(prefix="strov-fixture-")
    try:
        exe = compile_c(translated.stdout, scratch)
        return check(Case(name, stdout=output), run(exe, stdin=stdin))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


run_checks([(fixture[0], lambda fixture=fixture: check_fixture(*fixture))
            for fixture in FIXTURES], "strov: fixtures")
