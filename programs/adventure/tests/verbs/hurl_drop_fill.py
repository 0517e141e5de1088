"""Hurling, dropping and filling: the special throws at the flame, the beast
and the pool, the throws handed to the drop handler, the wildcat, and the
lamp and the urn filled at their places."""

from turns import (BEAST_TO_FLAME, DROPPED, GARDEN_TO_GLADE, GLADE_TO_POND, LAMP,
                   LONG, LONG_BEAST, NEED_ITEM, NO_ITEM, POINTS, SCORE, SHORT,
                   SHORT_BEAST, SHORT_FULL_LAMP, SHORT_URN_BEAST, TAKEN,
                   WOODS_A_TO_HEIGHT, Died, Lines, Shown, Turns, run_turns)

HURLED = "Hurled.\n"
HERE = "It is already here.\n"
EXTINGUISHED = "The urn breaks and the water extinguishes the wall of flame.\n"
FRAGMENTS = "The urn breaks into fragments.\n"
SPILLS = "The urn breaks and water spills in all directions.\n"
HERRING = "You hurl the herring into the darkness. You hear a crunching sound.\n"
AXE = "You are unable to judge the creature's position in the darkness.\n"
STIR = "You hear the creature stir but the beast remains hidden.\n"
POOL = "The flame from the lamp ignites the pool. Flames consume your body.\n"
BURNING_LAMP = "It is a rusty old lamp, filled with oil and burning brightly.\n"
LAMP_FILLED = "You fill the lamp.\n"
LAMP_FULL = "The lamp is already full.\n"
URN_FILLED = "You fill the urn.\n"
URN_FULL = "The urn is already full.\n"
ANOTHER = "Maybe you should try another object.\n"
HARDLY = "That hardly seems possible.\n"
FLAME_LINE = "A wall of flame blocks your path to the south."

# Short variant: in the Marsh Yard (11) with the matches, the empty lamp
# and the empty urn.
SHORT_AT_POND = LAMP + GARDEN_TO_GLADE + ["t0"] + GLADE_TO_POND
# Long variant: in the Fire Passage (23) with the flame burning, carrying
# the burning lamp, the axe, the full urn and the ring; 45 points.
LONG_AT_FLAME = LONG_BEAST + ["h5", "e", "t8"] + BEAST_TO_FLAME[1:]


def wildcat(text):
    return text.startswith(DROPPED) and Lines(51, "", 75, 30)(text[len(DROPPED):])


def lists(item):
    return lambda text: f"({item})\n" in text


def no_exits_line(text):
    return "exit" not in text.lower()


cases = [
    Turns("a throw that lands where it lies", SHORT, ["t2"],
          [("h 2", HURLED), ("h 2", HURLED), ("d 2", HERE), ("t2", TAKEN)]),
    Turns("a throw without a digit or of an absent item, then a drop", SHORT, ["t2"],
          [("h", NEED_ITEM), ("d 2", DROPPED), ("t2", TAKEN), ("h 7", NO_ITEM),
           ("d2", DROPPED), ("l", lists(2))]),
    Turns("short variant: the compass hurled hides the way", SHORT, ["e", "s", "s", "t3"],
          [("h3", HURLED), ("l", no_exits_line), ("t3", Shown(TAKEN))]),
    Turns("long variant: the dynamite hurled leaves the way known", LONG,
          ["e", "s", "s", "t3"] + WOODS_A_TO_HEIGHT,
          [("h3", HURLED), ("t3", TAKEN), ("d3", DROPPED),
           ("s", lambda text: text.startswith("\nDirt Path North\n\n"))]),
    Turns("the full urn puts out the wall of flame", LONG, LONG_AT_FLAME,
          [("h0", Shown(EXTINGUISHED + POINTS.format(15))), ("h0", NO_ITEM),
           ("s", None), ("t7", TAKEN), ("$", SCORE.format(60))]),
    Turns("the empty urn breaks at the flame, which burns on", SHORT,
          SHORT_URN_BEAST + ["h5"] + BEAST_TO_FLAME,
          [("h 0", FRAGMENTS), ("l", lambda text: FLAME_LINE in text), ("x0", NO_ITEM)]),
    Turns("the full urn breaks anywhere else", LONG, LONG_BEAST,
          [("h0", SPILLS), ("x0", NO_ITEM), ("h0", NO_ITEM)]),
    Turns("the urn breaks where it lies", SHORT, ["e", "s", "s", "n", "s"],
          [("h0", FRAGMENTS), ("t0", NO_ITEM)]),
    Turns("Beast Hall: the herring thrown feeds the beast", SHORT, SHORT_BEAST,
          [("h5", Shown(HERRING + POINTS.format(20))), ("h5", NO_ITEM),
           ("$", SCORE.format(40))]),
    Turns("Beast Hall: the herring dropped brings the wildcat", SHORT, SHORT_BEAST,
          [("d5", Died(wildcat))]),
    Turns("Beast Hall: the axe and the lamp thrown at the beast, fed or not", LONG,
          LONG_BEAST,
          [("h4", AXE), ("h4", AXE), ("t4", TAKEN), ("h1", STIR), ("x1", BURNING_LAMP),
           ("t1", TAKEN), ("h5", None), ("h4", AXE), ("h1", STIR), ("l", lists(4))]),
    Turns("the Oil Glade: the burning lamp thrown ignites the pool", SHORT,
          SHORT_FULL_LAMP + ["n", "b1", "n", "s"], [("h1", Died(POOL))]),
    Turns("the Oil Glade: the unlit lamp is only hurled", SHORT, SHORT_FULL_LAMP,
          [("h1", HURLED), ("d1", HERE), ("t1", TAKEN)]),

    Turns("drop without a digit, an absent item, an item lying here", SHORT, [],
          [("d", NEED_ITEM), ("d5", NO_ITEM), ("d2", HERE), ("t2", TAKEN),
           ("drop 2", DROPPED), ("l", lists(2)), ("t2", TAKEN)]),

    Turns("fill without a digit, absent, elsewhere", SHORT, LAMP,
          [("f", NEED_ITEM), ("f0", NO_ITEM), ("f1", HARDLY), ("f2", HARDLY)]),
    Turns("the Oil Glade fills the lamp once", SHORT, LAMP + GARDEN_TO_GLADE,
          [("f0", ANOTHER), ("f2", HARDLY), ("f1", LAMP_FILLED + POINTS.format(10)),
           ("f 1", LAMP_FULL), ("$", SCORE.format(10))]),
    Turns("the burning lamp cannot be filled", SHORT, SHORT_FULL_LAMP + ["n", "b1", "n", "s"],
          [("f1", HARDLY)]),
    Turns("the Marsh Yard fills the urn", SHORT, SHORT_AT_POND,
          [("f1", ANOTHER), ("f5", HARDLY), ("f0", URN_FILLED + POINTS.format(5)),
           ("f0", URN_FULL), ("x0", "It is a large ornate urn filled with pond water.\n"),
           ("$", SCORE.format(5))]),
]

run_turns(cases)
