"""Plays the built game Marrowvale for the tests.

    from gameplay import play, cell_map, statistics
    result = play(["y", "look", "quit", "y", "n"])
    assert result.exit == 0 and b"Ramshackle Hut" in result.stdout

play() feeds the given lines (each ended with LF, or raw bytes as given)
to one run of build/bin/marrowvale and returns casetest's Result; a run
that does not end within the time bound has exit None.
"""

import os

from casetest import program, run
from gamechain import parse_cell_map, parse_statistics


def play(lines, timeout=30):
    if isinstance(lines, (bytes, str)):
        stdin = lines if isinstance(lines, bytes) else lines.encode("latin-1")
    else:
        stdin = "".join(line + "\n" for line in lines).encode("latin-1")
    return run(program("marrowvale"), stdin=stdin, timeout=timeout)


def cell_map():
    """The compiler's cell map of the game: {cell: (kind, name)}."""
    with open(os.environ["GAME_MAP"]) as f:
        return parse_cell_map(f.read())


def statistics():
    """The compiler's statistics of the game: {figure: number}."""
    with open(os.environ["GAME_STATS"]) as f:
        return parse_statistics(f.read())
