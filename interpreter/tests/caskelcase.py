"""Shorthands for Caskel's table tests: a case runs one source file, p.b."""

import os

from casetest import Case, program

PROGRAMS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "programs")


def source(name):
    """The text of a program in programs/."""
    with open(os.path.join(PROGRAMS, name), "rb") as f:
        return f.read()


def source_case(name, source, options=(), stdin=b"", stdout=b"", exit=0):
    """A case that runs `source` as p.b with the given options before it."""
    return Case(name, args=[*options, "p.b"], files={"p.b": source},
                stdin=stdin, stdout=stdout, exit=exit)


def entry(index, value):
    """One entry of the cell dump."""
    return "% 4d: %03d ### " % (index, value)


def dump(values, storage=None):
    """The cell dump of cells 0, 1, ... holding `values`."""
    text = ""
    for index, value in enumerate(values):
        if index % 4 == 0:
            text += "\n"
        if index == 0 and storage is not None:
            text += "Storage: %03d ###\n" % storage
        text += entry(index, value)
    return text + "\n"


def caskel():
    """The caskel that the tables run: the installed program, or the build
    that the test's CASKEL_UNDER_TEST names (one of the extra test builds,
    tests/caskel_sanitized or tests/caskel_switch)."""
    return os.environ.get("CASKEL_UNDER_TEST") or program("caskel")


def test_build():
    """The build of caskel made only for the tests, tests/caskel_test beside
    bin in the build, or the extra test build that CASKEL_UNDER_TEST names,
    which has the test switches too."""
    return os.environ.get("CASKEL_UNDER_TEST") or os.path.join(
        os.path.dirname(program("caskel")), os.pardir, "tests", "caskel_test")


def shell_case(name, script, files, stdout, exit=0, build=None):
    """A case that runs caskel (or the given build of it) through a shell
    line, where "$0" is caskel: for limits and paths that only the scratch
    folder knows."""
    return Case(name, prog="/bin/sh",
                args=["-c", script, os.path.abspath(build or caskel())],
                files=files, stdout=stdout, exit=exit)
