"""Plays Marrowvale command by command and checks the replies.

The game's output is cut at its prompts (a ">" at the start of a line):
the reply to a command is everything printed from its prompt to the next
one, so it holds the room display that the next turn begins with. A case
plays one game: the variant answer, commands whose replies are not looked
at, then the checked commands with their expected replies:

    Turns("take twice", SHORT, ["t2"],
          [("t2", "You are already holding that.\\n")])

An expected reply is one of:
- the exact text;
- Lines(n, "text", ...): lines of these lengths (or exactly these texts),
  each ended by a line end, for texts whose wording is free;
- Shown(e): e, then the room display, which must equal the reply to a look
  command that the case plays right after it;
- Died(e): e, then the report of a death;
- Same(command): the same reply as the earlier checked command;
- None: not checked (a step between checked commands).
"""

from casetest import run_checks, show_difference
from gameplay import play

SHORT, LONG = "n", "y"

DEATH_HEADING = "\n*** You have died ***\n\n"
POINTS = "[Your score has just gone up by {} points.]\n"
SCORE = "You scored {} points out of a possible 100.\n"
NEED_ITEM = "You need to specify an item.\n"
NO_ITEM = "You can see no such item.\n"
TAKEN = "Taken.\n"
DROPPED = "Dropped.\n"
TOO_MANY = "You are carrying too many items.\n"


class Lines:
    def __init__(self, *lines):
        self.lines = lines

    def __call__(self, text):
        got = text.split("\n")
        if len(got) != len(self.lines) + 1 or got[-1] != "":
            return False
        for want, line in zip(self.lines, got):
            if isinstance(want, int) and len(line) != want:
                return False
            if isinstance(want, str) and line != want:
                return False
        return True

    def __repr__(self):
        return f"lines {self.lines!r}"


class Shown:
    def __init__(self, expected):
        self.expected = expected


class Died:
    def __init__(self, expected):
        self.expected = expected


class Same:
    def __init__(self, command):
        self.command = command


class Turns:
    def __init__(self, name, variant, setup, checks):
        self.name = name
        self.variant = variant
        self.setup = list(setup)
        self.checks = list(checks)


def replies(stdout):
    """The output cut at the prompts: [banner and first room, reply 1, ...]."""
    text = stdout.decode("latin-1")
    pieces, start = [], 0
    for i, ch in enumerate(text):
        if ch == ">" and (i == 0 or text[i - 1] == "\n"):
            pieces.append(text[start:i])
            start = i + 1
    pieces.append(text[start:])
    return pieces


def fits(expected, text):
    return expected(text) if callable(expected) else text == expected


def difference(command, expected, reply):
    wanted = expected if isinstance(expected, str) else repr(expected) + "\n"
    return show_difference(f"reply to {command!r}", wanted.encode("latin-1"),
                           reply.encode("latin-1"))


def turn_problems(case):
    commands = [case.variant] + case.setup
    wanted = []                      # (index of the reply, expectation)
    for command, expected in case.checks:
        commands.append(command)
        wanted.append((len(commands) - 1, expected))
        if isinstance(expected, Shown):
            commands.append("l")
    got = replies(play(commands).stdout)
    got += [""] * (len(commands) + 1 - len(got))
    checked = {}
    problems = []
    for index, expected in wanted:
        command, reply = commands[index], got[index]
        if expected is None:
            pass
        elif isinstance(expected, Shown):
            room = got[index + 1]
            ok = (room.startswith("\n") and reply.endswith(room)
                  and fits(expected.expected, reply[:len(reply) - len(room)]))
            if not ok:
                problems.append(difference(command, expected.expected, reply)
                                + f"\n  (then the room: {room!r})")
        elif isinstance(expected, Died):
            text, heading, _ = reply.partition(DEATH_HEADING)
            if not heading or not fits(expected.expected, text):
                problems.append(difference(command, expected.expected, reply))
        elif isinstance(expected, Same):
            if reply != checked.get(expected.command):
                problems.append(difference(command, checked.get(expected.command, "?"), reply))
        elif not fits(expected, reply):
            problems.append(difference(command, expected, reply))
        checked[command] = reply
    return problems


def run_turns(cases):
    """Plays every case, reports each, and exits with the verdict."""
    run_checks((case.name, lambda case=case: turn_problems(case)) for case in cases)


# Ways through the world; the numbers are the rooms passed.
LAMP = ["t2", "n", "t1"]                               # 1 10: matches and the empty lamp carried
GARDEN_TO_GLADE = ["s", "e", "s", "s", "n", "s"]       # 10 1 2 4 5 8 9
WOODS_A_TO_HEIGHT = ["s", "s", "n", "n"]               # 5 6 4 2 3
GLADE_TO_POND = ["n", "s", "s", "n", "w", "n", "w"]    # 9 5 6 4 2 1 10 11
POND_TO_WOODS_C = ["e", "s", "e", "s", "s", "n", "n"]  # 11 10 1 2 4 5 8 7
POND_TO_BEAST = ["e", "s", "e", "n", "e", "s", "e"]    # 11 10 1 2 3 12 13 14
BEAST_TO_FLAME = ["e", "e", "n", "s", "e", "w", "e", "n", "w"]  # 14 15 16 17 18 19 20 21 22 23
BEAST_TO_SHRINE = ["e", "e", "n", "s", "e", "n", "e"]  # 14 15 16 17 18 19 24 25
FLAME_TO_SHRINE = ["e", "n", "n", "e"]                 # 23 22 19 24 25
SHRINE_TO_MAGE = ["w", "n", "w", "e", "n", "w", "s"]   # 25 24 19 20 21 22 23 26
MAGE_TO_SHRINE = ["n", "e", "n", "n", "e"]             # 26 23 22 19 24 25
SHRINE_TO_GLADE = ["w", "w", "w", "n", "w", "s", "s", "s", "n", "s"]  # 25 24 14 13 12 3 2 4 5 8 9

# Short variant: in the Oil Glade (9) with the matches and the full lamp.
SHORT_FULL_LAMP = LAMP + GARDEN_TO_GLADE + ["f1"]
# Short variant: in Beast Hall (14), the beast still hungry, carrying the
# matches, the burning lamp, the herring and the compass; 20 points.
SHORT_BEAST = (LAMP + ["w", "t5", "e", "s", "e", "s", "s", "t3", "n", "s", "f1", "n", "b1"]
               + WOODS_A_TO_HEIGHT + ["e", "s", "e"])
# Short variant: in Beast Hall (14), the beast still hungry, carrying the
# burning lamp, the compass, the empty urn and the herring; 20 points.
SHORT_URN_BEAST = (LAMP + ["s", "e", "s", "s", "t3", "n", "s", "f1", "t0", "s", "b1", "d2",
                           "w", "n", "w", "n", "w", "t5"] + POND_TO_BEAST)
# Long variant: on Windy Height (3) with the matches, the burning lamp and
# the dynamite; 15 points.
LONG_AT_ROCK_FALL = LAMP + ["s", "e", "s", "s", "t3", "n", "s", "f1", "n", "b1"] + WOODS_A_TO_HEIGHT
# Long variant: in Beast Hall (14), the beast hungry, the rock fall cleared,
# carrying the burning lamp, the herring, the axe and the full urn; 25 points.
LONG_BEAST = (LONG_AT_ROCK_FALL + ["b3", "d2", "s", "w", "n", "w", "t5"] + POND_TO_WOODS_C
              + ["t4", "e", "t0"] + GLADE_TO_POND + ["f0"] + POND_TO_BEAST)
# Long variant: in the Treasure Chamber (26), the mage alive, the flame out,
# carrying the burning lamp, the axe and the ring; 60 points.
LONG_AT_MAGE = LONG_BEAST + ["h5", "e", "t8"] + BEAST_TO_FLAME[1:] + ["h0", "s"]
# The same with the mage dead and the scroll lying there; 84 points.
LONG_MAGE_DEAD = LONG_AT_MAGE + ["k"]
