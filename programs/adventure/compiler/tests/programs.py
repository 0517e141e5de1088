"""Small game programs compiled through gamec, strov and the C compiler,
then run: control flow, operators, the number printer, arrays, prints,
input and the end of a run."""

from casetest import Case, run_cases
from gamechain import build_game

# print number 0 - (E) shows a truth value as 1 or 0.
TRUTH = """var t
var f
t = 0 - 1
f = 0
"""

PROGRAMS = [
    ("backward jump runs nothing after it in the pass", """
var n
n = 0
top:
print "n="
print number n
newline
n = n + 1
if n = 3 goto out
goto top
println "never"
out:
println "done"
""", b"", "n=0\nn=1\nn=2\ndone\n"),

    ("control falls through a label into the group below", """
println "above"
passed:
println "below"
if 0 goto passed
println "end"
""", b"", "above\nbelow\nend\n"),

    ("forward jumps skip to their label in the same pass", """
var x
x = 5
goto over
println "skipped"
over:
if x = 5 goto taken
println "not taken"
taken:
if x = 6 goto never
println "fell through"
never:
""", b"", "fell through\n"),

    ("if-then and if-then-else, true and false", """
var x
x = 1
if x = 1 then
  println "then ran"
endif
if x = 2 then
  println "then ran wrongly"
endif
if x = 1 then
  println "true branch"
else
  println "false branch wrongly"
endif
if x = 2 then
  println "true branch wrongly"
else
  println "false branch"
endif
if x = 1 then
  if x <> 1 then
    println "inner wrongly"
  else
    println "nested else"
  endif
endif
""", b"", "then ran\ntrue branch\nfalse branch\nnested else\n"),

    ("equal and not equal compare exact 16-bit values", TRUTH + """
var big
big = 121 + 121 + 14 + 89
print number 0 - (89 = 89)
print number 0 - (89 = 121)
print number 0 - (big = 89)
print number 0 - (big - 121 - 121 - 14 = 89)
print number 0 - (t = t)
print number 0 - (89 <> 121)
print number 0 - (89 <> 89)
print number 0 - (big <> 89)
newline
""", b"", "10011101\n"),

    ("greater and less on equal values and around 0", TRUTH + """
print number 0 - (5 > 5)
print number 0 - (5 < 5)
print number 0 - (0 < 1)
print number 0 - (5 > 0)
print number 0 - (0 > 0)
print number 0 - (0 < 0)
print number 0 - (1 < 0)
print number 0 - (0 > 1)
print number 0 - (100 > 99)
print number 0 - (99 < 100)
print number 0 - (t > 5)
print number 0 - (5 < t)
newline
""", b"", "001100001111\n"),

    ("and, or and not on -1 and 0", TRUTH + """
var x
print number 0 - (t and t)
print number 0 - (t and f)
print number 0 - (f and t)
print number 0 - (f and f)
print number 0 - (t or f)
print number 0 - (f or t)
print number 0 - (f or f)
print number 0 - (f or 7)
print number 0 - (7 and t)
x = not t
print number 0 - x
x = not f
print number 0 - x
newline
""", b"", "10001101101\n"),

    ("the number printer", """
var n
print number 0
newline
print number 7
newline
print number 10
newline
print number 40
newline
print number 100
newline
print number 105
newline
n = 111 + 111 + 111 + 111 + 111 + 111 + 111 + 111 + 111
print number n
newline
""", b"", "0\n7\n10\n40\n100\n105\n999\n"),

    ("array reads and writes at indexes 0 and 9", """
array a
array b
var k
for k = 0 to 9
  a[k] = k + 20
  b[k] = 5
endfor
a[0] = 50
a[9] = 60
print number a[0]
print " "
print number a[9]
print " "
print number a[0]
print " "
print number a[9]
newline
for k = 0 to 9
  print number a[k]
  print " "
endfor
newline
for k = 0 to 9
  print number b[k]
endfor
newline
print number a[a[1] - 20]
newline
""", b"", "50 60 50 60\n50 21 22 23 24 25 26 27 28 60 \n5555555555\n21\n"),

    ("counted loop bounds and repeat loop", """
var k
var c
for k = 3 to 5
  print number k
endfor
newline
for k = 5 to 4
  println "never"
endfor
print number k
newline
c = 0
repeat
  c = c + 2
until c > 6
print number c
newline
""", b"", "345\n5\n8\n"),

    ("expressions reach stack level 4", """
var a
var x
a = 1
print number a + (a + (a + (a + a)))
newline
x = a = 1 and (a = 1 and (a = 1 and (a = 1)))
print number 0 - x
newline
""", b"", "5\n1\n"),

    ("print runs, characters and line ends", """
print "Say "
print char 34
print "hello"
print char 34
println " ~to~ everyone!"
print char 'A'
newline
""", b"", "Say \"hello\" ~to~ everyone!\nA\n"),

    ("input reads bytes and -1 at the end of input", """
var v
var count
count = 0
repeat
  read v
  if v <> 10 then
    count = count + 1
  endif
until v = 10
print number count
newline
read v
print char v
read v
print number 0 - (v = 0 - 1)
newline
""", b"abc\nZ", "3\nZ1\n"),

    ("the end statement stops the run", """
println "before"
end
println "after"
""", b"", "before\n"),

    ("a run that falls off the last statement stops", """
println "only once"
""", b"", "only once\n"),

    ("includes are inlined at their place", {
        "main.game": 'var x\nx = 4\ninclude "rooms/one.game"\nprintln "main"\n',
        "rooms/one.game": 'print number x\ninclude "two.game"\n',
        "rooms/two.game": 'println " two"\n',
    }, b"", "4 two\nmain\n"),
]


def files_of(program):
    return program if isinstance(program, dict) else {"main.game": program}


cases = [Case(name, stdin=stdin, stdout=stdout, prog=build_game(files_of(program)).exe)
         for name, program, stdin, stdout in PROGRAMS]
run_cases(None, cases)
