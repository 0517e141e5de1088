"""Compiles small game programs through the whole chain for tests.

    from gamechain import build_game, gamec
    game = build_game({"main.game": 'println "hi"\n'})
    game.exe        # the compiled program, run it with casetest's run()
    game.brainfuck  # the Brainfuck text written by gamec

build_game runs gamec (on the file named main, "main.game" by default, in
a scratch folder holding all the files), then strov in that folder, then
the game's C compiler. A step that fails, or writes on standard error,
raises ChainError with its messages.
gamec(files) runs the compiler alone and returns casetest's Result, for
tests of its error messages. parse_cell_map and parse_statistics read
the reports that gamec writes with --map and --stats.

The programs come from the environment that the game's tests are given
(GAME_TEST_SETTINGS): GAMEC, STROV, GAME_CC and GAME_CFLAGS
(blank-separated).
"""

import atexit
import os
import shutil
import subprocess
import tempfile

from casetest import run, write_files


class ChainError(Exception):
    pass


class Game:
    def __init__(self, folder, exe, brainfuck, c_file):
        self.folder = folder
        self.exe = exe
        self.brainfuck = brainfuck
        self.c_file = c_file


def tool(name):
    path = os.environ.get(name)
    if not path:
        raise ChainError(f"{name} is not set; run the test through ctest")
    return path


def scratch_folder():
    folder = tempfile.mkdtemp(prefix="gamechain-")
    atexit.register(shutil.rmtree, folder, True)
    return folder


def gamec(files, main="main.game", args=()):
    """Runs gamec alone on main among files; returns the Result."""
    return run(tool("GAMEC"), [*args, main], files=files)


def parse_cell_map(text):
    """gamec's cell map: {cell: (kind, name)}."""
    cells = {}
    for line in text.splitlines():
        cell, kind, name = line.split()
        cells[int(cell)] = (kind, name)
    return cells


def parse_statistics(text):
    """gamec's statistics: {figure: number}."""
    return {key: int(value) for key, value in (line.split() for line in text.splitlines())}


def step(command, folder, stdout=None):
    done = subprocess.run(command, cwd=folder, stdout=stdout or subprocess.PIPE,
                          stderr=subprocess.PIPE)
    # A step that reports anything on standard error failed, whatever its
    # exit code says: a sanitizer's report, say, or a warning of the C compiler.
    if done.returncode != 0 or done.stderr:
        raise ChainError(f"{os.path.basename(command[0])} failed ({done.returncode}): "
                         + done.stderr.decode("latin-1"))


def build_game(files, main="main.game", debug_dump=0):
    """Builds the program of files; debug_dump=N makes it write cells 0..N-1
    to standard error when its run ends (a test-only change of the C)."""
    folder = scratch_folder()
    write_files(folder, files)
    step([tool("GAMEC"), "-o", "game.b", main], folder)
    with open(os.path.join(folder, "game.c"), "wb") as c_out:
        step([tool("STROV"), "game.b"], folder, stdout=c_out)
    c_file = os.path.join(folder, "game.c")
    if debug_dump:
        with open(c_file) as f:
            text = f.read()
        dump = (f'{{int i; for (i = 0; i < {debug_dump}; i++) '
                f'fprintf(stderr, "%d ", c[i]);}}\nfree(c);')
        with open(c_file, "w") as f:
            f.write(text.replace("free(c);", dump, 1))
    flags = os.environ.get("GAME_CFLAGS", "").split()
    step([tool("GAME_CC"), *flags, "-o", "game", "game.c"], folder)
    with open(os.path.join(folder, "game.b")) as f:
        brainfuck = f.read()
    return Game(folder, os.path.join(folder, "game"), brainfuck, c_file)
