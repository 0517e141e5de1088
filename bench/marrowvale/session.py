"""CPU time of Marrowvale for each command of a long scripted session, and
for whole winning games.

    python3 bench/marrowvale/session.py GAME [GAME ...]

The session plays three rounds of both winning walkthroughs (each game
with the help pages, the back-story and a few other commands first), one
command at a time through pipes. A command's CPU time is the growth of
the game's own run time (/proc/PID/schedstat, in nanoseconds) from the
moment its line is written until the game sleeps in its next read with
all its output taken; the wall time of the same span is given beside it.
The whole games run from a prepared input file, CPU time from the
process's resource usage, best of three.
"""

import os
import resource
import select
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "programs/adventure/tests/whole"))
from walkthrough import LONG_WIN, SHORT_WIN  # noqa: E402

# What the game waits at: the command prompt, the Y/N questions, the pager.
WAITS = (b">", b"? ", b"ENTER]")
EXTRAS = (["?"] + [f"?{page}" for page in range(1, 8)]
          + ["!", "!1", "!2", "!3", "", "!4", "!5", "!6",
             "$", "l", "i", "", "go north", "x 2", "x"])
ROUNDS = 3


def session_commands():
    commands = []
    for _ in range(ROUNDS):
        for win in (SHORT_WIN, LONG_WIN):
            commands += [win[0]] + EXTRAS + win[1:] + ["y"]
    commands[-1] = "n"
    return commands


def cpu_ns(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def sleeping(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] in "SD"


def wait_for_read(process, deadline=30):
    """Takes the game's output until it waits for input; returns the output."""
    output, fd, start = b"", process.stdout.fileno(), time.monotonic()
    while time.monotonic() - start < deadline:
        ready, _, _ = select.select([fd], [], [], 0.0002)
        if ready:
            chunk = os.read(fd, 65536)
            if not chunk:
                return output
            output += chunk
        elif output.endswith(WAITS) and sleeping(process.pid):
            return output
    raise RuntimeError(f"no prompt within {deadline} s after {output[-200:]!r}")


def per_command(game, commands):
    """[(cpu seconds, wall seconds, command)] for each command."""
    process = subprocess.Popen([game], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    wait_for_read(process)
    times = []
    for command in commands:
        cpu, wall = cpu_ns(process.pid), time.perf_counter()
        process.stdin.write(command.encode() + b"\n")
        process.stdin.flush()
        if command == commands[-1] and len(times) == len(commands) - 1:
            process.stdin.close()
            if process.wait() != 0:
                raise RuntimeError(f"{game} ended with exit code {process.returncode}")
            break
        wait_for_read(process)
        times.append(((cpu_ns(process.pid) - cpu) / 1e9, time.perf_counter() - wall, command))
    return times


def whole_game(game, commands):
    """Best CPU seconds (user and system) of three runs of one game."""
    with tempfile.TemporaryFile() as stdin:
        stdin.write("".join(c + "\n" for c in commands).encode())
        best = None
        for _ in range(3):
            stdin.seek(0)
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            subprocess.run([game], stdin=stdin, stdout=subprocess.DEVNULL, check=True)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            best = used if best is None else min(best, used)
    return best


def ms(seconds):
    return f"{seconds * 1000:.2f} ms"


def main():
    for game in sys.argv[1:]:
        print(f"{game}:")
        times = per_command(game, session_commands())
        cpu = sorted(t[0] for t in times)
        wall = sorted(t[1] for t in times)
        worst = max(times)
        print(f"  {len(times)} commands, CPU per command: median {ms(statistics.median(cpu))}, "
              f"99% within {ms(cpu[int(len(cpu) * 0.99)])}, worst {ms(worst[0])} "
              f"({worst[2]!r}); {sum(t > 0.05 for t in cpu)} over 50 ms; "
              f"total {sum(cpu):.2f} s")
        print(f"  wall time per command: median {ms(statistics.median(wall))}, "
              f"worst {ms(wall[-1])}")
        for name, win in (("short", SHORT_WIN), ("long", LONG_WIN)):
            seconds = whole_game(game, win + ["n"])
            print(f"  winning {name}-variant game ({len(win)} lines): {seconds:.3f} s CPU")


if __name__ == "__main__":
    main()
