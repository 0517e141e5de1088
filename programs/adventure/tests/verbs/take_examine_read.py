"""Taking, examining and reading: replies, the carrying limit, the compass
of the short variant and the descriptions and markings of every item."""

from turns import (DROPPED, LAMP, LONG, LONG_BEAST, LONG_MAGE_DEAD, NEED_ITEM,
                   NO_ITEM, POINTS, SCORE, SHORT, SHORT_BEAST, SHORT_FULL_LAMP,
                   TAKEN, TOO_MANY, Lines, Same, Shown, Turns, run_turns)

HOLDING = "You are already holding that.\n"
NO_WRITING = "There is no discernable writing on that item.\n"
COMPASS_TEXT = "The letters N, NE, E, SE, S, SW, W and NW are engraved around the face.\n"
DYNAMITE_TEXT = "The letters TNT and a warning to use this item carefully.\n"

# Matches, lamp, herring and compass carried, standing in Woods C (7) by the axe.
FOUR_AT_AXE = LAMP + ["w", "t5", "e", "s", "e", "s", "s", "t3", "n", "n"]


def urn_label(text):
    lines = text.split("\n")
    return (Lines(15, 25, 22)(text) and lines[0] == lines[0].upper()
            and lines[1].startswith("  ") and lines[1][2] != " "
            and lines[2].startswith("    ") and lines[2][4] != " "
            and "500" in lines[2] and lines[2].endswith("."))


def no_exits_line(text):
    return "exit" not in text.lower()


cases = [
    Turns("take without a digit or an absent item", SHORT, [],
          [("t", NEED_ITEM), ("t7", NO_ITEM), ("t 6", NO_ITEM)]),
    Turns("take, then take again", SHORT, [],
          [("take 12", TAKEN), ("t2", HOLDING), ("t20", NO_ITEM)]),
    Turns("the limit of four items", SHORT, FOUR_AT_AXE,
          [("t4", TOO_MANY), ("t0", NO_ITEM), ("t1", HOLDING),
           ("d2", DROPPED), ("t4", TAKEN), ("t2", TOO_MANY), ("t4", HOLDING)]),
    Turns("short variant: the compass shows the way, points once", SHORT, ["e", "s", "s"],
          [("t3", Shown(TAKEN + POINTS.format(5))), ("d3", DROPPED),
           ("l", no_exits_line), ("t3", Shown(TAKEN)), ("$", SCORE.format(5))]),
    Turns("long variant: taking the dynamite is an ordinary take", LONG, ["e", "s", "s"],
          [("t3", TAKEN), ("$", SCORE.format(0))]),
    Turns("a dark room: the ring is taken, examined and read by its number", SHORT,
          SHORT_BEAST + ["h5", "d1", "e"],
          [("l", lambda text: "(8)" not in text),
           ("t8", TAKEN),
           ("x8", "It is a signet ring engraved with your royal coat-of-arms.\n"),
           ("r8", Lines(76, 36))]),

    Turns("examine without a digit or an absent item", SHORT, [],
          [("x", NEED_ITEM), ("x5", NO_ITEM), ("x 12", "It is a small box of matches.\n")]),
    Turns("examine the lamp: empty, full, burning", SHORT, SHORT_FULL_LAMP[:3],
          [("x1", "It is a rusty old lamp.\n")]),
    Turns("examine the full and the burning lamp", SHORT, SHORT_FULL_LAMP,
          [("x1", "It is a rusty old lamp filled with oil.\n"), ("n", None),
           ("b1", None),
           ("x1", "It is a rusty old lamp, filled with oil and burning brightly.\n"),
           ("r1", NO_WRITING)]),
    Turns("examine the items of the forest and the yard", SHORT,
          ["e", "s", "s"],
          [("x3", "It is an ornate magnetic compass.\n"), ("r3", COMPASS_TEXT),
           ("n", None), ("n", None),
           ("x4", "It is a heavy wooden-handled axe.\n"), ("r4", NO_WRITING),
           ("e", None),
           ("x0", "It is a large ornate urn.\n"), ("r0", urn_label)]),
    Turns("examine and read the herring and the matches", SHORT, ["n", "w"],
          [("x5", "It is the corpse of a red herring.\n"), ("r5", NO_WRITING),
           ("e", None), ("s", None), ("r2", Lines(53)), ("t2", TAKEN), ("r2", Same("r2"))]),
    Turns("long variant: the dynamite", LONG, ["e", "s", "s"],
          [("x3", "It is a stick of dynamite.\n"), ("r3", DYNAMITE_TEXT)]),
    Turns("the full urn: examined with its water, read as when empty", LONG,
          LONG_BEAST,
          [("x0", "It is a large ornate urn filled with pond water.\n"), ("r0", urn_label)]),
    Turns("the treasures and the scroll", LONG, LONG_MAGE_DEAD,
          [("x7", "It is a heavy gold crown.\n"), ("r7", Lines(76, 36)),
           ("r8", Same("r7")),
           ("x9", "It is proof of your birthright.\n"), ("r9", Lines(75, 52)),
           ("n", None), ("e", None), ("n", None), ("n", None), ("e", None), ("p", None),
           ("x6", "It is a gold sceptre covered with jewels.\n"), ("r6", Same("r7"))]),
]

run_turns(cases)
