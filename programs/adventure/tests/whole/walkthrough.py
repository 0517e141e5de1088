"""Winning walkthroughs of Marrowvale, one for each variant.

Each game is cut into stretches so that tests can stop or branch at the
places that matter: OUTSIDE gathers and prepares the things and ends in the
Cave Throat (room 12), CAVE feeds the beast, puts out the flame, kills the
mage and brings the sceptre onto the altar (99 points; the same in
both variants), APPROVAL is the
last point, and HOME carries the four treasures back to the hut.

Four items can be carried, and the way home needs light in the cave (and
the compass on Windy Height in the short variant), so the treasures go home
in two loads.
"""

SHORT_OUTSIDE = [
    "n",                        # the short variant
    "t2", "n", "t1",            # the matches in the hut, the lamp in the garden
    "s", "e", "s", "s", "t3",   # to Woods A: the compass (5)
    "n", "s", "f1", "t0",       # the Oil Glade: fuel for the lamp (10), the urn
    "s", "b1", "d2", "t4",      # Woods C: light the lamp (5), the axe
    "w", "n", "d4",             # the axe waits on the North Track
    "w", "n", "w", "f0", "t5",  # Marsh Yard: fill the urn (5), the herring
    "e", "s", "e", "n", "e",    # over Windy Height to the Cave Throat
    "d0", "d5", "w", "s", "t4", "n", "e",  # fetch the axe
    "d3", "t0", "t5",           # the compass stays at the Cave Throat
]

CAVE = [
    "s", "e", "h5",             # Beast Hall: feed the beast (20)
    "e", "t8",                  # Bone Maze 1: the ring
    "e", "n", "s", "e", "w", "e", "n", "w",  # through the maze to the flame
    "h0",                       # put out the flame (15)
    "s", "k",                   # the Treasure Chamber: kill the mage (24)
    "d4", "t7", "t9",           # the crown and the scroll
    "n", "e", "n", "n", "e",    # to the Shrine Room
    "p",                        # the sceptre appears (15)
    "d1", "t6",                 # the burning lamp lights the shrine from the floor
]

APPROVAL = ["p"]                # all four treasures in hand (1)

SHORT_HOME = [
    "d8", "t1",                 # the ring waits on the altar
    "w", "w", "w", "n",         # to the Cave Throat, which daylight keeps lit
    "d6", "d7", "d9",
    "s", "e", "e", "e", "n", "s", "e", "n", "e", "t8",  # back for the ring
    "w", "w", "w", "n",
    "d1", "t3", "t6", "t7",     # the compass for Windy Height
    "w", "s", "d8", "d6", "d7",  # three treasures wait on the North Track
    "n", "e", "t9", "w", "s",   # and the scroll follows
    "d3", "t8", "t6", "t7",
    "w",                        # into the hut: the win
]

LONG_OUTSIDE = [
    "y",                        # the long variant
    "t2", "n", "t1",
    "s", "e", "s", "s", "t3",   # the dynamite in Woods A
    "n", "s", "f1", "t0",       # fuel (10), the urn
    "s", "b1", "d2", "t4",      # light the lamp (5), the axe
    "w", "n", "n", "b3",        # Windy Height: blow up the rock fall (5)
    "s", "w", "n", "w", "f0", "t5",  # fill the urn (5), the herring
    "e", "s", "e", "n", "e",    # to the Cave Throat
]

LONG_HOME = [
    "d8", "t1",
    "w", "w", "w",              # to the Low Passage, lit in the long variant
    "d6", "d7", "d9",
    "e", "e", "e", "n", "s", "e", "n", "e", "t8",  # back for the ring
    "w", "w", "w",
    "d1", "t6", "t7", "t9",
    "n", "w", "s", "w",         # into the hut: the win
]

SHORT_WIN = SHORT_OUTSIDE + CAVE + APPROVAL + SHORT_HOME
LONG_WIN = LONG_OUTSIDE + CAVE + APPROVAL + LONG_HOME
