"""Times the build chain of Marrowvale step by step and the game's answer
to each command, for the C compilers the build can choose from.

    python3 bench/gamec/chain.py [BUILD_FOLDER] [C_COMPILER ...]

BUILD_FOLDER is a configured and built build folder (default build); the C
compilers default to "tcc" and "gcc -O0". Each step runs in a scratch
folder: gamec on the game program, strov on its Brainfuck source, then each
C compiler on the generated C. Each compiled game then plays both winning
walkthroughs, one command at a time through pipes: the answer time of a
command runs from writing its line to the next prompt.
"""

import os
import select
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "programs/adventure/tests/whole"))
from walkthrough import LONG_WIN, SHORT_WIN  # noqa: E402

GAME = os.path.join(ROOT, "programs/adventure/game")


def timed(command, cwd, stdout=subprocess.DEVNULL):
    """Runs a command once; returns its wall time in seconds."""
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, stdout=stdout, check=True)
    return time.perf_counter() - start


def read_until_prompt(process, prompts):
    """Reads the game's output until it ends with one of the prompts (or
    the game ends); returns the output."""
    output = b""
    fd = process.stdout.fileno()
    while not output.endswith(prompts):
        ready, _, _ = select.select([fd], [], [], 30)
        if not ready:
            raise RuntimeError("the game gave no prompt within 30 s")
        chunk = os.read(fd, 65536)
        if not chunk:
            break
        output += chunk
    return output


def answer_times(exe, commands):
    """Plays the commands; returns the answer time of each in seconds."""
    process = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    read_until_prompt(process, (b"? ",))
    times = []
    for command in commands:
        start = time.perf_counter()
        process.stdin.write(command.encode() + b"\n")
        process.stdin.flush()
        read_until_prompt(process, (b">", b"? "))
        times.append(time.perf_counter() - start)
    process.stdin.close()
    process.wait()
    return times


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    compilers = [shlex.split(c) for c in sys.argv[2:]] or [["tcc"], ["gcc", "-O0"]]
    gamec = os.path.join(build, "tools/gamec")
    strov = os.path.join(build, "bin/strov")
    with tempfile.TemporaryDirectory(prefix="gamec-bench-") as work:
        source = os.path.join(work, "marrowvale.b")
        seconds = timed([gamec, "-o", source, "marrowvale.game"], GAME)
        print(f"gamec    {seconds:7.2f} s  ({os.path.getsize(source):,} bytes of Brainfuck)")
        with open(os.path.join(work, "marrowvale.c"), "wb") as c_file:
            seconds = timed([strov, "marrowvale.b"], work, stdout=c_file)
        lines = sum(1 for _ in open(os.path.join(work, "marrowvale.c")))
        print(f"strov    {seconds:7.2f} s  ({lines:,} lines of C)")
        for compiler in compilers:
            name = " ".join(compiler)
            exe = os.path.join(work, "game-" + "".join(ch for ch in name if ch.isalnum()))
            seconds = timed([*compiler, "-w", "-o", exe, "marrowvale.c"], work)
            times = answer_times(exe, SHORT_WIN) + answer_times(exe, LONG_WIN)
            times.sort()
            print(f"{name:8} {seconds:7.2f} s to compile; {len(times)} commands answered in "
                  f"median {statistics.median(times) * 1000:.2f} ms, "
                  f"90% within {times[int(len(times) * 0.9)] * 1000:.2f} ms, "
                  f"slowest {times[-1] * 1000:.2f} ms")


if __name__ == "__main__":
    main()
