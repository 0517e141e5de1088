"""The command reader and the turn-status messages: the verb is the first
byte of a line (upper-cased), the object the last digit after it; lines
that no verb takes, moves without a way and items that are not at hand."""

from casetest import run_checks
from gameplay import play
import worldtexts as wt

NOT_UNDERSTOOD = "I didn't understand that.\n"
NO_WAY = "You can't go that way.\n"
NEED_ITEM = "You need to specify an item.\n"
NO_ITEM = "You can see no such item.\n"
TAKEN = "Taken.\n"


def shown(room, items=""):
    """The short display of a room without the exits line."""
    world = wt.World(False)
    world.room = room
    listing = f"\nYou can see:\n{items}\n" if items else "\n"
    return wt.short_room(world) + listing


HUT, ROAD = shown(1), shown(2)
GARDEN = shown(10, "  a lamp (empty) (1)\n")
CARRYING_MATCHES = "\nYou are carrying:\n  some matches (2)\n\n"

# (command, the reply up to the next prompt) in one short-variant game.
SCRIPT = [
    ("", NOT_UNDERSTOOD),
    ("    ", NOT_UNDERSTOOD),
    (" t 2", NOT_UNDERSTOOD),          # the verb is the first byte: a blank
    ("go north", NOT_UNDERSTOOD),
    ("2t", NOT_UNDERSTOOD),
    *[(letter, NOT_UNDERSTOOD) for letter in "agjmouvAGJMOUV09#"],
    ("w", NO_WAY),
    ("S", NO_WAY),
    ("x", NEED_ITEM),
    ("take", NEED_ITEM),
    ("help", NEED_ITEM),               # hurl without an item
    ("x 5", NO_ITEM),
    ("t7", NO_ITEM),
    ("x20", NO_ITEM),                  # the last digit counts: the urn
    ("l", wt.ROOM_1_SHORT),
    ("L 9", wt.ROOM_1_SHORT),
    ("take the 7th, no, the 2", TAKEN),
    ("t 2", "You are already holding that.\n"),
    ("i", CARRYING_MATCHES),
    ("inventory 5", CARRYING_MATCHES),
    ("e", ROAD),
    ("W", HUT),
    ("eat", ROAD),                     # e: east
    ("west", HUT),
    ("N", GARDEN),
    ("n", NO_WAY),
    ("south", HUT),
]


def help_alias_problems():
    """_ is lowered to ? and shows the help menu."""
    replies = wt.turns(play(["n", "?", "_", "q", "y", "n"]).stdout)
    return [] if replies[1] == replies[2] and len(replies[1]) > 40 else [
        f"? gave {replies[1][:200]!r}, _ gave {replies[2][:200]!r}"]


def line_end_problems():
    """A line ended by CR LF is a command and an empty one; a CR alone ends
    a line too."""
    replies = wt.turns(play(b"n\nt 2\r\ni\re\n\nq\ny\nn\n").stdout)
    expected = [TAKEN, NOT_UNDERSTOOD, CARRYING_MATCHES, ROAD, NOT_UNDERSTOOD]
    return [] if replies[1:6] == expected else [f"got {replies[1:6]!r}"]


def main():
    run_checks([
        ("short game: the parser and the turn-status messages",
         lambda: wt.script_problems("n", SCRIPT, wt.QUESTION + wt.ROOM_1_SHORT)),
        ("_ is the help verb", help_alias_problems),
        ("CR LF, CR and LF line ends", line_end_problems),
    ])


main()
