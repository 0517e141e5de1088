"""Caskel's dialects: ReverseFuck, extended mode and the three Extended
brainfuck types, with the commands of each mode and their run-time errors."""

from casetest import run_cases
from caskelcase import caskel, dump, source_case as case

NO_END = "Runtime error (%d): no matching ']'\n"
NO_START = "Runtime error (%d): no matching '['\n"
NO_COLON = "Runtime error (%d): no matching ':'\n"
NO_NEXT = "Runtime error (%d): no character following a '\n"
BY_ZERO = "Runtime error (%d): division by zero\n"
# Every dialect character, then a cell of 1: a comment in plain Brainfuck.
ALL_DIALECT = "@~|#_%/?:$!}{^&*=;'+"
X3 = ["-x3", "-d"]


def storage(values, stored):
    return dump(values, storage=stored)


def prompt(values, current, extended_dump=None):
    """The break prompt's text, up to its question."""
    return ("\nBREAK BREAK BREAK BREAK BREAK BREAK BREAK\n" + (extended_dump or dump(values))
            + "Current cell: %d\n" % current + "Enter to continue, 'q'+Enter to interrupt: ")


# With S = 3, each command acts on a cell of 7 of its own; a command that a
# type does not have leaves its cell at 7.
EACH_COMMAND = ("+++$" + "".join(">" + "+" * 7 + c for c in "}{~^&|!_*=/")
                + ">#+\n>'+>" + "+" * 7 + ":%?@+")
TYPE_I = [3, 3, 14, 248, 4, 3, 7, 3, 7, 7, 7, 7, 1, 1, 7]
TYPE_II = TYPE_I[:8] + [4, 21, 10, 2] + TYPE_I[12:]
TYPE_III = TYPE_II[:12] + [0, 43, 7]


run_cases(caskel(), [
    # Modes without dialect commands.
    case("plain: dialect characters are comments", ALL_DIALECT, ["-d"], stdout=dump([1])),
    case("ReverseFuck alone: dialect characters are comments", ALL_DIALECT.replace("+", "-"),
         ["-rf", "-d"], stdout=dump([1])),

    # ReverseFuck.
    case("ReverseFuck: + lowers, - raises, < moves right", "+<---", ["-rf", "-d"],
         stdout=dump([255, 3])),
    case("ReverseFuck: . reads", ".", ["-rf", "-d"], stdin="A", stdout=dump([65])),
    case("ReverseFuck: ] ... [ is a loop and , writes",
         "---]<+++++++>+[<,", ["-rf"], stdout=b"\xeb"),
    case("ReverseFuck: a source [ with no loop open", "-[", ["-rf"], stdout=NO_END % 1),
    case("ReverseFuck: a source ] with cell 0 and no [ behind it", "ab]cd", ["-rf"],
         stdout=NO_START % 5),
    case("ReverseFuck: a skip that runs off the end names the source's [", "]x[y]", ["-rf"],
         stdout=NO_START % 5),
    case("ReverseFuck with extended mode: @ and # act untransformed",
         "-#+++\n-@-", ["-rf", "-e", "-d"], stdout=dump([2])),
    case("ReverseFuck with extended mode: % and / act", "----/+:%", ["-rf", "-e"],
         stdout="4"),

    # Extended mode.
    case("extended: @ stops after itself", "+@+", ["-e", "-d"], stdout=dump([1])),
    case("extended: % writes the number without padding", "+" * 200 + "%>%>+%", ["-e"],
         stdout="20001"),
    case("extended: | clears the cell", "+++|>+", ["-e", "-d"], stdout=dump([0, 1])),
    case("extended: _ goes to cell 0 and keeps the highest cell", "+>>+_+", ["-e", "-d"],
         stdout=dump([2, 0, 1])),
    case("extended: ~ sets a random value", "~%", ["-e"],
         stdout=lambda out: out.isdigit() and 0 <= int(out) <= 255),
    case("extended: / with cell 0 runs the block", "/+:", ["-e", "-d"], stdout=dump([1])),
    case("extended: / with a cell skips to the first :", "+/+:+", ["-e", "-d"],
         stdout=dump([2])),
    case("extended: blocks do not nest", "+/ / :+: ", ["-e", "-d"], stdout=dump([2])),
    case("extended: a skipped block leaves the loop stack alone", "+/[:-]", ["-e"],
         stdout=NO_START % 5),
    case("extended: a ] in a skipped block is not carried out", "+[/]:-]+", ["-e", "-d"],
         stdout=dump([1])),
    case("extended: : without a block is a comment", "+:+", ["-e", "-d"], stdout=dump([2])),
    case("extended: / with no : behind it", "+/++", ["-e"], stdout=NO_COLON % 4),
    case("extended: / with no : behind it and cell 0 runs on", "/++", ["-e", "-d"],
         stdout=dump([2])),
    case("extended: the forward scan counts a ] inside a block", "[/]:]+", ["-e"],
         stdout=NO_START % 4),
    case("extended: Type commands are comments", "+$!}{^&*=;'+", ["-e", "-d"],
         stdout=dump([2])),

    # Comment lines, extended mode and Type III.
    case("# comment: the next line runs", "#+++ words\n+", ["-e", "-d"], stdout=dump([1])),
    case("# comment: empty lines after it are passed over", "+#x\r\n\n\r\n+", ["-x3", "-d"],
         stdout=storage([2], 0)),
    case("# comment at the end without a line end", "+#+", ["-e", "-d"], stdout=dump([1])),
    case("# comment ending in line ends only", "#x\n\n", ["-e", "-d"], stdout=dump([0])),
    case("# comment hides brackets from the run, not from the forward scan",
         "+#]\n-[#]\n]+", ["-e", "-d"], stdout=NO_START % 9 + dump([0])),
    case("# in Type I and II is a comment", "#\n+", ["-x2", "-d"], stdout=storage([1], 0)),

    # Each command of the three types in exactly the types that have it.
    case("Type I: each command", EACH_COMMAND, ["-x", "-d"], stdout=storage(TYPE_I, 3)),
    case("Type II: each command", EACH_COMMAND, ["-x2", "-d"], stdout=storage(TYPE_II, 3)),
    case("Type III: each command", EACH_COMMAND, X3, stdout="7" + storage(TYPE_III, 3)),

    # Type I.
    case("Type I: $ stores, ! fetches, storage shown in the dump", "+++$>!", ["-x", "-d"],
         stdout=storage([3, 3], 3)),
    case("Type I: { on 128 gives 0, on 255 gives 254", "-" * 128 + "{>-{", ["-x", "-d"],
         stdout=storage([0, 254], 0)),
    case("Type I: } on 255 gives 127, on 1 gives 0", "-}>+}", ["-x", "-d"],
         stdout=storage([127, 0], 0)),
    case("Type I: ~ on 0 gives 255", "~", ["-x", "-d"], stdout=storage([255], 0)),
    case("Type I: ^ & | with the storage cell",
         "+" * 12 + "$[-]" + "+" * 10 + ">" + "+" * 10 + ">" + "+" * 10 + "<<^>&>|",
         ["-x", "-d"], stdout=storage([6, 8, 14], 12)),
    case("Type I: @ stops", "+@+", ["-x", "-d"], stdout=storage([1], 0)),
    case("Type I: % : * = _ / ? are comments", "+%:*=_/?;'+", ["-x", "-d"],
         stdout=storage([2], 0)),

    # Type II.
    case("Type II: with S = 5, _ on 3 gives 254", "+++++$>+++_", ["-x2", "-d"],
         stdout=storage([5, 254], 5)),
    case("Type II: with S = 16, * on 16 gives 0", "+" * 16 + "$*", ["-x2", "-d"],
         stdout=storage([0], 16)),
    case("Type II: with S = 2, / on 7 gives 3", "++$>+++++++/", ["-x2", "-d"],
         stdout=storage([2, 3], 2)),
    case("Type II: = adds the storage cell", "+" * 200 + "$=", ["-x2", "-d"],
         stdout=storage([144], 200)),
    case("Type II: / by a storage cell of 0", "+++/+", ["-x2", "-d"],
         stdout=BY_ZERO % 3 + storage([3], 0)),
    case("Type II: # : ' ; are comments", "#\n:';+", ["-x2", "-d"], stdout=storage([1], 0)),

    # Type III.
    case("Type III: ' stores the next byte, which is not carried out", "'+", X3,
         stdout=storage([43], 0)),
    case("Type III: ' takes a bracket as data", "']+", X3, stdout=storage([94], 0)),
    case("Type III: ' as the last byte", "+>'", X3, stdout=NO_NEXT % 2 + storage([1, 0], 0)),
    case("Type III: : writes the number", "'\xc8:", ["-x3"], stdout="200"),
    case("Type III: / by 0", "/", ["-x3"], stdout=BY_ZERO % 0),
    case("Type III: / divides", "+++$'d/:", ["-x3"], stdout="33"),
    case("Type III: % and ? are comments", "+%?+", X3, stdout=storage([2], 0)),

    # Break prompt of extended mode.
    case("? with Enter alone goes on, nothing left for ,", "+>++?,", ["-e", "-d"],
         stdin="\n", stdout=prompt([1, 2], 1) + dump([1, 255])),
    case("? answered q stops", "+?+", ["-e", "-d"], stdin="q\n",
         stdout=prompt([1], 0) + "Interrupted.\n" + dump([1])),
    case("? answered with another letter leaves the line end for ,", "?,.", ["-e"],
         stdin="x\n", stdout=prompt([0], 0) + "\n"),
    case("? at the end of input goes on", "?+?+", ["-e", "-d"],
         stdout=prompt([0], 0) + prompt([1], 0) + dump([2])),
    case("? shows the current cell index after _", ">>+_?", ["-e"], stdin="\n",
         stdout=prompt([0, 0, 1], 0)),
    case("? in a loop writes one dump a pass", "++[?-]", ["-e"], stdin="\n\n",
         stdout=prompt([2], 0) + prompt([1], 0)),
    case("? upper-case Q goes on", "?+", ["-e", "-d"], stdin="Q",
         stdout=prompt([0], 0) + dump([1])),
], title="caskel dialects")
