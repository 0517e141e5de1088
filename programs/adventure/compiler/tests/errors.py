"""Errors in game programs: one "file:line: message" line on standard
error, exit code 1, nothing written; and outputs that cannot be written or
would write over a game file, which leave every file as it was."""

import os
import sys

from casetest import Case, run, run_cases

USAGE = "Usage: gamec [-o OUT.b] [--map FILE] [--stats FILE] MAIN.game\n"


def include_chain(depth):
    """n1.game includes n2.game and so on; the last one prints."""
    files = {f"n{i}.game": f'include "n{i + 1}.game"\n' for i in range(1, depth)}
    files[f"n{depth}.game"] = 'println "x"\n'
    return files


def error(name, program, message, files=None):
    all_files = {"main.game": program, **(files or {})}
    return Case(name, args=["main.game"], files=all_files, exit=1, stderr=message + "\n")


cases = [
    Case("no source file", exit=2, stderr=USAGE),
    Case("unknown option", args=["-x", "main.game"], exit=2, stderr=USAGE),
    Case("missing main file", args=["gone.game"], exit=1,
         stderr='gamec: cannot open "gone.game": No such file or directory\n'),
    error("undeclared variable", 'x = 1\n', "main.game:1: unknown variable x"),
    error("undeclared array", 'var k\nk = a[1]\n', "main.game:2: unknown array a"),
    error("array used as a variable", 'array a\na = 1\n',
          "main.game:2: a is an array, not a variable"),
    error("label used as a variable", 'var x\nl:\nx = l\ngoto l\n',
          "main.game:3: l is a label, not a variable"),
    error("variable used as a label", 'var x\ngoto x\n', "main.game:2: x is not a label"),
    error("declared twice", 'var a\narray a\n', "main.game:2: a is already declared or used"),
    error("constant above 121", 'var x\nx = 122\n',
          "main.game:2: constant 122 is out of the range 0 to 121"),
    error("character constant above 121", "var x\nx = 'z'\n",
          "main.game:2: constant 122 is out of the range 0 to 121"),
    error("label without a jump", 'println "a"\nhere:\n', "main.game:2: label here has no jump"),
    error("second jump to a label", 'a:\ngoto a\ngoto a\n',
          "main.game:3: label a already has a jump (a label has exactly one)"),
    error("label never placed", 'goto nowhere\n', "main.game:1: label nowhere is never placed"),
    error("label placed twice", 'a:\na:\ngoto a\n', "main.game:2: label a is placed twice"),
    error("declared label never placed", 'label late at 700\n',
          "main.game:1: label late is never placed"),
    error("control byte outside a text", 'var x\n\x17\n', "main.game:2: unexpected character 23"),
    error("delete byte outside a text", 'var x\nx = 1 \x7f\n',
          "main.game:2: unexpected character 127"),
    error("byte above 127 outside a text", 'var x\n\xe9 = 1\n',
          "main.game:2: unexpected character 233"),
    error("printable character outside a text", 'var x\nx = $\n',
          "main.game:2: unexpected character '$'"),
    error("tab in a text", 'print "a\tb"\n', "main.game:1: character 9 is not allowed in a text"),
    error("empty text", 'print ""\n', "main.game:1: empty text"),
    error("open text", 'print "abc\n', 'main.game:1: missing closing " of a text'),
    error("if not closed", 'if 1 then\nprintln "x"\n', "main.game:1: 'if' is not closed in this file"),
    error("endif alone", 'endif\n', "main.game:1: 'endif' without its opening statement"),
    error("repeat closed by endif", 'repeat\nendif\n',
          "main.game:2: expected 'until', found 'endif'"),
    error("if without then", 'if 1\n', "main.game:1: expected 'then', found the end of the line"),
    error("text after a statement", 'println "x" y\n', "main.game:1: unexpected 'y'"),
    error("chained comparison", 'var x\nx = 1 < 2 < 3\n',
          "main.game:2: comparisons cannot be chained; use parentheses"),
    error("not inside an expression", 'var x\nx = 1 + (not x)\n',
          "main.game:2: 'not' may stand only at the head of an expression"),
    error("not after an operator", 'var x\nx = 1 or not x\n',
          "main.game:2: 'not' may stand only at the head of an expression"),
    error("not at the head of parentheses", 'var x\nx = (not x) + 1\n',
          "main.game:2: 'not' may stand only at the head of an expression"),
    error("not at the head of an index read", 'array a\nvar x\nx = a[not x]\n',
          "main.game:3: 'not' may stand only at the head of an expression"),
    error("not at the head of a loop's end value", 'var x\nfor x = 1 to not x\nendfor\n',
          "main.game:2: 'not' may stand only at the head of an expression"),
    Case("not at the head of every expression that goes into cell 10 is accepted",
         args=["-o", "out.b", "main.game"],
         files={"main.game": "var x\narray a\nx = not x\na[not x] = not not x\n"
                "print char not x\nprint number not x\nfor x = not x to 1\nendfor\n"
                "repeat\nuntil not x\nif not x then\nendif\nif not x goto l\nl:\n"}),
    error("six stack levels", 'var a\na = a + (a + (a + (a + (a + a))))\n',
          "main.game:2: expression needs more than five stack levels"),
    error("placed cell below 14", 'var a at 5\n', "main.game:1: a would lie outside the cells 14 to 65535"),
    error("placed array beyond the tape", 'array a at 65530\n',
          "main.game:1: a would lie outside the cells 14 to 65535"),
    error("running count reaches a placed cell", 'var p at 15\nvar a\nvar b\n',
          "main.game:3: cell 15 of b is also a cell of p"),
    error("placed array over a placed variable", 'var a at 700\narray b at 699\n',
          "main.game:2: cell 700 of b is also a cell of a"),
    error("constant far beyond the range", 'var x\nx = 99999999999999999999\n',
          "main.game:2: constant 99999999999999999999 is out of the range 0 to 121"),
    error("parentheses nested too deeply", "var x\nx = " + "(" * 101 + "x" + ")" * 101 + "\n",
          "main.game:2: expression nested too deeply (limit is 100)"),
    error("blocks nested too deeply", "var x\n" + "repeat\n" * 101 + "until x\n" * 101,
          "main.game:102: blocks nested too deeply (limit is 100)"),
    error("too many operators on a line", "var x\nx = x" + " + x" * 1001 + "\n",
          "main.game:2: too many operators on one line (limit is 1000)"),
    Case("nesting up to the limits is accepted", args=["-o", "out.b", "main.game"],
         files={"main.game": "var x\nx = " + "(" * 100 + "x" + ")" * 100 + "\n"
                + "repeat\n" * 100 + "until x\n" * 100}),
    Case("main file is a folder", args=["main.game"], files={"main.game/x": ""}, exit=1,
         stderr='gamec: cannot open "main.game": Is a directory\n'),
    error("include of a missing file", 'include "gone.game"\n',
          'main.game:1: cannot open "gone.game": No such file or directory'),
    error("include of a folder", 'include "sub"\n', 'main.game:1: cannot open "sub": Is a directory',
          {"sub/x": ""}),
    error("include of a path through a file", 'include "main.game/x"\n',
          'main.game:1: cannot open "main.game/x": Not a directory'),
    error("error inside an included file", 'println "a"\ninclude "sub/h.game"\n',
          "sub/h.game:2: unknown variable y", {"sub/h.game": 'println "b"\ny = 2\n'}),
    error("include cycle", 'include "a.game"\n',
          'a.game:1: include cycle: "main.game" is already being read',
          {"a.game": 'include "main.game"\n'}),
    error("block across files", 'include "a.game"\nendif\n',
          "a.game:1: 'if' is not closed in this file", {"a.game": 'if 1 then\n'}),
    error("includes nested too deeply", 'include "n1.game"\n',
          "n100.game:1: includes nested too deeply (limit is 100)", include_chain(101)),
    Case("includes nested up to the limit are accepted", args=["-o", "out.b", "main.game"],
         files={"main.game": 'include "n1.game"\n', **include_chain(100)}),
    error("include of an endless file", 'println "a"\ninclude "/dev/zero"\n',
          'main.game:2: "/dev/zero" makes the game program too large (limit is 16777216 bytes)'),
    Case("main file endless", args=["/dev/zero"], exit=1,
         stderr='gamec: "/dev/zero" makes the game program too large (limit is 16777216 bytes)\n'),
    error("include of a file that cannot be read to its end", 'include "/proc/self/mem"\n',
          'main.game:1: cannot read "/proc/self/mem" to its end'),
]

GAMEC = os.environ["GAMEC"]
PROGRAM = 'var v\nprintln "x"\n'
FULL = "No space left on device"


def output_of(args):
    """What gamec writes on standard output for PROGRAM, from a clean run."""
    done = run(GAMEC, [*args, "main.game"], files={"main.game": PROGRAM})
    if done.exit != 0 or done.stderr:
        sys.exit(f"gamec {' '.join(args)} failed ({done.exit}): {done.stderr!r}")
    return done.stdout


PROGRAM_TEXT = output_of([])
PROGRAM_MAP = output_of(["--map", "-", "-o", "/dev/null"])


def refused(name, args, message, earlier=None, stdout_to=None):
    """A run that gamec refuses with message; the folder keeps only the
    program and the earlier files, unchanged."""
    files = {"main.game": PROGRAM, **(earlier or {})}
    return Case(name, args=[*args, "main.game"], files=files, exit=1, stdout_to=stdout_to,
                stderr=f"gamec: {message}\n", leaves=files)


def unwritten(name, args, message, earlier=None, stdout_to=None):
    """A run whose outputs fail."""
    return refused(name, args, f"cannot write {message}", earlier, stdout_to)


cases += [
    unwritten("full disk on standard output", [], f"standard output: {FULL}",
              stdout_to="/dev/full"),
    unwritten("full disk for the program", ["-o", "/dev/full"], f'"/dev/full": {FULL}'),
    unwritten("map in a missing folder, program not left behind",
              ["-o", "p.b", "--map", "/nonexistent/m.txt"],
              '"/nonexistent/m.txt": No such file or directory'),
    unwritten("statistics on a full disk after the program and map are written",
              ["-o", "p.b", "--map", "m.txt", "--stats", "/dev/full"], f'"/dev/full": {FULL}',
              earlier={"p.b": "old program", "m.txt": "old map"}),
    unwritten("statistics into a folder, earlier program kept",
              ["-o", "p.b", "--stats", "sub"], '"sub": Is a directory',
              earlier={"p.b": "old program", "sub/x": ""}),
    Case("earlier outputs replaced, nothing else left",
         args=["-o", "p.b", "--map", "m.txt", "main.game"],
         files={"main.game": PROGRAM, "p.b": "old", "m.txt": "old"},
         leaves={"main.game": PROGRAM, "p.b": PROGRAM_TEXT, "m.txt": PROGRAM_MAP}),
]


def in_shell(name, script, message=None, earlier=None, leaves=None, exit=None, shell="/bin/sh"):
    """A run of gamec ("$0") from a shell script that makes links or sends
    standard output first; with a message it fails (exit code 1 unless
    another is given), and the folder keeps the program and the earlier
    files, or the files of leaves."""
    files = {"main.game": PROGRAM, **(earlier or {})}
    return Case(name, prog=shell, args=["-c", script, GAMEC], files=files,
                exit=exit if exit is not None else 1 if message else 0,
                stderr=f"gamec: {message}\n" if message else b"", leaves=leaves or files)


OLD_PROGRAM = {"p.b": "old program"}

# Two outputs that name one file are refused before anything is written.
cases += [
    refused("program and map in one new file", ["-o", "same.out", "--map", "same.out"],
            '--map "same.out" is the same file as -o "same.out"'),
    refused("one file by two spellings, earlier file kept",
            ["-o", "p.b", "--stats", "sub/../p.b"],
            '--stats "sub/../p.b" is the same file as -o "p.b"',
            earlier={**OLD_PROGRAM, "sub/x": ""}),
    refused("one new file by two spellings",
            ["-o", "m.txt", "--map", "x.b", "--stats", "./m.txt"],
            '--stats "./m.txt" is the same file as -o "m.txt"'),
    in_shell("a link to the program's file", 'ln -s p.b l && exec "$0" -o p.b --map l main.game',
             '--map "l" is the same file as -o "p.b"', earlier=OLD_PROGRAM,
             leaves={"main.game": PROGRAM, **OLD_PROGRAM, "l": "old program"}),
    in_shell("a hard link to the program's file",
             'ln p.b h && exec "$0" -o p.b --stats h main.game',
             '--stats "h" is the same file as -o "p.b"', earlier=OLD_PROGRAM,
             leaves={"main.game": PROGRAM, **OLD_PROGRAM, "h": "old program"}),
    in_shell("a link to a file not made yet",
             'ln -s new.txt l && "$0" -o l --map new.txt main.game; s=$?; rm l; exit $s',
             '--map "new.txt" is the same file as -o "l"'),
    in_shell("the map into the file that standard output goes to",
             'exec "$0" --map out.txt main.game > out.txt',
             '--map "out.txt" is the same file as standard output',
             leaves={"main.game": PROGRAM, "out.txt": ""}),
    in_shell("standard output named twice takes the program, then the map",
             'exec "$0" --map - main.game > out.txt',
             leaves={"main.game": PROGRAM, "out.txt": PROGRAM_TEXT + PROGRAM_MAP}),
    Case("a device named twice takes both outputs",
         args=["-o", "/dev/null", "--map", "/dev/null", "main.game"],
         files={"main.game": PROGRAM}, leaves={"main.game": PROGRAM}),
]

# An output that would write over a file that gamec reads is refused before
# anything is written, and so is an output option with an empty name; a
# device read and written takes both, and a repeated option's last one counts.
INCLUDING = {"main.game": 'include "sub/part.game"\n', "sub/part.game": PROGRAM}
cases += [
    refused("program over the main file", ["-o", "main.game"],
            '-o "main.game" is the same file as the game file "main.game"'),
    refused("map over an included file by another spelling",
            ["-o", "p.b", "--map", "./sub/part.game"],
            '--map "./sub/part.game" is the same file as the game file "sub/part.game"',
            earlier=INCLUDING),
    in_shell("statistics through a link over the main file",
             'ln -s main.game link.game && exec "$0" --stats link.game -o p.b main.game',
             '--stats "link.game" is the same file as the game file "main.game"',
             leaves={"main.game": PROGRAM, "link.game": PROGRAM}),
    Case("a main file named - is a file, not standard input", args=["-o", "./-", "-"],
         files={"-": PROGRAM}, exit=1,
         stderr='gamec: -o "./-" is the same file as the game file "-"\n', leaves={"-": PROGRAM}),
    *(refused(f"{option} with an empty name, no output written",
              ["-o", "p.b", "--map", "m.txt", "--stats", "s.txt", option, ""],
              f'{option} "" names no file') for option in ("-o", "--map", "--stats")),
    Case("a device read as a game file and written as the program",
         args=["-o", "/dev/null", "main.game"], files={"main.game": 'include "/dev/null"\n'},
         leaves={"main.game": 'include "/dev/null"\n'}),
    Case("a repeated option: the last one counts",
         args=["--map", "", "--map", "m.txt", "-o", "/dev/full", "-o", "p.b", "main.game"],
         files={"main.game": PROGRAM},
         leaves={"main.game": PROGRAM, "m.txt": PROGRAM_MAP, "p.b": PROGRAM_TEXT}),
]

# Every output is checked before any is written; regular files are staged
# and renamed into place last, so a run that fails, for whatever reason,
# leaves each of them as it was and no staged file behind.
OLD_MAP = {"m.txt": "old map", "s.txt": "old stats"}
LONG_PROGRAM = "var v\n" + ('println "' + "abcdefghij" * 6 + '"\n') * 1000
LONG_NAME = "n" * 250
DEEP = "d" * 200
cases += [
    in_shell("a link and a dangling link kept as they were when a later output fails",
             'ln -s exist.txt lexist && ln -s dangt dang && mkdir d && '
             '"$0" -o lexist --stats dang --map d main.game; s=$?; rm dang; exit $s',
             'cannot write "d": Is a directory', earlier={"exist.txt": "keep"},
             leaves={"main.game": PROGRAM, "exist.txt": "keep", "lexist": "keep"}),
    in_shell("standard output appended through /dev/stdout is not touched when a later output fails",
             'mkdir d && exec "$0" -o /dev/stdout --map d main.game >> log',
             'cannot write "d": Is a directory', earlier={"log": "old log"}),
    in_shell("links written through stay links",
             'ln -s sub/t.b l && ln -s new.map m && "$0" -o l --map m main.game '
             '&& test -L l && test -L m', earlier={"sub/t.b": "old"},
             leaves={"main.game": PROGRAM, "sub/t.b": PROGRAM_TEXT, "l": PROGRAM_TEXT,
                     "new.map": PROGRAM_MAP, "m": PROGRAM_MAP}),
    in_shell("a file written over takes the mode of a new file",
             'umask 027 && chmod 700 p.b && "$0" -o p.b main.game && test "$(stat -c %a p.b)" = 640',
             earlier=OLD_PROGRAM, leaves={"main.game": PROGRAM, "p.b": PROGRAM_TEXT}),
    in_shell("a reader that leaves the pipe ends gamec by SIGPIPE, staged files removed",
             'set -o pipefail; "$0" --map m.txt --stats s.txt long.game | head -c1 > /dev/null',
             earlier={"long.game": LONG_PROGRAM, **OLD_MAP}, exit=141, shell="/bin/bash"),
    in_shell("with SIGPIPE ignored, a reader that leaves is a write error",
             "trap '' PIPE; set -o pipefail; "
             '"$0" --map m.txt --stats s.txt long.game | head -c1 > /dev/null',
             "cannot write standard output: Broken pipe",
             earlier={"long.game": LONG_PROGRAM, **OLD_MAP}, shell="/bin/bash"),
    in_shell("a signal while a FIFO waits for its reader removes the staged files",
             'mkfifo f; "$0" -o p.b --map f main.game & sleep 0.5; kill $!; wait $! 2> /dev/null; s=$?; '
             'rm f; exit $s', earlier=OLD_PROGRAM, exit=143),
    in_shell("two FIFOs read in order by one reader both receive their output",
             'mkfifo f1 f2 || exit; { cat f1; cat f2; } > both & "$0" -o f1 --map f2 main.game; s=$?; '
             'wait; rm f1 f2; exit $s',
             leaves={"main.game": PROGRAM, "both": PROGRAM_TEXT + PROGRAM_MAP}),
    *(in_shell(f"a closed standard output for {args or 'the program'}",
               f'"$0" {args} --map m.txt main.game >&-',
               f"cannot write {shown}: Bad file descriptor", earlier=OLD_MAP)
      for args, shown in (("", "standard output"), ("-o /dev/stdout", '"/dev/stdout"'))),
    in_shell("standard output open on the main file",
             'exec "$0" main.game 1<>main.game',
             'standard output is the same file as the game file "main.game"'),
    in_shell("standard output appended to an included file",
             'exec "$0" main.game >> sub/part.game',
             'standard output is the same file as the game file "sub/part.game"',
             earlier=INCLUDING, leaves=INCLUDING),
    Case("a name of 250 bytes", args=["-o", LONG_NAME, "main.game"], files={"main.game": PROGRAM},
         leaves={"main.game": PROGRAM, LONG_NAME: PROGRAM_TEXT}),
    in_shell("two names of one new file in a folder deeper than the longest path",
             f'top=$PWD; for i in $(seq 25); do mkdir {DEEP} && cd {DEEP}; done; '
             '"$0" -o new.b --map ./new.b "$top/main.game"; s=$?; cd "$top"; rm -r d*; exit $s',
             '--map "./new.b" is the same file as -o "new.b"', shell="/bin/bash"),
    in_shell("a name with a line end is shown on one line",
             'n=$(printf "a\\nb") && ln -s main.game "$n" && exec "$0" -o "$n" main.game',
             '-o "a\\nb" is the same file as the game file "main.game"',
             leaves={"main.game": PROGRAM, "a\nb": PROGRAM}),
    Case("an error in a file whose name holds a quote, a backslash and a control byte",
         args=['t"\\\x01.game'], files={'t"\\\x01.game': "y = 1\n"}, exit=1,
         stderr='"t\\"\\\\\\001.game":1: unknown variable y\n'),
]

# A file that cannot be read for its mode (root reads any file).
if os.geteuid() != 0:
    cases.append(in_shell(
        "main file that may not be read",
        'chmod 000 main.game && "$0" main.game; s=$?; chmod 644 main.game; exit $s',
        'cannot open "main.game": Permission denied'))

run_cases(GAMEC, cases)
