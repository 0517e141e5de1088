"""Transcripts of whole games of Marrowvale, cut into the replies of its
commands, and a collector of the problems that a check finds.

    replies(["n", "?", "$"])  ->  [text before the first prompt,
                                   reply to "?", reply to "$"]

Every prompt ">" of the command reader follows a line end, so the text is
cut at each ">" that starts a line; the last entry holds everything after
the last prompt (the end of the game and the farewell, if any).
"""

import re

from gameplay import play


def transcript(lines):
    """Plays the lines (a list, or raw bytes) and returns the whole output
    as text."""
    return play(lines).stdout.decode("latin-1")


def replies(lines):
    return re.split(r"(?<=\n)>", transcript(lines))


# The lines of the achievement list of "$4", in the order of the list.
ACHIEVEMENTS = {
    "compass": "  Finding a sure way to navigate. (5 points)\n",
    "urn": "  Filling the urn with pond water. (5 points)\n",
    "fuel": "  Finding a source of fuel for the lamp. (10 points)\n",
    "light": "  Lighting the lamp. (5 points)\n",
    "rock fall": "  Unblocking the cave entrance. (5 points)\n",
    "beast": "  Calming the hungry beast. (20 points)\n",
    "flame": "  Extingushing the wall of flame. (15 points)\n",
    "respect": "  Showing respect to the gods. (15 points)\n",
    "mage": "  Killing the evil mage. (24 points)\n",
    "approval": "  Seeking approval from the gods. (1 point)\n",
}


def achievement_list(score, names):
    """The reply to "$4" with the given score and achievements."""
    return (f"You scored {score} points out of a possible 100.\n\n"
            + "".join(ACHIEVEMENTS[name] for name in names))


def paragraphs(text):
    """The lines of a text between its opening empty line and its end,
    grouped into paragraphs at the empty lines."""
    groups = [[]]
    for line in text[1:].rstrip("\n").split("\n"):
        if line:
            groups[-1].append(line)
        else:
            groups.append([])
    return groups


class Check:
    """Collects the differences found by one check, for casetest's
    run_checks: a check function fills one and returns its problems."""

    def __init__(self):
        self.problems = []

    def equal(self, what, actual, expected):
        if actual != expected:
            self.problems.append(f"  {what}:\n    got      {actual!r}\n"
                                 f"    expected {expected!r}")

    def true(self, what, condition):
        if not condition:
            self.problems.append(f"  {what}")
