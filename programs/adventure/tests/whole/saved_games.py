"""Saving and restoring a game of Marrowvale: a restore before any save,
several restores of one save within a game, and a restore in a new game
after a death or a quit, in the other variant."""

from verbs.turns import (DROPPED, LONG, POINTS, SCORE, SHORT, SHORT_FULL_LAMP,
                         TAKEN, Died, Same, Shown, Turns, run_turns)

STORING = "Storing...\n"
RESTORING = "Restoring...\n"
NOTHING_CARRIED = "\nYou are carrying:\n  nothing.\n\n"
ROOM_1 = "\nYou are in a small hut by a dirt road.\n\nYou can see:\n  some matches (2)\n\n"
FUEL = SCORE.format(10) + "\n  Finding a source of fuel for the lamp. (10 points)\n"
QUESTION = "Enable long room descriptions (Y/N) ? "


def then_new_game(command, variant):
    """One entry of a case that ends a game and begins the next: the
    command, the answers that confirm it and ask for another game, and the
    variant answer. The reply runs up to the first prompt of the new game."""
    return "\n".join([command] + (["y"] if command == "q" else []) + ["y", variant])


def new_game(variant):
    first_room = ROOM_1 if variant == SHORT else "\nRamshackle Hut\n\n"
    return lambda text: QUESTION + first_room in text


def no_exits(text):
    return "xit" not in text


run_turns([
    Turns("a restore before any save", SHORT, [],
          [("y", "No stored game.\n"), ("Y", "No stored game.\n"), ("$", SCORE.format(0)),
           ("l", ROOM_1)]),
    Turns("save, take, restore: the matches lie in the hut again", SHORT, [],
          [("z", STORING), ("t2", TAKEN), ("y", RESTORING), ("i", NOTHING_CARRIED),
           ("l", ROOM_1)]),
    # The stored game stays: every restore brings back the same state, also
    # after the points and the item moves of the game in between.
    Turns("one save restored three times", SHORT, SHORT_FULL_LAMP,
          [("z", STORING), ("i", None), ("l", None), ("$4", FUEL),
           ("t0", TAKEN), ("n", None), ("d2", DROPPED), ("y", RESTORING),
           ("i", Same("i")), ("l", Same("l")), ("$4", FUEL),
           ("d1", DROPPED), ("t0", TAKEN), ("y", RESTORING),
           ("i", Same("i")), ("l", Same("l")),
           (then_new_game("b1", SHORT), Died(lambda text: True)),
           ("y", RESTORING), ("i", Same("i")), ("l", Same("l")), ("$4", FUEL)]),
    # The stored variant comes back with the game: the short descriptions,
    # item 3 the compass with its points, and the exits line only once the
    # compass has been found.
    Turns("stored in the short variant, restored in a long game", SHORT,
          ["e", "s", "s", "z", "e"],
          [(then_new_game("q", LONG), new_game(LONG)),
           ("y", RESTORING), ("l", no_exits),
           ("x3", "It is an ornate magnetic compass.\n"),
           ("t3", Shown(TAKEN + POINTS.format(5))), ("$", SCORE.format(5))]),
    Turns("stored in the long variant, restored in a short game", LONG, ["z"],
          [("t2", TAKEN), (then_new_game("q", SHORT), new_game(SHORT)),
           ("y", RESTORING), ("l", lambda text: text.startswith("\nRamshackle Hut\n\n")
                              and "(2)" in text),
           ("$", SCORE.format(0))]),
    # A stored score comes back without a score notice; a save overwrites
    # the one before.
    Turns("a later save overwrites the stored game", SHORT, SHORT_FULL_LAMP,
          [("z", STORING), ("n", None), ("z", STORING),
           (then_new_game("q", SHORT), new_game(SHORT)),
           ("y", RESTORING), ("$4", FUEL),
           ("l", lambda text: text.startswith("\nYou are in a small forest.\n"))]),
])
