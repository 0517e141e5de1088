"""The frame of a game: banner, variant question, the first room in both
variants, the quit question, the end-of-game report with its rank, and the
another-game question (a new game with a reset world, or the farewell)."""

import functools

from casetest import run_checks
from gameplay import play
import worldtexts as wt

ROOM_1_LONG_ITEMS = ("\nYou can see:\n"
                     "  a small wooden box of matches sitting on the table (2)\n\n")
QUIT_AND_LEAVE = ["q", "y", "n"]
QUIT_ENDING = (">" + wt.QUIT_QUESTION + wt.report("quit") + wt.ANOTHER_GAME
               + "\n" + wt.FAREWELL)


def after_question_problems(lines, expected):
    """Compares the whole output after the variant question."""
    actual = wt.after_question(play(lines).stdout)
    return [] if actual == expected else [f"got {actual[:600]!r}\n  expected {expected[:600]!r}"]


def exact(name, lines, expected):
    return name, lambda: after_question_problems(lines, expected)


def long_room_1(answer):
    """The long first display of room 1, then a quit."""
    actual = wt.after_question(play([answer] + QUIT_AND_LEAVE).stdout)
    head, listing_start, tail = actual.partition(ROOM_1_LONG_ITEMS)
    world = wt.World(True)
    problems = wt.display_problems(world, head + listing_start)
    if not listing_start or tail != QUIT_ENDING:
        problems.append(f"bad listing or ending {actual[-400:]!r}")
    return problems


@functools.cache
def banner():
    """The output of a game with no input: the banner, the question and the
    farewell."""
    return play([]).stdout.decode("latin-1")


def banner_problems():
    text = banner()
    problems = wt.banner_problems(text)
    if text.split("\n", 6)[6] != wt.QUESTION + "\n" + wt.FAREWELL:
        problems.append(f"the question does not follow the banner: {text!r}")
    return problems


def empty_command_problems():
    """The reader stops at the carriage return; the line feed is the first
    command line, an empty one."""
    stdout = play(b"Y\r\n" + b"".join(c.encode() + b"\n" for c in QUIT_AND_LEAVE)).stdout
    if b"\n\n>I didn't understand that.\n>Are you sure" in stdout and b"Ramshackle Hut" in stdout:
        return []
    return [f"got {stdout[-500:]!r}"]


def main():
    checks = [("banner and question", banner_problems)]
    for answer in ["N", "n", "no", "", " Y", "x"]:
        checks.append(exact(f"answer {answer!r}: short variant",
                            [answer] + QUIT_AND_LEAVE, wt.ROOM_1_SHORT + QUIT_ENDING))
    for answer in ["Y", "yes", "y", "yellow"]:
        checks.append((f"answer {answer!r}: long variant",
                       lambda answer=answer: long_room_1(answer)))
    checks.append(("Y CR LF: long variant, then an empty command", empty_command_problems))

    checks.append(exact(
        "quit refused, then asked again until Yes",
        ["n", "q", "n", "q", "", "x", " y", "Yes", "n"],
        wt.ROOM_1_SHORT + ">" + wt.QUIT_QUESTION + ">" + wt.QUIT_QUESTION * 4
        + wt.report("quit") + wt.ANOTHER_GAME + "\n" + wt.FAREWELL))

    checks.append(("another game after maybe and y: the world is reset", world_reset_problems))
    checks += [(f"report with score {score}, rank {wt.rank(score)}",
                lambda commands=commands, score=score: score_report_problems(commands, score))
               for commands, score in SCORED_GAMES]
    run_checks(checks)


def world_reset_problems():
    """A new game resets the world: the matches lie in room 1 again."""
    banner_text = banner()[:banner().find(wt.QUESTION)]
    return after_question_problems(
        ["n", "t2", "e", "i", "q", "y", "maybe", "y", "n", "q", "y", "N"],
        wt.ROOM_1_SHORT + ">Taken.\n>\nYou are on a dirt road.\n\n>"
        "\nYou are carrying:\n  some matches (2)\n\n>" + wt.QUIT_QUESTION
        + wt.report("quit") + wt.ANOTHER_GAME * 2 + "\n\n\n"
        + banner_text + wt.QUESTION + wt.ROOM_1_SHORT + QUIT_ENDING)


# Points from the compass (5), the lamp filled (10) and lit (5): the report
# gives the score and its rank at the bounds of the ranks.
SCORED_GAMES = [
    (["e", "s", "s", "t3"], 5),
    (["n", "t1", "s", "e", "s", "s", "n", "s", "f1"], 10),
    (["t2", "n", "t1", "s", "e", "s", "s", "t3", "n", "s", "f1", "n", "b1"], 20),
]


def score_report_problems(commands, score):
    text = wt.after_question(play(["n"] + commands + ["q", "y", "n"]).stdout)
    expected_end = (">" + wt.QUIT_QUESTION + wt.report("quit", score) + wt.ANOTHER_GAME
                    + "\n" + wt.FAREWELL)
    return [] if text.endswith(expected_end) else [f"got {text[-400:]!r}"]


main()
