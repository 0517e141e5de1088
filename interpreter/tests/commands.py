"""Caskel's base commands, loop stack, forward scan, tape and run-time errors."""

from casetest import run_cases
from caskelcase import caskel, dump, shell_case, source_case as case

LEFT = "Runtime error (%d): cell index out of range (<0)\n"
LIMIT = "Runtime error (%d): loop limit exceeded (32)\n"
NO_END = "Runtime error (%d): no matching ']'\n"
NO_START = "Runtime error (%d): no matching '['\n"

run_cases(caskel(), [
    case("empty file", "", ["-d"], stdout=dump([0])),
    case("comments only", "hello world\n", ["-d"], stdout=dump([0])),
    case("- on 0 gives 255, + on 255 gives 0", "->-+", ["-d"], stdout=dump([255, 0])),
    case("input and end of input", ",>,>,", ["-d"], stdin="A",
         stdout=dump([65, 255, 255])),
    case("input byte 255 and byte 0", ",>,", ["-d"], stdin=b"\xff\x00",
         stdout=dump([255, 0])),
    case("output of every byte value", "-.+.", stdout=b"\xff\x00"),
    case("< first", "<+", ["-d"], stdout=LEFT % 0 + dump([0])),
    case("< in a row fails at the first < past cell 0", ">> <<<<", ["-d"],
         stdout=LEFT % 5 + dump([0, 0, 0])),
    case("< inside a moving loop", "+>+>+[<]+", ["-d"],
         stdout=LEFT % 6 + dump([1, 1, 1])),
    case("< inside a multiplication loop", "+[<+>-]", stdout=LEFT % 2),
    case("skip with no ] in a text of 10 bytes", "[abcdefghi", stdout=NO_END % 10),
    case("] with an empty stack and cell 0", "ab]", stdout=NO_START % 2),
    case("] with an empty stack and cell 1", "+]", stdout=NO_START % 1),
    case("32 nested loops run", "+" + "[" * 32 + "-" + "]" * 32 + "+", ["-d"],
         stdout=dump([1])),
    case("33rd nested loop entered", "+" + "[" * 32 + "x" + "[-]", stdout=LIMIT % 34),
    case("33rd nested loop skipped", "+" + "[" * 32 + "-[+]" + "]" * 32, ["-d"],
         stdout=dump([0])),
    case("loop limit reached by a clearing loop", "+" + "[" * 32 + "[-]" + "]" * 32,
         stdout=LIMIT % 33),
    case("loop limit reached by a multiplication loop", "+" + "[" * 32 + "[->+<]",
         stdout=LIMIT % 33),
    case("loop limit reached by a scan loop", "+" + "[" * 32 + "[>]", stdout=LIMIT % 33),
    case("loop limit reached inside loops that run as one", "+" + "[" * 31 + ">+[>+[-]<-]",
         stdout=LIMIT % 37),
    case("a < inside nested loops fails at its own position", "+[[<+>-]]", stdout=LEFT % 3),
    case("skip scan counts a ] inside a comment", "[ comment ] +++ ]", ["-d"],
         stdout=NO_START % 16 + dump([3])),
    case("skip scan counts brackets by byte only", "[[]]+[-]+", ["-d"], stdout=dump([1])),
    case("] returns to the last entered [, not its partner",
         # The first [ is skipped up to its partner; the loop then entered is
         # left by the ] behind it, which came before it in the text.
         "++[>+<-]>[<+>-]<.", stdout=b"\x02"),
    case("a ] may close a loop that a skip entered in the middle",
         # [ at 0 is skipped to the ] at 5; the ] at 9 returns to the [ at 6.
         "[+[+]]+[-]-", ["-d"], stdout=dump([255])),
    case("text ending inside an entered loop", "+[>+", ["-d"], stdout=dump([1, 1])),
    case("2048 > in a row grow the tape", ">" * 2048 + "+", ["-d"],
         stdout=lambda out: out.endswith(b"2048: 001 ### \n") and out.count(b"###") == 2049),
    case("cells passed by a scan stay in the dump", "+>+>+<<[>]<<", ["-d"],
         stdout=dump([1, 1, 1, 0])),
    case("multiplication loop reaches the highest cell", "++[->>>+<<<]", ["-d"],
         stdout=dump([0, 0, 0, 2])),
    case("multiplication counting up", "--[+>+++<]>.", stdout=b"\x06"),
    case("multiplication loop with cell 0 is skipped", "[->>>>>+<<<<<]", ["-d"],
         stdout=dump([0])),
    case("clearing loop with an odd step", "+++++[---]", ["-d"], stdout=dump([0])),
    case("CR LF counts as two bytes", "\r\n\r\n<", stdout=LEFT % 4),
    case("lone CR stays a byte", "\r<", stdout=LEFT % 1),

    # The tape grows in steps of 2048 cells by every way of moving right.
    case("a run of 5000 > grows the tape by several steps", ">" * 5000 + "+", ["-d"],
         stdout=lambda out: out.endswith(b" 4999: 000 ### \n 5000: 001 ### \n")),
    case("a scan loop grows the tape", "+" + ">+" * 2100 + "<" * 2100 + "[>]+", ["-d"],
         stdout=lambda out: out.endswith(b" 2100: 001 ###  2101: 001 ### \n")),
    case("a multiplication loop grows the tape", "++[-" + ">" * 3000 + "+++" + "<" * 3000 + "]",
         ["-d"], stdout=lambda out: out.endswith(b"\n 3000: 006 ### \n")
         and out.count(b"###") == 3001),

    case("a loop body that moves past the tape's end",
         "+[>" + ">" * 2050 + "+[-]" + "<" * 2051 + "-]", ["-d"],
         stdout=lambda out: out.endswith(b"\n 2048: 000 ###  2049: 000 ###  2050: 000 ###"
                                         b"  2051: 000 ### \n")),
    case("cells that a loop may reach but never does stay out of the dump",
         "+>[" + ">" * 3000 + "+[-]" + "<" * 3000 + "]", ["-d"], stdout=dump([1, 0])),

    case("a long program without loops runs at once",
         "+" * 65 + ">+" * 1000000 + "<" * 1000000 + ".", stdout="A"),

    # The cell dump.
    case("dump of cells 0 to 5 with 72 in cell 1", ">" + "+" * 72 + ">>>>", ["-d"],
         stdout="\n   0: 000 ###    1: 072 ###    2: 000 ###    3: 000 ### "
                "\n   4: 000 ###    5: 000 ### \n"),
    case("dump up to highest cell 3: one full line", ">>>", ["-d"], stdout=dump([0] * 4)),
    case("dump up to highest cell 4: a line of one entry", ">>>>", ["-d"], stdout=dump([0] * 5)),
    case("dump after going back to cell 0 shows every cell passed", ">+>++>+++<<<", ["-d"],
         stdout=dump([0, 1, 2, 3])),
    case("dump with four-digit indexes, one character wider an entry", ">" * 1001 + "+", ["-d"],
         stdout=lambda out: out.endswith(b"\n 996: 000 ###  997: 000 ###  998: 000 ###"
                                         b"  999: 000 ### \n 1000: 000 ###  1001: 001 ### \n")),

    # Memory that runs out and a source file that cannot be read.
    shell_case("memory that runs out while the tape grows: output so far, then a message",
               'ulimit -v 200000; exec "$0" -d p.b', {"p.b": "+.[>+]"},
               stdout="\x01Fatal error: out of memory\n", exit=1),
    shell_case("memory that runs out while the text is decoded: the commands carry it out",
               'ulimit -v 200000; exec "$0" p.b', {"p.b": "+>" * 10000000 + "<+."},
               stdout="\x02"),
    shell_case("a folder named as the source", 'mkdir src.b; exec "$0" src.b', {},
               stdout="Fatal error: couldn't read \"src.b\"\n", exit=1),
], title="caskel base commands")
