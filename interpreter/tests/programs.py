"""Whole programs: a rot13, nested loops with a cell dump, and one program
for each dialect."""

import codecs

from casetest import run_cases
from caskelcase import caskel, dump, source, source_case as case


def rot13(data):
    return codecs.encode(data.decode("latin-1"), "rot13").encode("latin-1")


# Every byte but 255, which the program reads as the end of its input.
EVERY_BYTE = bytes(range(255))
TRIANGLE = b"*\n**\n***\n****\n*****\n"
# The triangle as ReverseFuck writes it: the eight commands traded in pairs.
REVERSED_TRIANGLE = source("triangle.b").translate(bytes.maketrans(b"+-<>[].,", b"-+><][,."))

run_cases(caskel(), [
    case("rot13 of a sentence", source("rot13.b"), stdin="Hello, World! Zebra 42 nz",
         stdout="Uryyb, Jbeyq! Mroen 42 am"),
    case("rot13 of every byte value", source("rot13.b"), stdin=EVERY_BYTE,
         stdout=rot13(EVERY_BYTE)),
    case("rot13 twice gives the text back", source("rot13.b"), stdin=rot13(b"Twice Round"),
         stdout="Twice Round"),
    case("nested loops with a cell dump", source("triangle.b"), ["-d"],
         stdout=TRIANGLE + dump([0, 5, 42, 10, 0]).encode()),
    case("ReverseFuck: the triangle with its commands traded", REVERSED_TRIANGLE, ["-rf", "-d"],
         stdout=TRIANGLE + dump([0, 5, 42, 10, 0]).encode()),
    case("extended mode: counting with numbers, a block and a stop", source("count.b"),
         ["-e", "-d"], stdout="1 2 3 4 5 6 7 8 9 10\n" + dump([0, 10, 32, 10])),
    case("Type I: binary digits of each input byte", source("bits.b"), ["-x"],
         stdin="Hi\x00\xfe", stdout="01001000\n01101001\n00000000\n11111110\n"),
    case("Type II: squares in decimal", source("squares.b"), ["-x2", "-d"],
         stdout="1 4 9 16 25 36 49 64 81 " + dump([0, 9, 0, 0, 0, 0, 32], storage=80)),
    case("Type III: data bytes and the number command", source("sum.b"), ["-x3", "-d"],
         stdout="7 + 5 = 12\n" + dump([7, 10], storage=7)),
], title="caskel whole programs")
