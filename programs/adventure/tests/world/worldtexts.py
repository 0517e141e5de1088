"""The game's fixed texts and the shapes of its free ones, for the world tests.

Short-variant rooms are checked text for text; long-variant paragraphs are
free wording, so they are checked by their shape: line count, character
count, line length, plain ASCII, and the sentences that must stand in them.
"""

import re

from gameplay import play

BANNER_HEAD = "Marrowvale\n"
BANNER_TAIL = ("Brainfuck Edition v0.11\n"
               "\n"
               "To read the back-story enter '!'.\n"
               "For a list of commands enter '?'.\n")
QUESTION = "\nEnable long room descriptions (Y/N) ? "
QUIT_QUESTION = "Are you sure (Y/N) ? "
ANOTHER_GAME = "Another game (Y/N) ? "
FAREWELL = "Thanks for playing.\n\n"
PROMPT = ">"
# The first display of a short-variant game.
ROOM_1_SHORT = ("\nYou are in a small hut by a dirt road.\n"
                "\nYou can see:\n  some matches (2)\n\n")

# East, north, south and west exits of rooms 1 to 26 (0: no way). Room 3
# east and room 23 south depend on the world state (see exits()).
EXITS = {
    1: (2, 10, 0, 0), 2: (0, 3, 4, 1), 3: (12, 0, 2, 0), 4: (0, 2, 5, 0),
    5: (6, 8, 6, 8), 6: (8, 5, 4, 5), 7: (9, 8, 8, 4), 8: (5, 7, 9, 6),
    9: (6, 5, 7, 8), 10: (0, 0, 1, 11), 11: (10, 0, 0, 0), 12: (0, 0, 13, 3),
    13: (14, 12, 0, 0), 14: (15, 0, 15, 13), 15: (16, 15, 15, 15),
    16: (15, 17, 15, 16), 17: (17, 16, 18, 15), 18: (19, 15, 16, 17),
    19: (19, 24, 18, 20), 20: (21, 20, 17, 15), 21: (20, 22, 19, 20),
    22: (21, 19, 19, 23), 23: (22, 0, 26, 0), 24: (25, 19, 19, 14),
    25: (0, 0, 0, 24), 26: (0, 23, 0, 0),
}
DIRECTIONS = "ensw"

SHORT_LINES = {
    1: "You are in a small hut by a dirt road.",
    2: "You are on a dirt road.",
    3: "You are on a high plateau. The thin air makes your head spin.\n"
       "You can see a forbidding cave carved into the rock.",
    4: "You are on a dirt road near a small forest.",
    5: "You are in a small forest.", 6: "You are in a small forest.",
    7: "You are in a small forest.", 8: "You are in a small forest.",
    9: "You are in a forest clearing by a shiny dark pool.",
    10: "You are in an unkempt yard near an old shack.",
    11: "You are in an unkempt yard overlooking a stagnant pond.",
    12: "You are in a dim passage carved into the rock.",
    13: "You are in a dim passage leading into a dark cavern.",
    14: "You are in a dark cavern. In the distance you hear a ",
    15: "You are in a maze full of twisty turny passages.",
    16: "You are in a maze full of twisty, turny passages.",
    17: "You are in a maze of twisty turny passages.",
    18: "You are in a maze of twisty, turny passages.",
    19: "You are in a maze full of turny twisty passages.",
    20: "You are in a maze full of turny, twisty passages.",
    21: "You are in a maze of turny twisty passages.",
    22: "You are in a maze of turny, twisty passages.",
    23: "You are in a small passage leading to a dark cave.",
    24: "You are on a dirt road carved into the rock.",
    25: "You are by an ornate altar covered with jewels.",
    26: "You are in a cave of gold.",
}
DARK_SHORT = "You are in a dark and forbidding cave. You become disoriented.\n"
DARK_LONG = ("Darkness\n\n"
             "The eerie darkness of the underground caves disorientates you.\n")
FLAME_LINE = "A wall of flame blocks your path to the south."
MAGE_LINE = "The evil mage is here."

LONG_TITLES = {
    1: "Ramshackle Hut", 2: "Dirt Path North", 3: "High Plateau",
    4: "Dirt Path South", 5: "Forest", 6: "Forest", 7: "Forest", 8: "Forest",
    9: "Forest Clearing", 10: "Dirt Patch", 11: "Stagnant Pond",
    12: "Cave Mouth", 13: "Low Passage", 14: "Large Cavern",
    24: "Junction", 25: "Church Altar", 26: "Mage's Sanctum",
    **{k: "Catacombs" for k in range(15, 23)},
}

# Paragraph lines and characters of each long room, in the world state of
# a fresh game; the state-dependent rooms are handled in long_shape().
LONG_SHAPES = {
    1: (6, 381), 2: (5, 330), 4: (4, 262), 5: (2, 145), 6: (2, 145),
    7: (2, 145), 8: (2, 145), 9: (3, 217), 10: (4, 236), 11: (4, 234),
    12: (2, 145), 13: (3, 194), 15: (2, 129), 16: (2, 130), 17: (2, 124),
    18: (2, 125), 19: (2, 129), 20: (2, 130), 21: (2, 124), 24: (3, 186),
    25: (3, 179), 26: (4, 284),
}

# The maze rooms tell themselves apart by these word pairs in both forms.
MAZE_WORDS = {15: "twisty turny", 16: "twisty, turny", 17: "twisty turny",
              18: "twisty, turny", 19: "turny twisty", 20: "turny, twisty",
              21: "turny twisty", 22: "turny, twisty"}

LISTING = re.compile(r"\n(You can see:\n(  [ -~]+ \(\d\)\n)+\n)?\Z")
INVENTORY = re.compile(r"\nYou are carrying:\n(  nothing\.\n|(  [ -~]+ \(\d\)\n)+)\n\Z")

RANKS = [(5, "Amateur"), (10, "Novice"), (20, "Adventurer"),
         (40, "Experienced Adventurer"), (50, "Seasoned Adventurer"),
         (60, "Junior Master"), (80, "Master, Second Class"),
         (100, "Master, First Class"), (101, "Grandmaster Adventurer")]


class World:
    """The world state that the room texts and exits depend on."""

    def __init__(self, long_variant):
        self.long = long_variant
        self.room = 1
        self.navigation = long_variant
        self.rockfall = True
        self.flame = True
        self.beast_hungry = True
        self.mage_alive = True
        self.lamp = None  # where the lit lamp is: 0 carried, a room, None unlit

    def exits(self):
        east, north, south, west = EXITS[self.room]
        if self.room == 3 and self.long and self.rockfall:
            east = 0
        if self.room == 23 and self.flame:
            south = 0
        return dict(zip(DIRECTIONS, (east, north, south, west)))


def exits_line(world):
    ways = [name for name, letter in (("north", "n"), ("south", "s"),
                                      ("east", "e"), ("west", "w"))
            if world.exits()[letter]]
    if len(ways) == 1:
        return f"An exit leads {ways[0]}."
    if len(ways) == 2:
        return f"Exits lead {ways[0]} and {ways[1]}."
    return "There are exits " + ", ".join(ways[:-1]) + f" and {ways[-1]}."


def short_room(world):
    """The exact short-variant display of the current room, up to the listing."""
    room = world.room
    text = SHORT_LINES[room]
    if room == 14:
        text += "hungry growl." if world.beast_hungry else "satisfied purr."
    text += "\n"
    if room == 23 and world.flame:
        text += "\n" + FLAME_LINE + "\n"
    if world.navigation:
        text += "\n" + exits_line(world) + "\n"
    if room == 26 and world.mage_alive:
        text += "\n" + MAGE_LINE + "\n"
    return "\n" + text


def long_shape(world):
    """(title, lines, characters) of the long paragraph of the current room."""
    room = world.room
    if room == 3:
        return ("High Plateau",) + ((6, 391) if world.rockfall else (5, 328))
    if room == 14:
        return ("Large Cavern", 5, 370 if world.beast_hungry else 372)
    if room == 22:
        return ("Catacombs",) + ((3, 187) if world.flame else (2, 126))
    if room == 23:
        if world.flame:
            return ("Wall Of Flame", 3, 192)
        return ("East-South Passage", 2, 130)
    return (LONG_TITLES[room],) + LONG_SHAPES[room]


def long_paragraph_problems(world, paragraph):
    """What is wrong with a long paragraph (a list of lines) of the current room."""
    title, lines, characters = long_shape(world)
    problems = []
    if len(paragraph) != lines:
        problems.append(f"room {world.room}: {len(paragraph)} lines, expected {lines}")
    if sum(map(len, paragraph)) != characters:
        problems.append(f"room {world.room}: {sum(map(len, paragraph))} characters, "
                        f"expected {characters}")
    for line in paragraph:
        if len(line) > 78 or not re.fullmatch(r"[ -~]+", line) or '"' in line:
            problems.append(f"room {world.room}: bad line {line!r}")
    text = " ".join(paragraph)
    room = world.room
    if room == 14:
        sound = "hungry growl." if world.beast_hungry else "satisfied purr."
        if sound not in text:
            problems.append(f"room 14 lacks {sound!r}")
    if room in MAZE_WORDS and MAZE_WORDS[room] not in text:
        problems.append(f"room {room} lacks {MAZE_WORDS[room]!r}")
    if room == 3 and not world.rockfall and not paragraph[4].endswith(" "):
        problems.append("room 3: the fifth line should end with a blank")
    if room == 22 and not world.flame and not paragraph[1].endswith(" "):
        problems.append("room 22: the second line should end with a blank")
    return problems


def display_problems(world, segment, dark=False):
    """Checks one room display (from its opening line end to the end of the
    listing) of the current room; returns the list of problems."""
    if dark:
        head = "\n" + (DARK_LONG if world.long else DARK_SHORT)
        if not segment.startswith(head):
            return [f"room {world.room}: expected the dark room, got {segment[:200]!r}"]
        rest = segment[len(head):]
        return [] if rest == "\n" else [f"dark room lists {rest!r}"]
    if not world.long:
        head = short_room(world)
        if not segment.startswith(head):
            return [f"room {world.room}: expected {head!r}, got {segment[:300]!r}"]
        rest = segment[len(head):]
    else:
        title = long_shape(world)[0]
        if not segment.startswith(f"\n{title}\n\n"):
            return [f"room {world.room}: expected title {title!r}, got {segment[:100]!r}"]
        lines = segment[len(title) + 3:].split("\n")
        end = lines.index("")
        problems = long_paragraph_problems(world, lines[:end])
        rest = "\n".join(lines[end:])
        if world.room == 26 and world.mage_alive:
            if not rest.startswith("\n" + MAGE_LINE + "\n"):
                return problems + [f"room 26 lacks the mage: {rest!r}"]
            rest = rest[len(MAGE_LINE) + 2:]
        if problems:
            return problems
    if not LISTING.match(rest):
        return [f"room {world.room}: bad listing {rest!r}"]
    return []


def rank(score):
    return next(name for bound, name in RANKS if score < bound)


def report(ending, score=0):
    """The end-of-game report up to the another-game question."""
    return (f"\n*** You have {ending} ***\n\n"
            f"You scored {score} points out of a possible 100.\n"
            f"You have earned the rank of {rank(score)}.\n\n")


REPORT = re.compile(r"\n\*\*\* You have (quit|died|won) \*\*\*\n\n"
                    r"You scored (\d+) points out of a possible 100\.\n"
                    r"You have earned the rank of ([A-Za-z, ]+)\.\n\n")


def report_problems(text, ending):
    """Checks a report of any score at the start of text; returns problems."""
    found = REPORT.match(text)
    if not found:
        return [f"no report at {text[:200]!r}"]
    if found.group(1) != ending:
        return [f"heading says {found.group(1)}, expected {ending}"]
    if found.group(3) != rank(int(found.group(2))):
        return [f"score {found.group(2)} has rank {found.group(3)!r}"]
    return []


def ending_problems(text, reply, ending):
    """Checks the end of a game: the reply that ended it, the report, and
    the another-game question answered with N (the farewell)."""
    if not text.startswith(reply):
        return [f"expected {reply!r}, got {text[:200]!r}"]
    problems = report_problems(text[len(reply):], ending)
    if not text.endswith(ANOTHER_GAME + "\n" + FAREWELL):
        problems.append(f"bad end {text[-80:]!r}")
    return problems


CREDIT = re.compile(r"[ -~]{25}")


def banner_problems(text):
    """Checks the banner at the start of text: the fixed lines and the shape
    of the credit line (25 characters with the years)."""
    lines = text.split("\n")
    if "\n".join(lines[:1] + lines[2:6]) + "\n" != BANNER_HEAD + BANNER_TAIL:
        return [f"bad banner {text[:300]!r}"]
    credit = lines[1]
    if not CREDIT.fullmatch(credit) or '"' in credit or not re.search(r"\d{4}", credit):
        return [f"bad credit line {credit!r}"]
    return []


def after_question(stdout):
    """The output after the first variant question."""
    text = stdout.decode("latin-1")
    return text[text.find(QUESTION) + len(QUESTION):]


def turns(stdout):
    """The output split at the prompts: [before the first prompt, after the
    first command, after the second, ...]."""
    return stdout.decode("latin-1").split(PROMPT)


def script_problems(answer, script, first=None):
    """Plays one game: the variant answer, then each (command, expected
    reply) of the script, then a quit. A reply runs up to the next prompt;
    expected is its exact text, a test of it, or None. first, if given, is
    the end of the output before the first prompt."""
    result = play([answer] + [command for command, _ in script] + ["q", "y", "n"])
    replies = turns(result.stdout)
    problems = []
    if first is not None and not replies[0].endswith(first):
        problems.append(f"bad first display {replies[0][-300:]!r}")
    for (command, expected), reply in zip(script, replies[1:]):
        if expected is None or (expected(reply) if callable(expected) else reply == expected):
            continue
        problems.append(f"{command!r}: got {reply[:400]!r}, expected {expected!r}")
    if len(replies) != len(script) + 2:
        problems.append(f"{len(replies) - 1} prompts, expected {len(script) + 1}")
    return problems


# Walks. A step is a move letter, "l" (look), "i" (inventory), or a tuple
# (command, changes, shows): the command sets the given World attributes,
# and shows is True when the room is shown again after its reply, False
# when it is not, None when that is not checked, or the exact reply (for a
# move: a refusal, the player stays).
def lit(world):
    if world.lamp == 0 or world.lamp == world.room:
        return True
    return world.room == 23 and world.flame


def dark(world):
    return world.room > (13 if world.long else 12) and not lit(world)


def step_problems(world, command, shows, segment):
    """Follows one step in the world and checks its output."""
    if command in DIRECTIONS and not isinstance(shows, str):
        target = world.exits()[command]
        if target == 0:
            if segment != "You can't go that way.\n":
                return [f"move refused with {segment!r}"]
            return []
        world.room = target
    if command == "i":
        return [] if INVENTORY.match(segment) else [f"bad inventory {segment!r}"]
    if isinstance(shows, str):
        return [] if segment == shows else [f"{segment!r}, expected {shows!r}"]
    if shows:
        display = 0 if segment.startswith("\n") else segment.find("\n\n") + 1
        return display_problems(world, segment[display:], dark(world))
    if shows is False and "\n\n" in segment:
        return [f"unexpected display {segment[:200]!r}"]
    return []


def walk(long_variant, steps, ending_commands):
    """Plays the variant answer, the steps and the ending commands; checks
    every step and returns (the output after the steps, problems)."""
    steps = [(step, {}, True) if isinstance(step, str) else step for step in steps]
    result = play(["y" if long_variant else "n"] + [step[0] for step in steps]
                  + ending_commands)
    segments = turns(result.stdout)
    world = World(long_variant)
    first = segments[0]
    problems = display_problems(world, first[first.find(QUESTION) + len(QUESTION):])
    for (command, changes, shows), segment in zip(steps, segments[1:]):
        where = f"after {command!r} in room {world.room}: "
        for name, value in changes.items():
            setattr(world, name, value)
        problems += [where + p for p in step_problems(world, command, shows, segment)]
    if len(segments) <= len(steps) + 1:
        problems.append(f"the game ended early: {segments[-1][-300:]!r}")
    return "".join(segments[len(steps) + 1:]), problems


def ended_walk_problems(long_variant, steps, ending_commands, reply, ending):
    """Plays a walk as walk() does, then the commands that end its game: the
    problems of the walk and of the end (see ending_problems())."""
    rest, problems = walk(long_variant, steps, ending_commands)
    return problems + ending_problems(rest, reply, ending)
