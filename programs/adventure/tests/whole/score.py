"""The score of Marrowvale: the score line and the achievement list of
"$4", chosen by the last digit of the line; the score notice at the end of
a turn, before the room it shows; and the list computed from the state of
the moment (the urn line goes with the urn, its points stay)."""

from verbs.turns import (BEAST_TO_SHRINE, GLADE_TO_POND, LONG, LONG_BEAST, POINTS,
                         SCORE, SHORT, SHORT_FULL_LAMP, SHRINE_TO_GLADE, TAKEN,
                         Same, Shown, Turns, run_turns)
from transcript import achievement_list
from walkthrough import APPROVAL, CAVE, SHORT_OUTSIDE

def steps(commands):
    return [(command, None) for command in commands]


def cave_checks():
    """The short walkthrough's cave, with the reply of every deed that
    earns points; each notice comes before the room that it shows."""
    deeds = {
        "h5": Shown("You hurl the herring into the darkness. You hear a crunching sound.\n"
                    + POINTS.format(20)),
        "h0": Shown("The urn breaks and the water extinguishes the wall of flame.\n"
                    + POINTS.format(15)),
        "k": Shown("You have killed the evil mage.\n" + POINTS.format(24)),
        "p": Shown("You sense a powerful force here.\n" + POINTS.format(15)),
    }
    return [(command, deeds.get(command)) for command in CAVE]


run_turns([
    Turns("the score at the start of a game", SHORT, [],
          [("$", SCORE.format(0)),
           ("$4", SCORE.format(0) + "\n  Doing nothing significant. (0 points)\n"),
           ("$ 4", Same("$4"))]),
    Turns("the lamp filled: the notice, then the score and its list", SHORT,
          SHORT_FULL_LAMP[:-1],
          [("f1", "You fill the lamp.\n" + POINTS.format(10)),
           ("$", SCORE.format(10)), ("$4", achievement_list(10, ["fuel"])),
           ("$ 4", Same("$4")), ("$14", Same("$4")), ("$x4", Same("$4")),
           ("$41", SCORE.format(10)), ("$0", SCORE.format(10)), ("$x", SCORE.format(10))]),
    # The walkthrough's first line is the variant answer, which Turns gives.
    Turns("every deed of the cave announces its points", SHORT, SHORT_OUTSIDE[1:],
          cave_checks() + [
              (APPROVAL[0], "The gods are pleased.\n[Your score has just gone up by 1 point.]\n"),
              ("p", "The gods are pleased.\n"), ("$", SCORE.format(100))]),
    # The urn breaks in Beast Hall; the first prayer brings it back empty
    # to the Oil Glade. Its line is gone until it is filled again, which
    # earns nothing the second time.
    Turns("the urn line follows the urn, its points stay", LONG, LONG_BEAST,
          [("h5", None), ("h0", None),
           ("$4", achievement_list(45, ["urn", "fuel", "light", "rock fall", "beast"]))]
          + steps(BEAST_TO_SHRINE)
          + [("p", None),
             ("$4", achievement_list(60, ["fuel", "light", "rock fall", "beast", "respect"]))]
          + steps(SHRINE_TO_GLADE) + [("t0", TAKEN)] + steps(GLADE_TO_POND)
          + [("f0", "You fill the urn.\n"),
             ("$4", achievement_list(60, ["urn", "fuel", "light", "rock fall", "beast",
                                          "respect"]))]),
])
