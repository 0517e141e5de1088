"""Killing and praying: the beast out of reach, the mage and the axe, the
sceptre on the altar, the broken urn and the burned scroll given back, and
the gods' approval of the four treasures."""

from turns import (BEAST_TO_SHRINE, DROPPED, GLADE_TO_POND, LONG, LONG_AT_MAGE,
                   LONG_MAGE_DEAD, MAGE_TO_SHRINE, NO_ITEM, POINTS, SCORE, SHORT,
                   SHORT_BEAST, SHRINE_TO_GLADE, SHRINE_TO_MAGE, TAKEN, Shown, Turns,
                   run_turns)

NOTHING_HERE = "There is nothing worth killing here.\n"
HIDING = "The creature seems to be hiding.\n"
NO_DANGER = "The creature poses no danger.\n"
KILLED = "You have killed the evil mage.\n"
FUTILE = "Your attempts are futile.\n"
SLAIN = "You have already slain the evil mage.\n"
NOT_REWARDED = "Your worship is not rewarded.\n"
NOT_HERE = "The gods will not help you here.\n"
NO_HELP = "A voice echoes: 'You need no help here, mortal.'\n"
FORCE = "You sense a powerful force here.\n"
PLEASED = "The gods are pleased.\n"
EMPTY_URN = "It is a large ornate urn.\n"

# Short variant: the urn filled at the pond and broken there, then the
# matches and the lamp fetched; in the Back Garden (10) with both, 5 points.
SHORT_URN_BROKEN = (["e", "s", "s", "n", "s", "t0"] + GLADE_TO_POND
                    + ["f0", "h0", "e", "s", "t2", "n", "t1"])
# Short variant: in the Shrine Room (25) with the beast fed, carrying the
# matches, the burning lamp and the compass; 40 points.
SHORT_AT_SHRINE = SHORT_BEAST + ["h5"] + BEAST_TO_SHRINE
# Long variant: in the Shrine Room with the sceptre on the altar, carrying
# the crown, the ring and the scroll, the burning lamp lying there; 99 points.
LONG_THREE_TREASURES = LONG_MAGE_DEAD + ["d4", "t7", "t9"] + MAGE_TO_SHRINE + ["p", "d1"]


def lists(item):
    return lambda text: f"({item})\n" in text


cases = [
    Turns("nothing to kill, no reward for worship", SHORT, [],
          [("k", NOTHING_HERE), ("kill 2", NOTHING_HERE), ("p", NOT_REWARDED),
           ("pray 7", NOT_REWARDED), ("$", SCORE.format(0))]),
    Turns("Beast Hall: the beast out of reach, hungry or fed", SHORT, SHORT_BEAST,
          [("k", HIDING), ("p", NOT_HERE), ("h5", None), ("k 9", NO_DANGER),
           ("p 3", NOT_HERE)]),
    Turns("the mage: futile without the axe in hand, killed with it", LONG, LONG_AT_MAGE,
          [("p", NOT_HERE), ("d4", DROPPED), ("k", FUTILE), ("t4", TAKEN),
           ("kill 4", Shown(KILLED + POINTS.format(24))), ("l", lists(9)),
           ("k", SLAIN), ("p", NO_HELP), ("$", SCORE.format(84))]),
    Turns("the first prayer in the Shrine Room brings the sceptre", SHORT, SHORT_AT_SHRINE,
          [("p", Shown(FORCE + POINTS.format(15))), ("l", lists(6)), ("p", FORCE),
           ("t6", TAKEN), ("p", FORCE), ("$", SCORE.format(55))]),
    Turns("a prayer gives the broken urn back empty while the flame burns", SHORT,
          SHORT_URN_BROKEN + SHORT_AT_SHRINE[3:],
          [("p", Shown(FORCE + POINTS.format(15)))]
          + [(move, None) for move in SHRINE_TO_GLADE]
          + [("x0", EMPTY_URN), ("t0", TAKEN)] + [(move, None) for move in GLADE_TO_POND]
          + [("f0", "You fill the urn.\n"), ("$", SCORE.format(60))]),
    Turns("a prayer gives the burned scroll back, the urn not once the flame is out", LONG,
          LONG_MAGE_DEAD + ["b9"] + MAGE_TO_SHRINE,
          [("p", Shown(FORCE + POINTS.format(15)))]
          + [(move, None) for move in SHRINE_TO_MAGE]
          + [("t9", TAKEN)] + [(move, None) for move in MAGE_TO_SHRINE]
          + [("p", FORCE)] + [(move, None) for move in SHRINE_TO_GLADE[:-1]]
          + [(SHRINE_TO_GLADE[-1], lambda text: text.startswith("\nForest Clearing\n")),
             ("x0", NO_ITEM)]),
    Turns("the four treasures in hand please the gods once", LONG,
          LONG_THREE_TREASURES,
          [("p", FORCE), ("t6", TAKEN),
           ("p", PLEASED + "[Your score has just gone up by 1 point.]\n"), ("pray", PLEASED),
           ("l", lists(1)), ("$", SCORE.format(100)), ("d9", DROPPED), ("p", FORCE)]),
]

run_turns(cases)
