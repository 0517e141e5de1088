"""Plays the built game Marrowvale for the tests.

    from gameplay import play, cell_map, statistics
    result = play(["y", "look", "quit", "y", "n"])
    assert b"Ramshackle Hut" in result.stdout

play() feeds the given lines (each ended with LF, or raw bytes as given)
to one run of build/bin/marrowvale and returns casetest's Result. Every
game ends with exit code 0 and writes nothing to standard error, whatever
its input: a run that does otherwise, or that does not end within the
time bound, raises an AssertionError, which fails the check that played it.
"""

import os

from casetest import program, run
from gamechain import parse_cell_map, parse_statistics


def play(lines, timeout=30):
    if isinstance(lines, (bytes, str)):
        stdin = lines if isinstance(lines, bytes) else lines.encode("latin-1")
    else:
        stdin = "".join(line + "\n" for line in lines).encode("latin-1")
    result = run(program("marrowvale"), stdin=stdin, timeout=timeout)
    if result.exit is None:
        raise AssertionError(f"the game did not end within {timeout} s")
    if result.exit != 0 or result.stderr:
        raise AssertionError(f"the game ended with exit code {result.exit}, "
                             f"standard error {result.stderr[:400]!r}")
    return result


def cell_map():
    """The compiler's cell map of the game: {cell: (kind, name)}."""
    with open(os.environ["GAME_MAP"]) as f:
        return parse_cell_map(f.read())


def statistics():
    """The compiler's statistics of the game: {figure: number}."""
    with open(os.environ["GAME_STATS"]) as f:
        return parse_statistics(f.read())
