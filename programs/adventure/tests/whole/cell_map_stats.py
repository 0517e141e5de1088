"""The cell map and the statistics of the complete game program.

The game state lives at fixed tape cells (variables, arrays, the fifth
level of the expression stack) and every label owns a cell; the map that
gamec writes must show exactly that layout. The statistics must give the
figures of the game's structure: those of the game as designed, plus what
the handling of the end of input and the completed light flag add.
"""

from casetest import run_checks
from gameplay import cell_map, statistics
from transcript import Check
from world.tape import ARRAYS, COPY_LIST, LABEL_CELLS, STACK_LEVEL_4, VARIABLES

# Labels above the game's cells, placed there so that no other cell moves:
# each reader's way out at the end of input, the shared farewell they lead
# to, and the two tests that complete the light flag after the inventory.
ADDED_LABELS = {
    651: "input_ended_in_variant_question",
    652: "input_ended_in_command",
    653: "input_ended_in_quit",
    654: "input_ended_in_pager",
    655: "input_ended_in_another_game",
    656: "farewell",
    657: "lamp_not_lighting_room",
    658: "flame_not_lighting_room",
}

# Where the labels of some handlers lie: (first, last cell, source file).
LABEL_PLACES = [
    (323, 334, "help.game"), (335, 344, "backstory.game"),
    (345, 357, "score.game"), (484, 489, "quit.game"),
    (531, 532, "restore.game"), (611, 611, "restore.game"),
    (612, 612, "save.game"), (613, 619, "end_of_turn.game"),
    (621, 621, "score_notice.game"), (622, 650, "end_of_game.game"),
]
NAMED_LABELS = {17: "restart", 122: "next_turn", 620: "no_points_pending"}


def expected_map():
    cells = {cell: ("var", name) for cell, name in VARIABLES.items()}
    cells.update({cell: ("array", name) for cell, name in ARRAYS.items()})
    for offset, source in enumerate(COPY_LIST):
        cells[533 + offset] = ("var", "saved_" + VARIABLES[source])
    cells[STACK_LEVEL_4] = ("stack4", "level4")
    cells.update({cell: ("label", name) for cell, name in ADDED_LABELS.items()})
    return cells


def tape_map():
    check = Check()
    found = cell_map()
    wanted = expected_map()
    for cell in sorted(set(found) | set(wanted) | LABEL_CELLS):
        got = found.get(cell)
        if cell in LABEL_CELLS:
            check.true(f"cell {cell} is a label, got {got}", got and got[0] == "label")
        else:
            check.equal(f"cell {cell}", got, wanted.get(cell))
    labels = {cell for cell, (kind, _) in found.items() if kind == "label"}
    check.equal("labels beyond the designed ones", sorted(labels - LABEL_CELLS),
                sorted(ADDED_LABELS))
    for first, last, source in LABEL_PLACES:
        for cell in range(first, last + 1):
            name = found.get(cell, ("", "?"))[1]
            check.true(f"label {cell} in {source}, got {name}",
                       name.startswith(source + ":"))
    for cell, name in NAMED_LABELS.items():
        check.equal(f"label {cell}", found.get(cell), ("label", name))
    return check.problems


# The figures of the game as designed.
DESIGNED = {
    "groups": 761, "labels": 454, "blocks": 1976, "jumps": 454,
    "jumps_conditional": 391, "jumps_unconditional": 63,
    "jumps_forward": 441, "jumps_backward": 13,
    "print_runs": 633, "print_characters": 26957, "line_ends": 692,
    "numbers": 8, "characters": 5, "input_reads": 9,
}

# What each addition brings, counted by hand (a figure not named is
# unchanged); a group is two blocks and a label one.
ADDITIONS = [
    # Each of the five readers (variant question, command reader, quit
    # question, pager, another-game question) tests its last byte for the
    # end of input with a conditional jump to its own label; the jump is a
    # group of its own, behind the reader's loop.
    ("end of input in five readers", 5,
     {"groups": 1, "labels": 1, "blocks": 3, "jumps": 1, "jumps_conditional": 1,
      "jumps_forward": 1}),
    # The five labels stand together behind the end of the game: the last
    # game jumps over them to the farewell (a group for the jump), and the
    # line end in front of the farewell is a group between the five labels
    # and the farewell's own label; the farewell keeps its group.
    ("jump to the farewell, line end before it", 1,
     {"groups": 2, "labels": 1, "blocks": 5, "jumps": 1, "jumps_unconditional": 1,
      "jumps_forward": 1, "line_ends": 1}),
    # After an inventory the light flag is set for a burning lamp lying in
    # the room and for the wall of flame: two conditional jumps over
    # "light = 1". The group that ended at the label behind the inventory
    # now ends at the first jump; each "light = 1" is a group, and so is
    # the second test between the two labels.
    ("light flag after the inventory", 1,
     {"groups": 3, "labels": 2, "blocks": 8, "jumps": 2, "jumps_conditional": 2,
      "jumps_forward": 2}),
]


def expected_statistics():
    figures = dict(DESIGNED)
    for _, times, changes in ADDITIONS:
        for key, change in changes.items():
            figures[key] += times * change
    return figures


def figures():
    check = Check()
    found = statistics()
    for key, value in expected_statistics().items():
        check.equal(key, found.get(key), value)
    return check.problems


run_checks([
    ("the tape map", tape_map),
    ("the statistics", figures),
])
