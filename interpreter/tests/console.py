"""Caskel's digit key of Type III: keys from the controlling terminal, read
one at a time, printable ones echoed on the terminal, escape sequences read
whole as one key, and the terminal's settings given back afterwards, also
when a signal ends or stops the run. Each case makes its own pseudo-terminal
with caskel as its foreground job, so no real terminal is needed."""

import ast
import os
import pty
import resource
import select
import shutil
import signal
import subprocess
import tempfile
import termios
import time

from casetest import Case, Result, check, kill_group, program, report

CASKEL = os.path.abspath(program("caskel"))
NO_CONSOLE = "Runtime error (%d): no console to read a key from\n"

CTRL_Z = b"\x1a"
ENDING_SIGNALS = (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM,
                  signal.SIGPIPE, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM)
STOPPING_SIGNALS = (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU)
# Longer than caskel waits for the rest of an escape sequence.
PAUSE = 0.5
# The shell continues the stopped job in the background, keeping the
# terminal, or in the foreground, giving the terminal to the job.
BACKGROUND = "bg"
FOREGROUND = "fg"

DELETE = b"\x1b[3~"
F5 = b"\x1b[15~"
CTRL_UP = b"\x1b[1;5A"


def wait_until(condition, what, seconds=10):
    deadline = time.time() + seconds
    while not condition():
        if time.time() > deadline:
            raise TimeoutError(what)
        time.sleep(0.01)


def line_editing(fd):
    flags = termios.tcgetattr(fd)[3]
    return bool(flags & termios.ICANON) and bool(flags & termios.ECHO)


def stopped(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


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


def shell(path, ignored, out_write, err_write, commands, reports):
    """The child of pty.fork, as a shell would be: once told to, it starts
    caskel as the terminal's foreground job (its standard output and error
    to the pipes given), hands the terminal to itself
    or back to the job when told to, and reports caskel's pid, then its
    wait status, the terminal's settings and the input that it left behind."""
    try:
        os.read(commands, 1)
        pid = os.fork()
        if pid == 0:
            os.setpgid(0, 0)
            signal.signal(signal.SIGTTOU, signal.SIG_IGN)
            os.tcsetpgrp(0, os.getpid())
            for number in ENDING_SIGNALS + STOPPING_SIGNALS:  # Python ignores some
                signal.signal(number, signal.SIG_IGN if number in ignored else signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            os.dup2(out_write, 1)
            os.dup2(err_write, 2)
            os.dup2(os.open(os.devnull, os.O_RDONLY), 0)
            os.execv(CASKEL, [CASKEL, "-x3", path])
        os.write(reports, b"%d\n" % pid)
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        ended = 0
        while not ended:
            if select.select([commands], [], [], 0.02)[0]:
                job = pid if os.read(commands, 2) == FOREGROUND.encode() else os.getpgrp()
                os.tcsetpgrp(0, job)
            ended, status = os.waitpid(pid, os.WNOHANG)
        os.tcsetpgrp(0, os.getpgrp())
        settings = termios.tcgetattr(0)
        unbuffered = termios.tcgetattr(0)
        unbuffered[3] &= ~termios.ICANON
        unbuffered[6][termios.VMIN] = 0
        unbuffered[6][termios.VTIME] = 0
        termios.tcsetattr(0, termios.TCSANOW, unbuffered)
        left = os.read(0, 4096)
        os.write(reports, repr((status, settings, left)).encode() + b"\n")
    finally:
        os._exit(0)


def move_to_background(terminal, commands, caskel, original, problems):
    os.write(commands, BACKGROUND.encode())
    wait_until(lambda: os.tcgetpgrp(terminal) != caskel, "the shell did not take the terminal")
    shells = termios.tcgetattr(terminal)
    shells[3] &= ~termios.ICANON  # as a line editor has it, apart from the job's
    termios.tcsetattr(terminal, termios.TCSANOW, shells)
    shells = termios.tcgetattr(terminal)  # as the terminal gives them back
    os.kill(caskel, signal.SIGCONT)
    time.sleep(0.1)
    wait_until(lambda: stopped(caskel), "the job in the background did not stop at its read")
    if termios.tcgetattr(terminal) != shells:
        problems.append("  the job in the background changed the shell's settings")
    termios.tcsetattr(terminal, termios.TCSANOW, original)


def run_on_terminal(source, steps, ahead, ignored):
    """Runs source with -x3 on a new terminal, with the keys `ahead` typed
    before caskel starts. Each step waits until caskel has written the given
    number of bytes to standard output and waits for a key, then types its
    keys (bytes), sends its signal (a number; after a stop the settings are
    compared) or pauses (seconds, a float). BACKGROUND continues the stopped
    job with the terminal in the shell's hands and settings, which the job
    must leave alone until it stops at its read; FOREGROUND gives the job
    the terminal and continues it. Returns the Result (exit < 0: ended by
    that signal), the echo on the terminal after the start, the input left
    behind and a list of problems."""
    folder = tempfile.mkdtemp(prefix="caskel-console-")
    path = os.path.join(folder, "p.b")
    with open(path, "wb") as f:
        f.write(source)
    out_read, out_write = os.pipe()
    err_read, err_write = os.pipe()
    go_read, go_write = os.pipe()
    reports_read, reports_write = os.pipe()
    child, terminal = pty.fork()
    if child == 0:
        shell(path, ignored, out_write, err_write, go_read, reports_write)
    for end in out_write, err_write, go_read, reports_write:
        os.close(end)
    reports = os.fdopen(reports_read)
    problems = []
    echo = b""
    stdout = [b""]

    def written(count):
        stdout[0] += read_all(out_read)
        return len(stdout[0]) >= count

    try:
        original = termios.tcgetattr(terminal)
        os.write(terminal, ahead)
        time.sleep(0.1)
        read_all(terminal)  # the terminal's own echo of the keys typed ahead
        os.write(go_write, b"g")
        caskel = int(reports.readline())
        try:
            for output_before, action in steps:
                if isinstance(action, float):
                    time.sleep(action)
                    continue
                if action == BACKGROUND:
                    move_to_background(terminal, go_write, caskel, original, problems)
                    continue
                if action == FOREGROUND:
                    os.write(go_write, FOREGROUND.encode())
                    wait_until(lambda: os.tcgetpgrp(terminal) == caskel, "no foreground")
                    os.kill(caskel, signal.SIGCONT)
                    continue
                wait_until(lambda: written(output_before), "no output before the key")
                wait_until(lambda: not line_editing(terminal), "no key read began")
                echo += read_all(terminal)
                if isinstance(action, bytes):
                    os.write(terminal, action)
                else:
                    os.kill(caskel, action)
                if action == CTRL_Z or action in STOPPING_SIGNALS:
                    wait_until(lambda: stopped(caskel), "the job did not stop")
                    if termios.tcgetattr(terminal) != original:
                        problems.append("  the settings while stopped differ from those before")
                time.sleep(0.1)
            if not select.select([reports], [], [], 10)[0]:
                raise TimeoutError("the run did not end")
        except TimeoutError as e:
            problems.append(f"  {e}")
            kill_group(caskel)
        except (ProcessLookupError, FileNotFoundError):  # from a signal, from /proc
            problems.append("  the job ended before a step could reach it")
            kill_group(caskel)
        report_line = reports.readline() if select.select([reports], [], [], 10)[0] else ""
        if report_line:
            status, after, left = ast.literal_eval(report_line)
        else:
            os.kill(child, signal.SIGKILL)
            problems.append("  the shell gave no report of the run")
            status, after, left = None, original, b""
        echo += read_all(terminal)
        os.waitpid(child, 0)
    finally:
        os.close(terminal)
        os.close(go_write)
        reports.close()
        shutil.rmtree(folder, ignore_errors=True)
    stdout[0] += read_all(out_read)
    stderr = read_all(err_read)
    os.close(out_read)
    os.close(err_read)
    if after != original:
        problems.append("  the settings after the run differ from those before")
    result = Result(None if status is None else os.waitstatus_to_exitcode(status), stdout[0],
                    stderr)
    return result, echo, left, problems


def key_case(name, source, steps, stdout=b"", echo=b"", exit=0, ahead=b"", left=b"",
             ignored=()):
    """A case on a terminal: expected stdout, echo after the start, exit
    (minus a signal number) and input left behind for the shell."""
    result, seen, seen_left, problems = run_on_terminal(source, steps, ahead, ignored)
    problems += check(Case(name, exit=exit, stdout=stdout), result)
    if seen != echo:
        problems.append(f"  echo on the terminal {seen!r}, expected {echo!r}")
    if seen_left != left:
        problems.append(f"  left in the input {seen_left!r}, expected {left!r}")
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
    key_case("a digit after letters and blanks, echo on the terminal only",
             b";:", [(0, b"a b7")], stdout=b"7", echo=b"a b7"),
    key_case("each ; waits for its own digit; an arrow key is dropped unechoed",
             b";:;:", [(0, b"x1"), (1, b"\x1b[B9")], stdout=b"19", echo=b"x19"),
    key_case("Delete, then 7", b";:", [(0, DELETE + b"7")], stdout=b"7", echo=b"7"),
    key_case("F5, then 4", b";:", [(0, F5 + b"4")], stdout=b"4", echo=b"4"),
    key_case("Ctrl+Up, then 9", b";:", [(0, CTRL_UP + b"9")], stdout=b"9", echo=b"9"),
    key_case("one F5 answers neither of two reads", b";:;:",
             [(0, F5), (0, b"4"), (1, b"2")], stdout=b"42", echo=b"42"),
    key_case("Shift+F1, Alt+Delete and Ctrl+Shift+End with modifiers", b";:",
             [(0, b"\x1b[1;2P\x1b[3;3~\x1b[1;6F5")], stdout=b"5", echo=b"5"),
    key_case("the SS3 form: F1, Home, and Ctrl+F2 with a modifier", b";:",
             [(0, b"\x1bOP\x1bOH\x1bO5Q3")], stdout=b"3", echo=b"3"),
    key_case("two sequences before a digit", b";:", [(0, b"\x1b[A\x1b[6~8")],
             stdout=b"8", echo=b"8"),
    key_case("the F1 of the Linux console and rxvt's Shift+Insert", b";:",
             [(0, b"\x1b[[A\x1b[2$1")], stdout=b"1", echo=b"1"),
    key_case("Alt+7 is an extended key, not the digit", b";:", [(0, b"\x1b72")],
             stdout=b"2", echo=b"2"),
    key_case("a lone Escape does not hang the read; a digit later is read", b";:",
             [(0, b"\x1b"), (0, PAUSE), (0, b"6")], stdout=b"6", echo=b"6"),
    key_case("control keys are not echoed, characters beyond ASCII are", b";:",
             [(0, b"\t\r\x7f\x01\xc3\xa95")], stdout=b"5", echo=b"\xc3\xa95"),
    key_case("a digit typed ahead of the second ; is read by it",
             b";:;:", [(0, b"34")], stdout=b"34", echo=b"34"),
    key_case("a digit typed beyond the last ; is left for the shell",
             b";:", [(0, b"34")], stdout=b"3", echo=b"3", left=b"4"),
    key_case("keys typed ahead with the terminal's echo are not echoed again",
             b";:", [], ahead=b"a" + DELETE + b"7", stdout=b"7"),
    key_case("keys typed ahead for two reads are not echoed again either",
             b";:;:", [], ahead=b"x3y4", stdout=b"34"),
    key_case("keys typed ahead, then more while the read waits", b";:;:",
             [(1, b"b5")], ahead=b"3", stdout=b"35", echo=b"b5"),
    key_case("Ctrl-C while a key is awaited ends the run, the settings come back",
             b"+:;:", [(1, b"\x03")], exit=-signal.SIGINT, stdout=b"1"),
    *(key_case(f"{signal.Signals(number).name} while a key is awaited ends the run, "
               "the settings come back", b"+:;:", [(1, number)], exit=-number, stdout=b"1")
      for number in ENDING_SIGNALS),
    key_case("Ctrl-Z while a key is awaited: settings back while stopped, the read goes on",
             b";:", [(0, CTRL_Z), (0, FOREGROUND), (0, b"4")], stdout=b"4", echo=b"4"),
    key_case("Ctrl-Z, then on in the background: the job stops at the read without "
             "touching the terminal, and goes on in the foreground",
             b";:", [(0, CTRL_Z), (0, BACKGROUND), (0, FOREGROUND), (0, b"4")],
             stdout=b"4", echo=b"4"),
    *(key_case(f"{signal.Signals(number).name} while a key is awaited: settings back "
               "while stopped", b";:", [(0, number), (0, FOREGROUND), (0, b"4")],
               stdout=b"4", echo=b"4")
      for number in STOPPING_SIGNALS),
    key_case("a hang-up ignored from the start (nohup) stays ignored", b";:",
             [(0, signal.SIGHUP), (0, b"5")], stdout=b"5", echo=b"5",
             ignored=(signal.SIGHUP,)),
    no_console_case("no terminal: a run-time error at the ;, never standard input",
                    b"++>;+", ["-x3", "-d"], b"7\n",
                    NO_CONSOLE % 3 + "\nStorage: 000 ###\n   0: 002 ###    1: 000 ### \n"),
    no_console_case("no terminal: the run stops at the first ;", b"+:;+:", ["-x3"], b"",
                    "1" + NO_CONSOLE % 2),
])
