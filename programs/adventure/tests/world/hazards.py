"""Darkness and the hazards of the world: the refusals of the long variant,
the fall from the plateau with its direction words, the wildcat, the pit in
the dark, and the light flag of a room lit by a lamp on the floor or by the
wall of flame, also after an inventory."""

from casetest import run_checks
import worldtexts as wt

VILLAGE = "Travelling into the village will not help you in your quest.\n"
ROCK_FALL = "The rock fall is impassable.\n"
PIT = "You have fallen into a pit in the dark cave.\n"
WILDCAT = "A wildcat leaps out of the gloom and eats you.\n"
NO_ITEM = "You can see no such item.\n"


def quiet(*commands):
    """Steps whose replies hold no room display."""
    return [(command, {}, False) for command in commands]


# To Marsh Yard and the Forest Edge Track, where the long variant refuses
# the way west, and on to Woods A (5), carrying the matches and the lamp.
TO_WOODS_A = (quiet("t2") + ["n"] + quiet("t1") + ["w", ("w", {}, VILLAGE), "e", "s",
              "e", "s", ("w", {}, VILLAGE), "s"])
# From Woods A over the Oil Glade (the lamp filled) to Windy Height.
FILLED_TO_HEIGHT = ["n", "s"] + quiet("f1") + ["n", "s", "s", "n", "n"]
SHORT_TO_HEIGHT = TO_WOODS_A + [("t3", {"navigation": True}, True)] + FILLED_TO_HEIGHT


def short(steps):
    """A short-variant walk: a village refusal is a way that is not there."""
    return [("w", {}, None) if step == ("w", {}, VILLAGE) else step for step in steps]


def death(name, long_variant, steps, command, reply):
    """A check of a walk whose game ends by a death at the command."""
    return name, lambda: wt.ended_walk_problems(long_variant, steps, [command, "n"], reply,
                                                "died")


def plateau_deaths():
    checks = []
    # Without the compass: looking, the inventory and taking still work.
    steps = ["e", "n", "l", "i", ("t5", {}, NO_ITEM)]
    for command, word in (("e", "east"), ("w", "west"), ("N", "north"), ("south", "south")):
        reply = (f"(at least, you think that's {word})\n"
                 "You have fallen off the edge of the plateau.\n")
        checks.append(death(f"short variant: {command!r} off the plateau", False,
                            steps, command, reply))
    return checks


def wildcat_deaths():
    """The room beyond the hungry beast is shown; any next line is death."""
    steps = (short(TO_WOODS_A[:4]) + quiet("t5") + short(TO_WOODS_A[5:])
             + [("t3", {"navigation": True}, True)] + ["n", "s"] + quiet("f1")
             + ["n", ("b1", {"lamp": 0}, False), "s", "s", "n", "n", "e", "s", "e", "e"])
    return [death(f"wildcat after {command!r}", False, steps, command, WILDCAT)
            for command in ("l", "q", "")]


def dark_cave():
    checks = []
    # Short variant: the Crawlway (13) is dark without light; lighting the
    # lamp there does not light the room before it is shown again.
    to_crawlway = short(SHORT_TO_HEIGHT) + ["e", "s", "l"]
    checks.append(death("short variant: a move after lighting the lamp in the dark",
                        False, to_crawlway + [("b1", {"lamp": 0}, False)], "n", PIT))
    # Items lying in a dark room are not listed, but they are at hand.
    steps = to_crawlway + [("d2", {}, False), "l", ("t2", {}, "Taken.\n"), "i"]
    checks.append(death("short variant: an item in a dark room", False, steps, "s", PIT))
    # Shown lit, the lamp put down: the room stays lit after an inventory,
    # and a burning lamp in another room lights nothing.
    steps = to_crawlway + [("b1", {"lamp": 0}, False), "l",
                           ("d1", {"lamp": 13}, False), "i", "n", "s", "i", "e"]
    checks.append(death("short variant: a lamp on the floor lights its room only",
                        False, steps, "w", PIT))
    # Long variant: the Crawlway is never dark, the Beast Hall is.
    steps = (TO_WOODS_A + [("t3", {}, None)] + FILLED_TO_HEIGHT[:3] + ["n"]
             + [("b1", {"lamp": 0}, False)] + FILLED_TO_HEIGHT[4:]
             + [("e", {}, ROCK_FALL), ("b3", {"rockfall": False}, None), "e",
                ("d1", {"lamp": 12}, False), "s", "n", "s", "e"])
    checks.append(death("long variant: the Crawlway unlit, the Beast Hall dark",
                        True, steps, "n", PIT))
    return checks


def main():
    run_checks(plateau_deaths() + wildcat_deaths() + dark_cave())


main()
