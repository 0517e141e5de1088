"""strov: generated programs compiled and run.

Each case translates its source files, compiles the text as strov wrote
it, runs the program with the given standard input and compares its exit
code, standard output and standard error.
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from casetest import Case, check, compile_c, program, run, run_checks
from strovtest import EPILOGUE, clearing, error_0001, header, lines, prologue

# Writes "N" when the current cell is not 0 and clears it; leaves p where
# it was. Uses the next cell, which must be 0.
IF_NOT_ZERO = b"[>" + b"+" * 78 + b".[-]<[-]]"
# Writes "Y" from the cell two to the right of the current one.
MARK_Y = b">>" + b"+" * 89 + b"."


class Run:
    def __init__(self, name, files, stdin=b"", stdout=b"", args=None,
                 text=None):
        self.name = name
        self.files = files
        self.args = args or list(files)
        self.stdin = stdin
        self.stdout = stdout
        self.text = text     # the whole expected C text, where it is checked


runs = [
    Run("a cell wraps from 32767 to -32768 and back",
        {"wrap.b": b"+" * 32767 + b"." + b"+." + b"-." + b"+"
                   + b"+" * 32768 + IF_NOT_ZERO
                   + b"+" * 256 + IF_NOT_ZERO + MARK_Y},
        stdout=b"\xff\x00\xffNY"),
    Run("output of -1 writes 255 with putchar", {"a.b": b"-."},
        stdout=b"\xff"),
    Run("output of -1 writes 255 with CharOut", {"a.b": b"-.."},
        stdout=b"\xff\xff"),
    Run("output writes the low byte", {"a.b": b"+" * 321 + b"."},
        stdout=b"A"),
    Run("end of input stores -1 with getchar", {"a.b": b",+" + IF_NOT_ZERO + MARK_Y},
        stdout=b"Y"),
    Run("input of 255 is no end of input with getchar",
        {"a.b": b",+" + IF_NOT_ZERO + MARK_Y}, stdin=b"\xff", stdout=b"NY"),
    Run("end of input stores -1 with CharIn",
        {"a.b": b",,+" + IF_NOT_ZERO + MARK_Y}, stdin=b"a", stdout=b"Y"),
    Run("input of 255 is no end of input with CharIn",
        {"a.b": b",,+" + IF_NOT_ZERO + MARK_Y}, stdin=b"a\xff", stdout=b"NY"),
    Run("input and output pass every byte unchanged",
        {"cat.b": b",+[-.,+]"}, stdin=bytes(range(256)) + b"\r\n",
        stdout=bytes(range(256)) + b"\r\n"),
    Run("the second part starts on a cleared tape",
        {"a.b": b"+" * 65 + b"." + b">" * 65535 + b"+" * 66 + b".",
         "b.b": b"+" * 67 + b"." + b">" * 65535 + b"+" * 68 + b"."},
        stdout=b"ABCD"),

    # A name holding the end of a C comment is written with "*\/" in the
    # header comment, so that the text stays one valid program.
    Run("comment end in a name", {"a*/b.b": b"+" * 65 + b"."},
        stdout=b"A",
        text=header("a*\\/b.b") + prologue(0, 0, 1)
             + lines(["c[p]+=65;", "putchar(c[p]);"]) + EPILOGUE),
    Run("two comment ends in a name", {"x*/y**/z.b": b"+" * 65 + b"."},
        stdout=b"A",
        text=header("x*\\/y**\\/z.b") + prologue(0, 0, 1)
             + lines(["c[p]+=65;", "putchar(c[p]);"]) + EPILOGUE),
    Run("comment end in a part's name", {"a.b": b",", "c*/d.b": b"."},
        stdin=b"", stdout=b"\x00",
        text=header("a.b", 1, 2) + prologue(0, 1, 1)
             + lines(["c[p]=getchar();"]) + "\n"
             + header("c*\\/d.b", 2, 2) + clearing(0)
             + lines(["putchar(c[p]);"]) + EPILOGUE),
    Run("a comment start in a name stays unchanged", {"a/*b.b": b"+" * 65 + b"."},
        stdout=b"A",
        text=header("a/*b.b") + prologue(0, 0, 1)
             + lines(["c[p]+=65;", "putchar(c[p]);"]) + EPILOGUE),
]


def translate_compile_run(case, scratch):
    """Returns the problems of one run case."""
    translated = run(program("strov"), case.args, files=case.files, cwd=scratch)
    problems = check(Case(case.name, stdout=case.text), translated)
    if problems:
        return problems
    exe = compile_c(translated.stdout, scratch)
    return check(Case(case.name, stdout=case.stdout), run(exe, stdin=case.stdin))


# What the program "+." may give under a data limit, by its exit code: its
# output, or the message of the refused tape; below what it needs the
# loader does not start the program and ends with LOADER_FAILED.
UNDER_A_LIMIT = {0: (b"\x01", b""), 1: (b"", error_0001(128).encode())}
LOADER_FAILED = 127


def tape_allocation_refused():
    """A compiled program that cannot get its tape reports Error 0001 alone.

    The data limit that lets the program start but refuses the tape lies
    somewhere above what the loader needs; every limit of a range is tried,
    and each run must end as one of UNDER_A_LIMIT or as LOADER_FAILED.
    """
    scratch = tempfile.mkdtemp(prefix="strov-run-")
    try:
        translated = run(program("strov"), ["a.b"], files={"a.b": b"+."},
                         cwd=scratch)
        problems = check(Case("strov", stdout=None), translated)
        if problems:
            return problems
        exe = compile_c(translated.stdout, scratch)
        refusals = 0
        for kb in range(64, 512, 8):
            limit = kb * 1024

            def limit_data():
                resource.setrlimit(resource.RLIMIT_DATA, (limit, limit))

            done = subprocess.run([exe], stdin=subprocess.DEVNULL,
                                  capture_output=True, preexec_fn=limit_data)
            if done.returncode != LOADER_FAILED \
                    and UNDER_A_LIMIT.get(done.returncode) != (done.stdout, done.stderr):
                return [f"  with {kb} KB: exit code {done.returncode}, stdout {done.stdout!r},"
                        f" stderr {done.stderr!r}"]
            refusals += done.returncode == 1
        return [] if refusals else ["  no data limit made the allocation fail"]
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def check_run(case):
    scratch = tempfile.mkdtemp(prefix="strov-run-")
    try:
        return translate_compile_run(case, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


run_checks([(case.name, lambda case=case: check_run(case)) for case in runs]
           + [("a refused tape allocation writes Error 0001", tape_allocation_refused)],
           "strov: generated programs run")
