"""The help pages and the back-story of Marrowvale: the fixed lines word
for word, the free pages by their shape (line ends, paragraphs, line
lengths, characters), the choice of page by the last digit of the line, and
the pager of chapter III with the end of input while it waits."""

import functools
import re

from casetest import run_checks
from gameplay import play
from transcript import Check, paragraphs, replies, transcript
from verbs.turns import DEATH_HEADING, SHORT, SHORT_BEAST
from world.worldtexts import FAREWELL

BLANK = "\nThis page intentionally left blank.\n"
PAGER = "[more - Press ENTER]"


@functools.cache
def banner_credit():
    """The credit line of the menus: the banner's second line, played once
    the first check needs it."""
    return transcript([]).split("\n")[1]


def menu(title_lines, body):
    return "\nMarrowvale\n" + banner_credit() + "\n" + title_lines + "\n" + body


HELP_MENU_BODY = """
This game is a work in progress.

For additional help, enter one of the following commands:

  ?1 - Further Information
  ?2 - Recognised Verbs
  ?3 - The Parser
  ?4 - Object Manipulation
  ?5 - The Classic Nature of This Game
  ?6 - Contact Information
  ?7 - Credits

If you would like to read the back-story to the game enter '!'.

Have fun!
"""

VERBS_HEAD = """
Supported commands are:

    Movement:
      N/n - North                       E/e - East
      S/s - South                       W/w - West

    Object manipulation:
      B/b - Burn <n> (light)            C/c - Consume (eat/drink)
      D/d - Drop <n>                    F/f - Fill <n>
      H/h - Hurl <n> (throw)            R/r - Read <n>
      T/t - Take <n>                    X/x - Examine <n>

    Miscellaneous:
      I/i - Inventory                    L/l - Look
      K/k - Kill                         P/p - Pray
      Q/q - Quit                         Y/y - Restore saved game
      Z/z - Save current game             $  - Display score ($4 for more)
       !  - Read back-story               ?  - Help

"""

STORY_MENU_BODY = """
To read the back-story behind this game use the following:

  !1 - Read Chapter I
  !2 - Read Chapter II
  !3 - Read Chapter III
  !4 - Read Chapter IIII
  !5 - Read Chapter V
  !6 - Read Chapter VI

Enjoy!
"""


def help_menu():
    return menu("Brainfuck Edition v0.11", HELP_MENU_BODY)


def story_menu():
    return menu("Brainfuck Edition", STORY_MENU_BODY)

# Page: (heading, line ends, longest line allowed, lines of each paragraph).
HELP_SHAPES = {
    "?1": ("Further Information", 20, 75, [4, 3, 5, 2]),
    "?3": ("The Parser", 22, 77, [3, 4, 1, 3, 2, 1]),
    "?4": ("Object Manipulation", 20, 74, [2, 2, 1, 1, 2, 1, 2]),
    "?5": ("The Classic Nature of This Game", 25, 79, [4, 2, 4, 2, 2, 3]),
}

# Chapter: (heading, characters with the line ends, line ends, paragraphs).
CHAPTERS = {
    "!1": ("Chapter I", 1148, 23, [8, 4, 4, 1]),
    "!2": ("Chapter II", 1031, 22, [5, 6, 4, 1]),
    "!4": ("Chapter IIII", 1181, 23, [3, 4, 3, 5, 1]),
    "!5": ("Chapter V", 1154, 25, [3, 3, 3, 5, 2, 1]),
    "!6": ("Chapter VI", 1183, 25, [5, 3, 2, 5, 3]),
}
PAGE_ONE = ("Chapter III", 1100, 23, [5, 7, 5])
PAGE_TWO = (467, 8, [6, 1])


def printable(check, what, text, longest):
    for line in text.split("\n"):
        if len(line) > longest or not re.fullmatch(r"[ -~]*", line):
            check.true(f"{what}: line of {len(line)} characters {line!r}", False)


def shaped(check, what, text, heading, line_ends, longest, lines):
    """A page: an empty line, the heading, an empty line and paragraphs."""
    check.true(f"{what} opens with its heading {heading!r}",
               text.startswith(f"\n{heading}\n\n"))
    check.equal(f"{what}: line ends", text.count("\n"), line_ends)
    check.equal(f"{what}: lines of each paragraph",
                [len(p) for p in paragraphs(text)[1:]], lines)
    check.true(f"{what} ends with a line end", text.endswith("\n"))
    printable(check, what, text, longest)


def help_pages():
    check = Check()
    commands = ["?", "?1", "?2", "?3", "?4", "?5", "?6", "?7"]
    got = dict(zip(commands, replies(["n"] + commands)[1:]))
    check.equal("the help menu", got["?"], help_menu())
    for page, shape in HELP_SHAPES.items():
        shaped(check, page, got[page], *shape)

    verbs = got["?2"]
    check.true("?2 begins with the list of commands", verbs.startswith(VERBS_HEAD))
    closing = verbs[len(VERBS_HEAD):].split("\n")
    check.equal("?2: lengths of the closing paragraph",
                [len(line) for line in closing], [74, 70, 74, 59, 0])

    parser = paragraphs(got["?3"])
    check.equal("?3: the pointer to ?2", parser[3], ["For a list of supported verbs type '?2'."])
    check.equal("?3: the pointer to ?4", parser[6],
                ["For more information on object manipulation, type '?4'"])

    example = paragraphs(got["?4"])[4]
    check.true(f"?4: an item line numbered 4 {example!r}",
               len(example) == 1 and re.fullmatch(r"  [a-z][ -~]* \(4\)", example[0]))

    classic = paragraphs(got["?5"])
    check.true("?5: four listed features",
               all(line.startswith(" * ") for line in classic[3]))
    check.true("?5: short variant ends the paragraph without the extra sentence",
               classic[5][-1].endswith("limited room descriptions."))
    check.equal("?5: the last line", classic[6][-1], "For contact information enter '?6'.")

    contact = got["?6"].split("\n")
    check.equal("?6: its frame", [contact[i] for i in (0, 1, 2, 4, 7, 9)],
                ["", "Contact Information", "", "", "", ""])
    check.true("?6: the addresses", contact[5].startswith("email    : ")
               and contact[6].startswith("Web Site : ")
               and "@" in contact[5] and len(contact) == 10)
    check.true("?6: the author and the invitation", contact[3] and contact[8])
    printable(check, "?6", got["?6"], 79)

    credits = got["?7"].split("\n")
    check.equal("?7: its frame", [credits[i] for i in (0, 1, 2, 3, 8, 9)],
                ["", "Credits", "", "Thanks are due to the following people:", "",
                 "Extra credit goes to:"])
    people = [re.fullmatch(r"  [A-Z][a-z]+ [A-Z][a-z]+ \(([ -~]+)\)", line)
              for line in credits[4:8]]
    check.true(f"?7: four people with web sites {credits[4:8]!r}",
               all(people) and [p.group(1) for p in people].count("No web site") == 1)
    check.true(f"?7: two first names with thanks {credits[10:12]!r}",
               all(re.fullmatch(r"  [A-Z][a-z]+ [ -~]+", line) for line in credits[10:12])
               and credits[12:] == [""])
    printable(check, "?7", got["?7"], 79)
    return check.problems


def help_choice():
    check = Check()
    # The last digit of the line picks the page; no digit gives the menu.
    commands = ["?2", "?12", "? 2", "?x", "_", "?0", "?8", "?9", "?10", "?5"]
    short = dict(zip(commands, replies(["n"] + commands)[1:]))
    for command in ["?12", "? 2"]:
        check.equal(f"{command} is page 2", short[command], short["?2"])
    for command in ["?x", "_"]:
        check.equal(f"{command} is the menu", short[command], help_menu())
    for command in ["?0", "?8", "?9", "?10"]:
        check.equal(f"{command} is the blank page", short[command], BLANK)
    long_page = replies(["y", "?5"])[1]
    sentence = " So I added this extra game mode."
    at = long_page.find(sentence)
    check.true("?5 in the long variant has the extra sentence",
               at > 0 and long_page[at + len(sentence):].startswith("\n\n")
               and long_page[:at] + long_page[at + len(sentence):] == short["?5"])
    return check.problems


def help_met_by_the_wildcat():
    check = Check()
    # Beyond the hungry beast the hazard comes before every verb test.
    reply = replies([SHORT] + SHORT_BEAST + ["e", "?"])[-1]
    check.true(f"? beyond the hungry beast: {reply[:120]!r}", reply.startswith(
        "A wildcat leaps out of the gloom and eats you.\n" + DEATH_HEADING))
    return check.problems


def chapters():
    check = Check()
    commands = ["!", "!1", "!2", "!4", "!5", "!6", "!3"]
    got = dict(zip(commands, replies(["n"] + commands + [""])[1:]))
    check.equal("the chapter menu", got["!"], story_menu())
    for command, (heading, characters, line_ends, lines) in CHAPTERS.items():
        text = got[command]
        shaped(check, command, text, heading, line_ends, 78, lines)
        check.equal(f"{command}: characters", len(text), characters)
    # Chapters I to IIII are one speech: each opens a quotation, and only
    # the last line of IIII closes it; V and VI are told without quotes.
    for command in ["!1", "!2", "!4"]:
        body = got[command].split("\n")[3:]
        check.true(f"{command} opens with a quotation mark", body[0].startswith('"'))
        closing = 2 if command == "!4" else 1
        check.equal(f"{command}: quotation marks", got[command].count('"'), closing)
    check.true("only the last line of IIII closes the speech",
               got["!4"].endswith('."\n'))
    for command in ["!5", "!6"]:
        check.equal(f"{command}: quotation marks", got[command].count('"'), 0)

    one, prompt, two = got["!3"].partition(PAGER)
    heading, characters, line_ends, lines = PAGE_ONE
    check.true("!3 waits at the pager prompt", prompt == PAGER)
    check.true("page one ends with an empty line", one.endswith("\n\n"))
    shaped(check, "!3 page one", one, heading, line_ends, 78, lines)
    check.equal("!3 page one: characters", len(one), characters)
    check.true("!3 page one opens the speech", one.split("\n")[3].startswith('"'))
    characters, line_ends, lines = PAGE_TWO
    check.equal("!3 page two: characters", len(two), characters)
    check.equal("!3 page two: line ends", two.count("\n"), line_ends)
    check.equal("!3 page two: paragraphs", [len(p) for p in paragraphs("\n" + two)], lines)
    printable(check, "!3 page two", two, 78)
    check.equal("!3 has no quotation mark of its own", got["!3"].count('"'), 1)
    return check.problems


def chapter_choice():
    check = Check()
    commands = ["!1", "!2", "!4", "!", "! ", "!chapter", "!x", "!!", "!12", "!31", "! 4",
                "!40", "!0", "!7", "!8", "!9", "l"]
    answers = replies(["n"] + commands)
    got = dict(zip(commands, answers[1:]))
    for command in ["! ", "!chapter", "!x", "!!"]:
        check.equal(f"{command!r} is the menu", got[command], story_menu())
    for command, chapter in [("!12", "!2"), ("!31", "!1"), ("! 4", "!4")]:
        check.equal(f"{command!r} is {chapter}", got[command], got[chapter])
    for command in ["!40", "!0", "!7", "!8", "!9"]:
        check.equal(f"{command} is the blank page", got[command], BLANK)
    # Nothing changed: look shows the first room as the game began.
    first = answers[0]
    check.equal("the room after the back-story", got["l"],
                first[first.index("? ") + 2:])
    return check.problems


def pager():
    check = Check()
    page = replies(["n", "!3", ""])[1]
    after = page[page.index(PAGER) + len(PAGER):]
    # Everything up to the line end is dropped, the rest stays for the next
    # command: after CR the LF is an empty command line.
    for name, wait, next_reply in [
            ("abc and Enter", b"abc\n", "You scored 0 points out of a possible 100.\n"),
            ("a lone CR", b"\r", "You scored 0 points out of a possible 100.\n"),
            ("CR LF", b"\r\n", "I didn't understand that.\n")]:
        got = replies(b"n\n!3\n" + wait + b"$\n")
        check.equal(f"{name} ends the wait: page two", got[1][-len(after):], after)
        check.equal(f"{name}: the next command", got[2], next_reply)

    # The end of input while the pager waits: a line end and the farewell
    # (and exit code 0, as for every game played).
    result = play(b"n\n!3\nabc")
    check.true("end of input at the pager: the farewell",
               result.stdout.decode("latin-1").endswith(PAGER + "\n" + FAREWELL))
    return check.problems


run_checks([
    ("the help menu and pages", help_pages),
    ("the help page chosen by the last digit", help_choice),
    ("no help beyond the hungry beast", help_met_by_the_wildcat),
    ("the chapter menu and chapters", chapters),
    ("the chapter chosen by the last digit", chapter_choice),
    ("the pager of chapter III", pager),
])
