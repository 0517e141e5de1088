"""Caskel's command line: usage text, options, refused combinations."""

from casetest import Case, program, run_cases
from caskelcase import shell_case

USAGE = ("Caskel [-d] [-e|-rf|-x|-x3] <file>\n\n"
         "\t<file> - brainfuck source file\n"
         "\t-d     - enable debug mode (shows cell contents when the\n"
         "\t         brainfuck program ends)\n"
         "\t-e     - enable extended mode\n\n"
         "\t-rf    - enable ReverseFuck\n"
         "\t-x     - enable \"Extended brainfuck\" Type I\n"
         "\t-x2    - enable \"Extended brainfuck\" Type II (limited)\n"
         "\t-x3    - enable \"Extended brainfuck\" Type III (limited)\n")

NO_FILE = "No source filename given.\n"
# Writes "A"; shows with -d which options were taken.
SOURCE = {"p.b": "+" * 65 + ".@" + "+"}
MIXED = "Invalid combination of extended mode and language derivate: '%s'\n"
DERIVATES = "Invalid combination of language derivates: '%s'\n"
DUMP_0_65 = "\n   0: 065 ### \n"
DUMP_0_66 = "\n   0: 066 ### \n"


def case(name, args, stdout, exit=1):
    return Case(name, args=args, files=SOURCE, stdout=stdout, exit=exit)


run_cases(program("caskel"), [
    case("no argument: usage, eleven lines", [], USAGE),
    case("-d alone", ["-d"], NO_FILE),
    case("-x and -d", ["-x", "-d"], NO_FILE),
    case("-d twice and a file", ["-d", "p.b", "-d"], "A" + DUMP_0_66, exit=0),
    case("plain: @ is a comment", ["p.b"], "A", exit=0),
    case("file before -x3", ["p.b", "-x3", "-d"],
         "A\nStorage: 000 ###\n   0: 065 ### \n", exit=0),
    case("-rf then -e accepted", ["-rf", "-e", "-d", "p.b"],
         # + and - trade places: 65 times -, then , reads end of input.
         "\n   0: 255 ### \n", exit=0),
    case("-e then -rf", ["-e", "-rf", "p.b"], MIXED % "-rf"),
    case("-x twice", ["-x", "-x", "p.b"], MIXED % "-x"),
    case("-e then -x", ["-e", "-x", "p.b"], MIXED % "-x"),
    case("-x then -e", ["-x", "-e", "p.b"], "Invalid combination of extended modes: '-e'\n"),
    case("-e twice", ["-e", "-e", "p.b"], "Invalid combination of extended modes: '-e'\n"),
    case("-rf twice: one message", ["-rf", "-rf", "p.b"], DERIVATES % "-rf"),
    case("-rf then -x2", ["-rf", "-x2", "p.b"], DERIVATES % "-x2"),
    case("-rf -e -x3: both messages", ["-rf", "-e", "-x3", "p.b"],
         MIXED % "-x3" + DERIVATES % "-x3"),
    case("-x2 accepted though not in the usage line", ["-x2", "-d", "p.b"],
         "A\nStorage: 000 ###\n   0: 065 ### \n", exit=0),
    case("two file names", ["p.b", "q.b"], "Invalid number of filenames: 'q.b'\n"),
    case("two file names, -q behind is never examined", ["p.b", "q.b", "-q"],
         "Invalid number of filenames: 'q.b'\n"),
    case("refusal stops the parse before a later error", ["-x", "-x", "-q"], MIXED % "-x"),
    case("upper case -D", ["-D", "p.b"], "Unknown option: '-D'\n"),
    case("upper case -X2", ["p.b", "-X2"], "Unknown option: '-X2'\n"),
    case("lone dash", ["-", "p.b"], "Unknown option: '-'\n"),
    case("slash form /d", ["/d", "p.b"], "Unknown option: '/d'\n"),
    case("slash form /X2", ["/X2", "p.b"], "Unknown option: '/X2'\n"),
    case("slash form /rf", ["p.b", "/rf"], "Unknown option: '/rf'\n"),
    shell_case("an absolute path is a file name", 'exec "$0" -d "$PWD/p.b"', SOURCE,
               "A" + DUMP_0_66),
    case("absolute path is a file name", ["/no/such/dir/p.b"],
         "Fatal error: couldn't open \"/no/such/dir/p.b\"\n"),
    case("slash word that is no option is a file name", ["/dx"],
         "Fatal error: couldn't open \"/dx\"\n"),
    case("empty argument is the file name", [""], "Fatal error: couldn't open \"\"\n"),
    case("missing file", ["-d", "missing.b"], "Fatal error: couldn't open \"missing.b\"\n"),
], title="caskel command line")
