"""The tape map of the game program as gamec gave it out: every named cell
of the game state at its number, every label cell up to the mismatch
label of the help test, each at the statement that owns it, and the labels
of the chain of verb tests and of the moves."""

import os
import re

from casetest import run_checks
from gameplay import cell_map
from tape import ARRAYS, COPY_LIST, LABEL_CELLS, STACK_LEVEL_4, VARIABLES

GAME = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "game")


def cells(*spans):
    return {cell for span in spans
            for cell in (range(span[0], span[1] + 1) if isinstance(span, tuple) else [span])}


LABELS_TO_323 = {cell for cell in LABEL_CELLS if cell <= 323}

# Label cells and the statement that owns each: file, construct and a
# pattern of the statement's line.
OWNERS = {
    114: ("marrowvale", "if", r"startup = 1"),
    116: ("marrowvale", "if", r"'Y'"),
    117: ("marrowvale", "if", r"'N'"),
    118: ("marrowvale", "if", r"answer <> 10"),
    119: ("marrowvale", "repeat", r"repeat"),
    121: ("marrowvale", "if", r"variant = 1"),
    123: ("marrowvale", "if", r"status = 0"),
    124: ("room_display", "if", r"lamp = 2"),
    125: ("room_display", "if", r"flame = 1 and room = 23"),
    126: ("room_display", "if", r"if variant = 0 then"),
    151: ("room_display", "if", r"light = 0"),
    152: ("room_display", "if", r"room > 12"),
    190: ("room_display", "else", r"else"),
    207: ("room_display", "if", r"light = 0"),
    208: ("room_display", "if", r"room > 13"),
    301: ("command_reader", "if", r"verb > 90"),
    302: ("command_reader", "if", r"verb <> 10 and verb <> 13"),
    303: ("command_reader", "repeat", r"repeat"),
    304: ("command_reader", "if", r"answer < 10"),
    305: ("hazards", "if", r"room > 14 and beast_hungry = 1"),
    306: ("hazards", "if", r"verb = 'W' and variant = 1"),
    307: ("hazards", "if", r"verb = 'S' and variant = 1"),
    308: ("hazards", "if", r"verb = 'E' and variant = 1"),
    309: ("hazards", "if", r"navigation = 0 and room = 3"),
    310: ("hazards", "if", r"verb = 'E' or verb = 'W'"),
    311: ("hazards", "if", r"if verb = 'E' then"),
    312: ("hazards", "else", r"else"),
    313: ("hazards", "if", r"if verb = 'W' then"),
    314: ("hazards", "else", r"else"),
    315: ("hazards", "if", r"if verb = 'N' then"),
    316: ("hazards", "else", r"else"),
    317: ("hazards", "if", r"if verb = 'S' then"),
    319: ("hazards", "if", r"light = 0 and"),
    320: ("hazards", "if", r"verb = 'E' or verb = 'W'"),
    321: ("hazards", "if", r"room = 26 and mage_alive = 1"),
    322: ("hazards", "if", r"if verb = 'N' then"),
    323: ("help", "if", r"verb = (63|'\?')"),
}

# The chain of verb tests: each verb's mismatch label, in chain order.
VERB_TESTS = [("?", 323), ("!", 335), ("$", 345), ("B", 358), ("C", 398), ("H", 416),
              ("D", 432), ("E", 440), ("F", 443), ("I", 455), ("K", 456), ("L", 467),
              ("N", 468), ("P", 471), ("Q", 484), ("R", 490), ("S", 501), ("T", 504),
              ("W", 511), ("X", 514), ("Y", 531), ("Z", 612)]
# The move handlers: (verb, exit cell's name, label of the else, label behind).
MOVES = [("E", "exit_east", 441, 442), ("N", "exit_north", 469, 470),
         ("S", "exit_south", 502, 503), ("W", "exit_west", 512, 513)]

# The label cells of each room's section of the room display, short and
# long; the first is the section's end label, at its room test.
SHORT_SECTIONS = {1: (127, 128), 2: (129, 130), 3: (131, 132), 4: (133, 134),
                  5: (135, 136), 6: (137, 138), 7: (139, 140), 8: (141, 142),
                  9: (143, 144), 10: (145, 146), 11: (147, 148), 12: (149, 150),
                  13: (153, 154), 14: (155, 158), 15: (159, 160), 16: (161, 162),
                  17: (163, 164), 18: (165, 166), 19: (167, 168), 20: (169, 170),
                  21: (171, 172), 22: (173, 174), 23: (175, 181), 24: (182, 183),
                  25: (184, 185), 26: (186, 188), 28: (189, 189)}
LONG_SECTIONS = {1: (191, 191), 2: (192, 192), 3: (193, 197), 4: (198, 198),
                 5: (199, 199), 6: (200, 200), 7: (201, 201), 8: (202, 202),
                 9: (203, 203), 10: (204, 204), 11: (205, 205), 12: (206, 206),
                 13: (209, 209), 14: (210, 212), 15: (213, 213), 16: (214, 214),
                 17: (215, 215), 18: (216, 216), 19: (217, 217), 20: (218, 218),
                 21: (219, 219), 22: (220, 222), 23: (223, 229), 24: (230, 230),
                 25: (231, 231), 26: (232, 233), 28: (234, 234)}

_sources = {}


def owner(name):
    """(file, line number, construct, text of the line) of an anonymous label."""
    found = re.fullmatch(r"(\w+)\.game:(\d+):(\w+)", name)
    if not found:
        return None
    file, number, construct = found.group(1), int(found.group(2)), found.group(3)
    if file not in _sources:
        with open(os.path.join(GAME, file + ".game")) as f:
            _sources[file] = f.read().split("\n")
    return file, number, construct, _sources[file][number - 1]


def named_problems(tape):
    problems = []
    expected = {cell: ("var", name) for cell, name in VARIABLES.items()}
    expected.update({cell: ("array", name) for cell, name in ARRAYS.items()})
    expected.update({533 + i: ("var", "saved_" + VARIABLES[cell]) for i, cell in enumerate(COPY_LIST)})
    expected.update({17: ("label", "restart"), 122: ("label", "next_turn"),
                     STACK_LEVEL_4: ("stack4", "level4")})
    for cell, holder in sorted(expected.items()):
        if tape.get(cell) != holder:
            problems.append(f"cell {cell}: {tape.get(cell)}, expected {holder}")
    for cell in range(0, 14):
        if cell in tape:
            problems.append(f"cell {cell} of the frame is given out: {tape[cell]}")
    for cell in range(69, 91):
        if cell in tape:
            problems.append(f"cell {cell} of the walk area is given out: {tape[cell]}")
    return problems


def label_problems(tape):
    problems = []
    labels = {cell for cell, (kind, _) in tape.items() if kind == "label" and cell <= 323}
    if labels != LABELS_TO_323:
        problems.append(f"labels not expected: {sorted(labels - LABELS_TO_323)}, "
                        f"missing: {sorted(LABELS_TO_323 - labels)}")
    for cell, (file, construct, pattern) in OWNERS.items():
        place = owner(tape.get(cell, ("", ""))[1])
        if not place or place[0] != file or place[2] != construct \
                or not re.search(pattern, place[3]):
            problems.append(f"cell {cell}: {tape.get(cell)} {place and place[3]!r}, "
                            f"expected the {construct} of {pattern!r} in {file}")
    listing = LABELS_TO_323 & cells((236, 299))
    for cell in sorted(listing):
        place = owner(tape.get(cell, ("", ""))[1])
        if not place or place[0] != "item_listing":
            problems.append(f"cell {cell}: {tape.get(cell)}, expected a label of the listing")
    return problems


def chain_problems(tape):
    problems, last = [], ("", 0)
    for verb, cell in VERB_TESTS:
        place = owner(tape.get(cell, ("", ""))[1])
        test = rf"^if verb = ({ord(verb)}|'{re.escape(verb)}') then$"
        if not place or place[2] != "if" or not re.match(test, place[3]):
            problems.append(f"cell {cell}: {tape.get(cell)} {place and place[3]!r}, "
                            f"expected the test of {verb}")
    for verb, exit_cell, otherwise, behind in MOVES:
        places = [owner(tape.get(cell, ("", ""))[1]) for cell in (otherwise, behind)]
        if not all(places) or places[0][2:] != ("if", f"  if {exit_cell} = 0 then") \
                or places[1][2:] != ("else", "  else") or places[1][0] != "verbs":
            problems.append(f"move {verb}: cells {otherwise}, {behind} are {places}")
    return problems


def section_problems(tape):
    """Each section starts at its room test and owns its label cells; the
    short sections come before the long ones, both in room order."""
    problems, last_line = [], 0
    for form, sections in (("short", SHORT_SECTIONS), ("long", LONG_SECTIONS)):
        for room, (first, last) in sections.items():
            places = [owner(tape.get(cell, ("", ""))[1]) for cell in range(first, last + 1)]
            if not all(place and place[0] == "room_display" for place in places):
                problems.append(f"{form} room {room}: cells {first}-{last} are "
                                f"{[tape.get(c) for c in range(first, last + 1)]}")
                continue
            lines = [place[1] for place in places]
            if not re.search(rf"if room = {room} then", places[0][3]) or places[0][2] != "if":
                problems.append(f"{form} room {room}: cell {first} is at {places[0][3]!r}")
            if min(lines) < last_line or lines != sorted(lines):
                problems.append(f"{form} room {room}: its labels stand out of order")
            last_line = max(lines)
    return problems


def main():
    tape = cell_map()
    run_checks([
        ("named cells of the game state", lambda: named_problems(tape)),
        ("label cells up to 323 and their statements", lambda: label_problems(tape)),
        ("label cells of the room display's sections", lambda: section_problems(tape)),
        ("mismatch labels of the 22 verb tests and the move labels",
         lambda: chain_problems(tape)),
    ])


main()
