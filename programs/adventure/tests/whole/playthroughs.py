"""Whole games of Marrowvale: a winning game in each variant up to the
hidden extra text, and a game won with 99 points whose egg is refused."""

import re

from casetest import run_checks
from transcript import Check, achievement_list, replies, transcript
from walkthrough import (APPROVAL, CAVE, LONG_HOME, LONG_OUTSIDE, LONG_WIN,
                         SHORT_WIN)
from world.worldtexts import ANOTHER_GAME as QUESTION, FAREWELL, report

EGG = "*"
WIN_TEXT = "You have reclaimed your birthright and your crown.\n"


def notices(text):
    return [int(points) for points in
            re.findall(r"^\[Your score has just gone up by (\d+) points?\.\]$",
                       text, re.M)]


def win_problems(commands, points, achievements, paragraph_lengths, moves):
    check = Check()
    # answers[k] is the reply to commands[k]; the first command answers
    # the variant question. "$4" right after the last point lists the nine achievements of the
    # variant in the order of the list, whatever the order they were earned.
    at = len(commands) - commands[::-1].index(APPROVAL[0])
    played = commands[:at] + ["$4"] + commands[at:] + [EGG]
    answers = replies(played)
    check.equal("the score notices in order", notices("".join(answers)), points)
    check.equal("the reply to the approval prayer", answers[at - 1],
                "The gods are pleased.\n"
                "[Your score has just gone up by 1 point.]\n")
    check.equal("$4 at 100 points", answers[at], achievement_list(100, achievements))

    # The winning move shows no room: the win text comes first, then the
    # report, the question, and the egg's extra text before the farewell.
    ending = answers[-1]
    lead = WIN_TEXT + report("won", 100) + QUESTION
    extra = ("\nCongratulations!\n\nYou have activated the easter egg.\n\n")
    check.true(f"the game ends {lead + extra!r}...",
               ending.startswith(lead + extra))
    check.true("the farewell after an empty line", ending.endswith("\n\n" + FAREWELL))
    text = ending[len(lead + extra):-len("\n" + FAREWELL)]
    lines = text.rstrip("\n").split("\n")
    check.equal("the lengths of the lines of the extra text",
                [len(line) for line in lines], paragraph_lengths)
    check.true(f"the extra text names the moves as {moves}", f" {moves} moves" in text)
    return check.problems


def short_win():
    return win_problems(SHORT_WIN, [5, 10, 5, 5, 20, 15, 24, 15, 1],
                        ["compass", "urn", "fuel", "light", "beast", "flame", "respect",
                         "mage", "approval"],
                        [80, 78, 80, 77, 12], "84")


def long_win():
    return win_problems(LONG_WIN, [10, 5, 5, 5, 20, 15, 24, 15, 1],
                        ["urn", "fuel", "light", "rock fall", "beast", "flame",
                         "respect", "mage", "approval"],
                        [77, 77, 76], "xx")


def won_with_99():
    check = Check()
    # Without the approval prayer the same game is won with 99 points: the
    # egg is no answer then and the question comes again; N ends the run.
    ending = transcript(LONG_OUTSIDE + CAVE + LONG_HOME + [EGG + "abc", "n"])
    check.true("the game is won with 99 points and the egg refused",
               ending.endswith(WIN_TEXT + report("won", 99)
                               + QUESTION + QUESTION + "\n" + FAREWELL))
    return check.problems


run_checks([
    ("short variant won with 100 points and the egg", short_win),
    ("long variant won with 100 points and the egg", long_win),
    ("won with 99 points: the egg is refused", won_with_99),
])
