"""Burning and consuming: the lamp, the matches, the wind on Windy Height,
the oil pool, the dynamite of the long variant, the scroll, and every item
that can or cannot be swallowed."""

from turns import (BEAST_TO_FLAME, DROPPED, GARDEN_TO_GLADE, GLADE_TO_POND, LAMP,
                   LONG, LONG_AT_ROCK_FALL, LONG_MAGE_DEAD, NEED_ITEM, NO_ITEM,
                   POINTS, SCORE, SHORT, SHORT_BEAST, SHORT_FULL_LAMP, TAKEN,
                   TOO_MANY, WOODS_A_TO_HEIGHT, Died, Lines, Turns, run_turns)

NOTHING = "You have nothing to ignite that with.\n"
BREEZE = "The strong breeze blows out the match instantly.\n"
MATCH = "You light a match, watch it burn and discard the stub.\n"
NO_FUEL = "The lamp has no fuel to burn.\n"
LIT = "You light the lamp.\n"
ALREADY_LIT = "The lamp is already lit.\n"
WONT = "It will not ignite.\n"
FUSE = "The strong breeze blows out the match before you can light the fuse.\n"
ELSEWHERE = "Try doing that somewhere else.\n"
NO_GOOD = "Burning that would not be a good idea.\n"
POOL = "The flame from the match ignites the pool. Flames consume your body.\n"
BLAST = Lines(72, "", 67, POINTS.format(5)[:-1])
SCROLL = Lines(70, 42)
PLAINLY = "That is plainly not meant to be consumed.\n"
POISON = "Frankly, it's poisonous."

# Long variant: the matches and the dynamite carried, standing in Woods A (5).
LONG_DYNAMITE = ["t2", "e", "s", "s", "t3"]


def poisoned(length):
    """A poisoning: the line of disgust ending in "...", an empty line and
    the frank verdict."""
    return lambda text: (Lines(length, "", POISON)(text)
                         and text.split("\n")[0].endswith("..."))


def cave_mouth(text):
    return text.startswith("\nCave Mouth\n\n")


cases = [
    Turns("burn without a digit, an absent item, nothing to burn with", SHORT, ["n"],
          [("b", NEED_ITEM), ("b 5", NO_ITEM), ("b1", NOTHING), ("b 21", NOTHING),
           ("b0", NO_ITEM)]),
    Turns("a struck match leaves the matches where they were", SHORT, ["t2"],
          [("b 2", MATCH), ("d2", DROPPED), ("b2", MATCH), ("t2", TAKEN)]),
    Turns("the lamp: no fuel, then lit for 5 points, then already lit", SHORT, LAMP,
          [("b1", NO_FUEL)] + [(move, None) for move in GARDEN_TO_GLADE]
          + [("f1", None), ("n", None),
             ("burn 1", LIT + POINTS.format(5)), ("b1", ALREADY_LIT), ("b2", MATCH),
             ("$", SCORE.format(15))]),
    Turns("Windy Height: the wind blows the match out", SHORT,
          SHORT_FULL_LAMP + ["n"] + WOODS_A_TO_HEIGHT,
          [("b1", BREEZE), ("b2", BREEZE), ("x1", "It is a rusty old lamp filled with oil.\n")]),
    Turns("the burning lamp and the compass, herring and matches", SHORT, SHORT_BEAST,
          [("b3", WONT), ("b5", WONT), ("b2", MATCH), ("b1", ALREADY_LIT)]),
    Turns("the wall of flame is the only flame", SHORT,
          SHORT_BEAST + ["h5"] + BEAST_TO_FLAME[:-1] + ["d1", "d2", "w"],
          [("b3", WONT), ("b1", NO_ITEM)]),
    Turns("the Oil Glade: a match at hand ignites the pool", SHORT,
          LAMP + GARDEN_TO_GLADE, [("b1", Died(POOL))]),
    Turns("the Oil Glade: matches lying there ignite the pool, whatever burns", SHORT,
          ["t2", "e", "s", "s", "n", "s", "d2"], [("b0", Died(POOL))]),
    Turns("the Oil Glade: the burning lamp alone ignites nothing", SHORT,
          SHORT_FULL_LAMP + ["n", "b1", "d2", "n", "s"],
          [("b1", NOTHING), ("b0", NOTHING)]),

    Turns("long variant: the dynamite away from the rock fall and the wind", LONG,
          LONG_DYNAMITE,
          [("b3", ELSEWHERE)] + [(move, None) for move in WOODS_A_TO_HEIGHT]
          + [("b3", FUSE), ("b2", BREEZE), ("b 3", FUSE), ("$", SCORE.format(0))]),
    Turns("long variant: the dynamite and the burning lamp at the pool", LONG,
          LAMP + ["s", "e", "s", "s", "t3", "n", "s", "f1", "n", "b1", "d2", "n", "s"],
          [("b3", ELSEWHERE), ("b1", NOTHING)]),
    Turns("long variant: the blast clears the rock fall", LONG, LONG_AT_ROCK_FALL,
          [("b2", WONT), ("e", "The rock fall is impassable.\n"),
           ("b3", BLAST), ("b3", NO_ITEM), ("$", SCORE.format(20)), ("e", cave_mouth)]),
    Turns("long variant: the dynamite at the pool is the pool death only", LONG,
          LONG_DYNAMITE + ["n", "s"], [("b3", Died(POOL))]),
    Turns("no matches: the lamp already lit, the scroll burns, the axe and crown not",
          LONG, LONG_MAGE_DEAD,
          [("b1", ALREADY_LIT), ("b4", NO_GOOD), ("b7", WONT), ("b9", SCROLL),
           ("t9", NO_ITEM), ("b9", NO_ITEM)]),
    Turns("a carried scroll burned frees a hand", LONG, LONG_MAGE_DEAD + ["t9"],
          [("t7", TOO_MANY), ("b9", SCROLL), ("t7", TAKEN)]),

    Turns("consume without a digit, an absent item, a thing not to eat", SHORT, [],
          [("c", NEED_ITEM), ("c5", NO_ITEM), ("c 1", NO_ITEM), ("c 2", PLAINLY)]),
    Turns("consume the empty urn and the empty lamp", SHORT, LAMP + GARDEN_TO_GLADE,
          [("c0", "The urn is empty.\n"), ("c1", "The lamp is empty.\n"), ("c2", PLAINLY)]),
    Turns("the pond water kills", SHORT,
          ["e", "s", "s", "n", "s", "t0"] + GLADE_TO_POND + ["f0"],
          [("c 20", Died(poisoned(49)))]),
    Turns("the crude oil kills", SHORT, SHORT_FULL_LAMP, [("c1", Died(poisoned(39)))]),
    Turns("the burning oil kills", SHORT, SHORT_FULL_LAMP + ["n", "b1"],
          [("c1", Died(Lines(74, 36)))]),
    Turns("the herring kills where it lies", LONG, ["n", "w"],
          [("c5", Died(poisoned(41)))]),
]

run_turns(cases)
