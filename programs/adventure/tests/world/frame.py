"""The frame of a game: banner, variant question, the first room in both
variants, the quit question, the end-of-game report with its rank, and the
another-game question (a new game with a reset world, or the farewell)."""

from gameplay import play
import worldtexts as wt

ROOM_1_LONG_ITEMS = ("\nYou can see:\n"
                     "  a small wooden box of matches sitting on the table (2)\n\n")
QUIT_AND_LEAVE = ["q", "y", "n"]
QUIT_ENDING = (">" + wt.QUIT_QUESTION + wt.report("quit") + wt.ANOTHER_GAME
               + "\n" + wt.FAREWELL)


def exact(name, lines, expected):
    """A check of the whole output after the variant question."""
    result = play(lines)
    problems = [] if result.exit == 0 else [f"exit {result.exit}"]
    actual = wt.after_question(result.stdout)
    if actual != expected:
        problems.append(f"got {actual[:600]!r}\n  expected {expected[:600]!r}")
    return name, problems


def long_room_1(name, answer):
    """The long first display of room 1, then a quit."""
    result = play([answer] + QUIT_AND_LEAVE)
    actual = wt.after_question(result.stdout)
    head, listing_start, tail = actual.partition(ROOM_1_LONG_ITEMS)
    world = wt.World(True)
    problems = wt.display_problems(world, head + listing_start)
    if not listing_start or tail != QUIT_ENDING:
        problems.append(f"bad listing or ending {actual[-400:]!r}")
    return name, problems


def banner():
    """The banner and the question; returns the check and the banner text."""
    text = play([]).stdout.decode("latin-1")
    problems = wt.banner_problems(text)
    if text.split("\n", 6)[6] != wt.QUESTION + "\n" + wt.FAREWELL:
        problems.append(f"the question does not follow the banner: {text!r}")
    return ("banner and question", problems), text[:text.find(wt.QUESTION)]


def main():
    banner_check, banner_text = banner()
    checks = [banner_check]
    for answer in ["N", "n", "no", "", " Y", "x"]:
        checks.append(exact(f"answer {answer!r}: short variant",
                            [answer] + QUIT_AND_LEAVE, wt.ROOM_1_SHORT + QUIT_ENDING))
    for answer in ["Y", "yes", "y", "yellow"]:
        checks.append(long_room_1(f"answer {answer!r}: long variant", answer))
    # The reader stops at the carriage return; the line feed is the first
    # command line, an empty one.
    result = play(b"Y\r\n" + b"".join(c.encode() + b"\n" for c in QUIT_AND_LEAVE))
    checks.append(("Y CR LF: long variant, then an empty command",
                   [] if b"\n\n>I didn't understand that.\n>Are you sure" in result.stdout
                   and b"Ramshackle Hut" in result.stdout else
                   [f"got {result.stdout[-500:]!r}"]))

    checks.append(exact(
        "quit refused, then asked again until Yes",
        ["n", "q", "n", "q", "", "x", " y", "Yes", "n"],
        wt.ROOM_1_SHORT + ">" + wt.QUIT_QUESTION + ">" + wt.QUIT_QUESTION * 4
        + wt.report("quit") + wt.ANOTHER_GAME + "\n" + wt.FAREWELL))

    # A new game resets the world: the matches lie in room 1 again.
    checks.append(exact(
        "another game after maybe and y: the world is reset",
        ["n", "t2", "e", "i", "q", "y", "maybe", "y", "n", "q", "y", "N"],
        wt.ROOM_1_SHORT + ">Taken.\n>\nYou are on a dirt road.\n\n>"
        "\nYou are carrying:\n  some matches (2)\n\n>" + wt.QUIT_QUESTION
        + wt.report("quit") + wt.ANOTHER_GAME * 2 + "\n\n\n"
        + banner_text + wt.QUESTION + wt.ROOM_1_SHORT + QUIT_ENDING))

    wt.report_checks(checks + score_reports())


def score_reports():
    """Points from the compass (5), the lamp filled (10) and lit (5): the
    report gives the score and its rank at the bounds of the ranks."""
    checks = []
    for commands, score in ((["e", "s", "s", "t3"], 5),
                            (["n", "t1", "s", "e", "s", "s", "n", "s", "f1"], 10),
                            (["t2", "n", "t1", "s", "e", "s", "s", "t3", "n", "s", "f1",
                              "n", "b1"], 20)):
        text = wt.after_question(play(["n"] + commands + ["q", "y", "n"]).stdout)
        expected_end = (">" + wt.QUIT_QUESTION + wt.report("quit", score) + wt.ANOTHER_GAME
                        + "\n" + wt.FAREWELL)
        problems = [] if text.endswith(expected_end) else [f"got {text[-400:]!r}"]
        checks.append((f"report with score {score}, rank {wt.rank(score)}", problems))
    return checks


main()
