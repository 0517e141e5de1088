"""Walks through every room of Marrowvale in both variants.

One game per variant: every way out of every room of the forest and of
the bone maze (the ways that lead back into the same room among them), the
plateau, the cave, the shrine, the fire passage before and after the
flame, and the treasure chamber with its door. Each
move is followed through the exits table of the world, and every room shown
is checked: the short variant text for text (exits lines included once the
compass is carried), the long variant by its title and paragraph shape.
The short game ends with the mage's death, the long one kills the mage and
quits. Two more games, one per variant, put out the flame and leave the
lamp in the fire passage: the way out of the dark treasure chamber is the
pit.
"""

from casetest import run_checks
import worldtexts as wt

# Steps as worldtexts.walk() takes them. The walks carry the lit lamp
# except where noted.
FOREST_AND_LAMP = [
    ("t2", {}, False), "n", ("t1", {}, False), "s", "e", "s", "s",
]
TO_THE_OIL = ["n", "s", ("f1", {}, False), ("t0", {}, False), "n",
              ("b1", {"lamp": 0}, False), ("d2", {}, False)]
URN_AND_HERRING = ["s", "s", "n", "w", "n", "w", ("f0", {}, False),
                   ("t5", {}, False), "e", "s", "e", "n"]
CAVE_TO_BEAST = ["e", "s", "e",
                 ("h5", {"beast_hungry": False}, True)]


def covering_moves(start, end, rooms, allowed):
    """Moves from start that take every exit of the given rooms at least
    once, staying within the allowed rooms, and then lead to end."""
    def exits(room):
        return [(letter, target) for letter, target in zip(wt.DIRECTIONS, wt.EXITS[room])
                if target in allowed]

    untaken = {(room, letter) for room in rooms for letter, _ in exits(room)}
    moves, room = [], start
    while True:
        # Breadth first to the nearest exit not yet taken (or to the end).
        paths, seen, found = [(room, [])], {room}, None
        while found is None:
            (here, path), paths = paths[0], paths[1:]
            for letter, target in exits(here):
                step = path + [(here, letter)]
                if (untaken and (here, letter) in untaken) or (not untaken and target == end):
                    found = step
                    break
                if target not in seen:
                    seen.add(target)
                    paths.append((target, step))
        for here, letter in found:
            untaken.discard((here, letter))
            room = dict(exits(here))[letter]
        moves += [letter for _, letter in found]
        if room == end and not untaken:
            return moves


# From Beast Hall into the bone maze, along every way of its rooms and of
# the crossroads that lead back into it, and out west to the fire passage.
BONE_MAZE = (["e"] + covering_moves(15, 22, [14, 24] + list(range(15, 23)),
                                     set(range(14, 26)) - {23}) + ["l"])
# Every way through the forest and its clearing, back to Woods A.
FOREST = covering_moves(5, 5, range(5, 10), set(range(4, 10)))
# In room 22 the lamp is put down: room 23 is lit by the flame alone, and
# after the inventory the way back east must not be the pit.
FIRE_PASSAGE = [("d1", {"lamp": 22}, False), "w", "i", "e",
                ("t1", {"lamp": 0}, False), "w",
                ("h0", {"flame": False}, True), "e", "w", "s"]

# The short way from Beast Hall to the fire passage, where the flame is
# put out, the lamp is left behind and the treasure chamber is dark.
TO_DARK_CHAMBER = (["e", "e", "n", "s", "e", "w", "e", "n", "w",
                    ("h0", {"flame": False}, True), ("d1", {"lamp": 23}, False), "s"])

SHORT_TO_BEAST = (FOREST_AND_LAMP + [("t3", {"navigation": True}, True)]
                  + FOREST + TO_THE_OIL + URN_AND_HERRING + CAVE_TO_BEAST)
SHORT_WALK = SHORT_TO_BEAST + BONE_MAZE + FIRE_PASSAGE + ["w", "s"]

LONG_TO_BEAST = (FOREST_AND_LAMP + [("t3", {}, None)] + FOREST + TO_THE_OIL
                 + ["s", "s", "n", "n", ("e", {}, "The rock fall is impassable.\n"),
                    ("b3", {"rockfall": False}, None), "l", "e",
                    # the axe, then the urn and the herring
                    "w", "s", "s", "s", "n", "n", ("t4", {}, False), "w", "n", "w", "n",
                    "w", ("f0", {}, False), ("t5", {}, False), "e", "s", "e", "n"]
                 + CAVE_TO_BEAST)
LONG_WALK = (LONG_TO_BEAST + BONE_MAZE + FIRE_PASSAGE
             + [("s", {}, "The door is impassable.\n"),
                ("k", {"mage_alive": False}, True), "n", "e", "w"])
PIT = "You have fallen into a pit in the dark cave.\n"


def main():
    run_checks([
        # North out of the treasure chamber while the mage lives.
        ("short variant: every room, the mage's death",
         lambda: wt.ended_walk_problems(False, SHORT_WALK, ["n", "n"],
                                        "The evil mage has killed you.\n", "died")),
        ("long variant: every room, the mage killed",
         lambda: wt.ended_walk_problems(True, LONG_WALK, ["q", "y", "n"], wt.QUIT_QUESTION,
                                        "quit")),
        # Without light the way out of the treasure chamber is the pit, before
        # the mage can act; the door refuses first in the long variant.
        ("short variant: the dark treasure chamber",
         lambda: wt.ended_walk_problems(False, SHORT_TO_BEAST + TO_DARK_CHAMBER, ["n", "n"],
                                        PIT, "died")),
        ("long variant: the dark treasure chamber",
         lambda: wt.ended_walk_problems(True, LONG_TO_BEAST + TO_DARK_CHAMBER
                                        + [("s", {}, "The door is impassable.\n")],
                                        ["n", "n"], PIT, "died")),
    ])


main()
