"""Caskel's digit key of Type III: keys from the controlling terminal, read
one at a time with the echo on the terminal, and the terminal's settings
given back afterwards, also when the run is interrupted. Each case makes its
own pseudo-terminal, so no real terminal is needed."""

import os
import pty
import select
import shutil
import signal
import subprocess
import tempfile
import termios
import time

from casetest import Case, Result, check, program, report

CASKEL = os.path.abspath(program("caskel"))
NO_CONSOLE = "Runtime error (%d): no console to read a key from\n"


def wait_until(condition, what, seconds=10):
    deadline = time.time() + seconds
    while not condition():
        if time.time() > deadline:
            raise TimeoutError(what)
        time.sleep(0.01)


def line_editing(fd):
    flags = termios.tcgetattr(fd)[3]
    return bool(flags & termios.ICANON) and bool(flags & termios.ECHO)


def read_all(fd):
    data = b""
    while select.select([fd], [], [], 0.05)[0]:
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the terminal's other end closed
            break
        if not chunk:
            break
        data += chunk
    return data


def run_on_terminal(source, options, key_groups):
    """Runs source on a new terminal. Each key group is typed once caskel
    has written the given number of bytes to standard output and waits for
    a key; its keys are bytes, or a signal number to send instead. Returns
    the Result (exit < 0: ended by that signal), the echo seen on the
    terminal and whether line editing was back at the end."""
    folder = tempfile.mkdtemp(prefix="caskel-console-")
    path = os.path.join(folder, "p.b")
    with open(path, "wb") as f:
        f.write(source)
    out_read, out_write = os.pipe()
    pid, terminal = pty.fork()
    if pid == 0:
        os.dup2(out_write, 1)
        null = os.open(os.devnull, os.O_RDONLY)
        os.dup2(null, 0)
        os.execv(CASKEL, [CASKEL, *options, path])
    os.close(out_write)
    echo = b""
    stdout = [b""]

    def written(count):
        stdout[0] += read_all(out_read)
        return len(stdout[0]) >= count

    try:
        for output_before, keys in key_groups:
            wait_until(lambda: written(output_before), "no output before the key")
            wait_until(lambda: not line_editing(terminal), "no key read began")
            echo += read_all(terminal)
            if isinstance(keys, int):
                os.kill(pid, keys)
            else:
                os.write(terminal, keys)
            time.sleep(0.1)
        _, status = os.waitpid(pid, 0)
        echo += read_all(terminal)
        restored = line_editing(terminal)
    finally:
        os.close(terminal)
        shutil.rmtree(folder, ignore_errors=True)
    stdout[0] += read_all(out_read)
    os.close(out_read)
    code = os.waitstatus_to_exitcode(status)
    return Result(code, stdout[0], b""), echo, restored


def terminal_case(name, source, key_groups, exit=0, stdout=b"", echo=b""):
    result, seen, restored = run_on_terminal(source, ["-x3"], key_groups)
    problems = check(Case(name, exit=exit, stdout=stdout, stderr=None), result)
    if seen != echo:
        problems.append(f"  echo on the terminal {seen!r}, expected {echo!r}")
    if not restored:
        problems.append("  the terminal was left without line editing and echo")
    return name, problems


def no_console_case(name, source, options, stdin, stdout):
    """Runs caskel in a session of its own, so that it has no terminal."""
    with tempfile.TemporaryDirectory(prefix="caskel-console-") as folder:
        with open(os.path.join(folder, "p.b"), "wb") as f:
            f.write(source)
        done = subprocess.run([CASKEL, *options, "p.b"], cwd=folder, input=stdin,
                              capture_output=True, timeout=20, start_new_session=True)
    result = Result(done.returncode, done.stdout, done.stderr)
    return name, check(Case(name, stdout=stdout), result)


report([
    terminal_case("a digit after letters and blanks, echo on the terminal only",
                  b";:", [(0, b"a b7")], stdout=b"7", echo=b"a b7"),
    terminal_case("each ; waits for its own digit; the bytes of an arrow key are dropped",
                  b";:;:", [(0, b"x1"), (1, b"\x1b[B9")], stdout=b"19", echo=b"x1\x1b[B9"),
    terminal_case("a digit typed ahead of the second ; is read by it",
                  b";:;:", [(0, b"34")], stdout=b"34", echo=b"34"),
    terminal_case("Ctrl-C while a key is awaited ends the run, line editing comes back",
                  b"+:;:", [(1, b"\x03")], exit=-signal.SIGINT, stdout=b"1"),
    terminal_case("a terminate signal while a key is awaited gives the terminal back",
                  b";", [(0, signal.SIGTERM)], exit=-signal.SIGTERM),
    terminal_case("Ctrl-Z while a key is awaited: the read goes on afterwards",
                  b";:", [(0, b"\x1a"), (0, b"4")], stdout=b"4", echo=b"4"),
    no_console_case("no terminal: a run-time error at the ;, never standard input",
                    b"++>;+", ["-x3", "-d"], b"7\n",
                    NO_CONSOLE % 3 + "\nStorage: 000 ###\n   0: 002 ###    1: 000 ### \n"),
    no_console_case("no terminal: the run stops at the first ;", b"+:;+:", ["-x3"], b"",
                    "1" + NO_CONSOLE % 2),
])
