"""Table-driven tests for the toolkit's programs.

A case runs one program in a fresh scratch folder with given arguments,
standard input and files, and compares its exit code, standard output and
standard error byte for byte with the expected values. A test script builds
a list of cases and hands it to run_cases(), which prints one line a case
and a closing "N passed, N failed" line, and exits non-zero on a failure.
A check of more steps than one run is a function that returns its list of
problems; run_checks() reports a list of them in the same way.

    from casetest import Case, run_cases, program
    run_cases(program("strov"), [
        Case("no argument", exit=7, stderr=USAGE),
        Case("empty file", args=["a.b"], files={"a.b": b""}, exit=4, stderr=...),
    ])

Expected values are bytes (or str, encoded as Latin-1: each character
up to U+00FF one byte); None means "not checked". A value may also be a
callable that takes the actual bytes and returns True when they are
acceptable.

A case may send standard output to a path (stdout_to="/dev/full" for a
full disk) in place of capturing it, and may name every file that the
scratch folder must hold after the run with its expected content
(leaves={name: content}), to show that a failure left nothing behind.
A case of a program that must not end (ends=False) passes when the
program still runs at its time-out, with the output expected so far.
"""

import contextlib
import difflib
import io
import os
import shutil
import signal
import subprocess
import sys
import tempfile


def program(name):
    """Path of a built program in the build's bin folder."""
    return os.path.join(os.environ.get("BIN_DIR", "build/bin"), name)


def as_bytes(value):
    if isinstance(value, str):
        return value.encode("latin-1")
    return value


class Case:
    def __init__(self, name, args=(), stdin=b"", files=None, exit=0,
                 stdout=b"", stderr=b"", timeout=20, prog=None, stdout_to=None,
                 leaves=None, ends=True):
        self.name = name
        self.args = list(args)
        self.stdin = as_bytes(stdin)
        self.files = files or {}
        self.exit = exit
        self.stdout = as_bytes(stdout) if not callable(stdout) else stdout
        self.stderr = as_bytes(stderr) if not callable(stderr) else stderr
        self.timeout = timeout
        self.ends = ends
        self.prog = prog
        self.stdout_to = stdout_to
        self.leaves = leaves and {name: as_bytes(content) for name, content in leaves.items()}


class Result:
    def __init__(self, exit, stdout, stderr, files=None):
        self.exit = exit
        self.stdout = stdout
        self.stderr = stderr
        self.files = files    # the folder's files after the run, when asked for


def write_files(folder, files):
    for name, content in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path) or folder, exist_ok=True)
        with open(path, "wb") as f:
            f.write(as_bytes(content))


def files_in(folder):
    """Every file in folder, by its path in the folder, with its content;
    one that is not a regular file (a FIFO left behind, a dangling link)
    has None, for reading it could block or fail."""
    files = {}
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            content = None
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    content = f.read()
            files[os.path.relpath(path, folder)] = content
    return files


def run(prog, args=(), stdin=b"", files=None, cwd=None, timeout=20,
        stdout_to=None, list_files=False):
    """Runs prog once and returns its Result (exit None on a time-out).
    With stdout_to, standard output goes to that path and reads as empty;
    with list_files, the Result holds the folder's files after the run.
    The program runs in a session of its own, so that a time-out ends it
    and every process that it started, which could hold its output open."""
    own = cwd is None
    folder = cwd or tempfile.mkdtemp(prefix="casetest-")
    try:
        write_files(folder, files or {})
        with contextlib.ExitStack() as stack:
            out = (stack.enter_context(open(stdout_to, "wb")) if stdout_to
                   else subprocess.PIPE)
            with subprocess.Popen([os.path.abspath(prog)] + list(args), cwd=folder,
                                  stdin=subprocess.PIPE, stdout=out,
                                  stderr=subprocess.PIPE, start_new_session=True) as process:
                try:
                    stdout, stderr = process.communicate(as_bytes(stdin), timeout=timeout)
                    result = Result(process.returncode, stdout or b"", stderr)
                except subprocess.TimeoutExpired:
                    kill_group(process.pid)
                    stdout, stderr = process.communicate()
                    result = Result(None, stdout or b"", stderr)
        if list_files:
            result.files = files_in(folder)
        return result
    finally:
        if own:
            shutil.rmtree(folder, ignore_errors=True)


def kill_group(leader):
    """Kills the process group that `leader` leads, every process that it
    started with it; a group that has ended already is no error."""
    with contextlib.suppress(ProcessLookupError):
        os.killpg(leader, signal.SIGKILL)


def show_difference(label, expected, actual):
    lines = [f"  {label} differs:"]
    exp = expected.decode("latin-1").splitlines(keepends=True)
    act = actual.decode("latin-1").splitlines(keepends=True)
    diff = list(difflib.unified_diff(exp, act, "expected", "actual", n=2))
    for line in diff[:60]:
        lines.append("    " + repr(line))
    if len(diff) > 60:
        lines.append(f"    ... {len(diff) - 60} more diff lines")
    return "\n".join(lines)


def judge(expected, actual):
    """Returns (accepted, lines a matcher printed while it judged)."""
    if expected is None:
        return True, []
    if not callable(expected):
        return expected == actual, []
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        accepted = bool(expected(actual))
    return accepted, printed.getvalue().splitlines()


def shown(content):
    return "no regular file" if content is None else repr(content[:200])


def check(case, result):
    """Returns the list of differences between a case and its result; what
    a matcher prints to explain itself stands under its own rejection."""
    problems = []
    if result.exit is None:
        if case.ends:
            problems.append(f"  timed out after {case.timeout} s")
    elif not case.ends:
        problems.append(f"  ended with exit code {result.exit} before its time-out")
    elif case.exit is not None and result.exit != case.exit:
        problems.append(f"  exit code {result.exit}, expected {case.exit}")
    for label, expected, actual in (("stdout", case.stdout, result.stdout),
                                    ("stderr", case.stderr, result.stderr)):
        accepted, printed = judge(expected, actual)
        if accepted:
            continue
        if callable(expected):
            problems.append(f"  {label} rejected: {actual[:400]!r}")
            problems.extend(printed)
        else:
            problems.append(show_difference(label, expected, actual))
    if case.leaves is not None:
        if sorted(result.files) != sorted(case.leaves):
            problems.append(f"  files left {sorted(result.files)}, expected {sorted(case.leaves)}")
        else:
            problems.extend(f"  {name} holds {shown(result.files[name])}"
                            for name, expected in case.leaves.items()
                            if not judge(expected, result.files[name])[0])
    return problems


def run_cases(prog, cases, title=None):
    """Runs every case against prog, reports, and exits with the verdict."""
    if title:
        print(title)
    report((case.name, check(case, run(case.prog or prog, case.args, case.stdin,
                                       case.files, timeout=case.timeout,
                                       stdout_to=case.stdout_to,
                                       list_files=case.leaves is not None)))
           for case in cases)


def run_checks(checks, title=None):
    """Runs (name, function) pairs, reports them as report() does and exits
    with the verdict. A function returns the list of its problems, empty
    when all is well; an AssertionError that it raises is its one problem."""
    if title:
        print(title)
    report((name, problems_of(function)) for name, function in checks)


def problems_of(function):
    try:
        return list(function())
    except AssertionError as error:
        return [str(error)]


MOST_PROBLEMS_SHOWN = 20


def report(outcomes):
    """Prints one line for each (name, problems) pair, the problems under a
    failed one (at most MOST_PROBLEMS_SHOWN of them, each indented by two
    blanks where it does not begin with a blank already), then the tally,
    and exits with the verdict. The pairs may come from a generator, so
    each line shows as soon as its check ends."""
    passed = failed = 0
    for name, problems in outcomes:
        if problems:
            failed += 1
            print(f"FAIL {name}")
            for problem in problems[:MOST_PROBLEMS_SHOWN]:
                print(problem if problem[:1].isspace() else "  " + problem)
            if len(problems) > MOST_PROBLEMS_SHOWN:
                print(f"  and {len(problems) - MOST_PROBLEMS_SHOWN} more problems")
        else:
            passed += 1
            print(f"ok   {name}")
        sys.stdout.flush()
    print(f"{passed} passed, {failed} failed")
    sys.stdout.flush()
    sys.exit(1 if failed else 0)


# Makes the tape allocation of a generated program fail: refuses exactly
# the tape's 65536 cells of two bytes and leaves every other allocation to
# the C library.
FAILING_TAPE_CALLOC = b"""
#include <stddef.h>
void *__libc_calloc(size_t count, size_t size);
void *calloc(size_t count, size_t size)
{
    return count == 65536 && size == 2 ? NULL : __libc_calloc(count, size);
}
"""


def failing_tape_calloc(folder):
    """Builds the library for LD_PRELOAD that refuses the tape; returns its path."""
    return compile_c(FAILING_TAPE_CALLOC, folder, "failing_calloc", flags=("-shared", "-fPIC"))


def compile_c(c_text, folder, name="prog", flags=("-O1", "-w")):
    """Compiles a generated C program in folder; returns the executable."""
    source = os.path.join(folder, name + ".c")
    exe = os.path.join(folder, name)
    with open(source, "wb") as f:
        f.write(as_bytes(c_text))
    cc = os.environ.get("CC") or "cc"
    subprocess.run([cc, *flags, "-o", exe, source], check=True)
    return exe
