"""The end of standard input at every reader of the game: the variant
question, the command reader, the quit question and the another-game
question. Each run must end at once with a line end and the farewell,
exit code 0, and no question or prompt repeated on the way."""

import time

from casetest import run_checks
from gameplay import play
import worldtexts as wt

ROOM = wt.ROOM_1_SHORT
QUIT = ROOM + ">" + wt.QUIT_QUESTION
REPORT = QUIT + wt.report("quit") + wt.ANOTHER_GAME
END = "\n" + wt.FAREWELL
BANNER_AGAIN = object()   # stands for the banner and the variant question

# (name, standard input, the whole output after the first variant question,
# as a text or a tuple of texts and BANNER_AGAIN)
CASES = [
    ("no input at all", b"", END),
    ("an answer without a line end", b"y", END),
    ("a longer answer without a line end", b"Yes please", END),
    ("at the first prompt", b"n\n", ROOM + ">" + END),
    ("a command without a line end", b"n\nt2", ROOM + ">" + END),
    ("a long command without a line end", b"n\nlook around 7", ROOM + ">" + END),
    ("after a command ended by a CR", b"n\nl\r", ROOM + ">" + ROOM + ">" + END),
    ("after a command ended by CR LF", b"n\nt2\r\n",
     ROOM + ">Taken.\n>I didn't understand that.\n>" + END),
    ("at the quit question", b"n\nq\n", QUIT + END),
    ("at the quit question asked again", b"n\nq\nx\n\n", QUIT + wt.QUIT_QUESTION * 2 + END),
    ("a quit answer without a line end", b"n\nq\nyes", QUIT + END),
    ("after quit refused", b"n\nq\nn\n", QUIT + ">" + END),
    ("at the another-game question", b"n\nq\ny\n", REPORT + END),
    ("at the another-game question asked again", b"n\nq\ny\nmaybe\n",
     REPORT + wt.ANOTHER_GAME + END),
    # Y prints its two line ends before the rest of the line is read.
    ("an another-game answer without a line end", b"n\nq\ny\ny", REPORT + "\n\n" + END),
    ("a No without a line end", b"n\nq\ny\nNo", REPORT + END),
    ("at the variant question of the next game", b"n\nq\ny\ny\n",
     (REPORT + "\n\n\n", BANNER_AGAIN, END)),
]


def end_problems(stdin, expected):
    start = time.monotonic()
    result = play(stdin, timeout=10)
    seconds = time.monotonic() - start
    text = result.stdout.decode("latin-1")
    first = text.find(wt.QUESTION)
    banner = text[:first + len(wt.QUESTION)]
    problems = wt.banner_problems(banner)
    if not isinstance(expected, str):
        expected = "".join(banner if part is BANNER_AGAIN else part for part in expected)
    actual = text[first + len(wt.QUESTION):]
    if actual != expected:
        problems.append(f"got {actual[-400:]!r}\n  expected {expected[-400:]!r}")
    if seconds > 5:
        problems.append(f"took {seconds:.1f} s")
    return problems


def main():
    run_checks((name, lambda stdin=stdin, expected=expected: end_problems(stdin, expected))
               for name, stdin, expected in CASES)


main()
