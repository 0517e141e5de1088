"""Writes a Brainfuck program that animates a ball bouncing in a box on a
terminal, and between frames waits in a delay nest as drawing programs
do: [-]+(200)[>[-]+(200)[>[-]+(100)[-]<-]<-]. The box is drawn once; each
frame then places the cursor with escape sequences, rubs the ball out,
moves it (turning it back at the walls), draws it anew and writes the
number of the frame below the box, so that a frame writes a few bytes and
the work between the delays is the motion and the decimal numbers of the
cursor places. No cell leaves 0 to 255.

    python3 bounce.py [FRAMES] > bounce.b    (FRAMES a multiple of 250)
"""

import sys

from bfgen import Program

FRAMES = int(sys.argv[1]) if len(sys.argv) > 1 else 8000
WIDTH, HEIGHT = 40, 16
FRAMES_A_ROUND = 250
assert FRAMES % FRAMES_A_ROUND == 0

g = Program()
rounds, frames = g.cells(2)
# The ball's place on the screen (the box's top left corner is row 1,
# column 1), the room it has before each wall, and its heading.
column, row, right_room, left_room, down_room, up_room, rightwards, downwards = g.cells(8)
# The frame number in decimal, ones first; each digit beside its
# countdown to the carry.
digits = g.cells(4)
digits_left = g.cells(4)
char = g.cell()
delay = g.cells(3)
for scratch in g.cells(12):
    g.free_temps.append(scratch)


def write(text):
    g.write(text, char)


def place_cursor(at_row, at_column):
    write("\x1b[")
    g.write_decimal(at_row)
    write(";")
    g.write_decimal(at_column)
    write("H")


def place_cursor_at(row_number, column_number):
    """place_cursor at a place known to the generator."""
    with g.temps(2) as (at_row, at_column):
        g.add(at_row, row_number)
        g.add(at_column, column_number)
        place_cursor(at_row, at_column)
        g.clear(at_row)
        g.clear(at_column)


def draw_box():
    write("\x1b[2J\x1b[H")
    for line in range(HEIGHT + 2):
        edge = line in (0, HEIGHT + 1)
        write(("+" + "-" * WIDTH + "+") if edge else "|")
        if not edge:
            # The inside is left as the clearing made it.
            place_cursor_at(line + 1, WIDTH + 2)
            write("|")
        write("\n")


def move_ball(place, forward_room, back_room, forwards):
    """One step along one axis; at a wall the ball turns back first."""
    with g.if_zero(forward_room):
        g.clear(forwards)
    with g.if_zero(back_room):
        g.set(forwards, 1)
    with g.temps(2) as (ahead, back):
        g.copy(forwards, ahead)
        g.add(back, 1)
        with g.if_flag(ahead):
            g.clear(back)
            g.add(place, 1)
            g.add(forward_room, -1)
            g.add(back_room, 1)
        with g.if_flag(back):
            g.add(place, -1)
            g.add(back_room, -1)
            g.add(forward_room, 1)


def count_frame():
    """The frame number one up, carried from digit to digit."""
    with g.temps(2) as (carry, next_carry):
        g.add(carry, 1)
        for digit, left in zip(digits, digits_left):
            with g.if_flag(carry):
                with g.count_digit_up(digit, left):
                    g.add(next_carry, 1)
            g.move(next_carry, {carry: 1})
        g.clear(carry)


def write_frame_number():
    place_cursor_at(HEIGHT + 3, 1)
    write("frame ")
    for digit in reversed(digits):
        g.add(digit, ord("0"))
        g.output(digit)
        g.add(digit, -ord("0"))


def wait():
    first, second, third = delay
    g.set(first, 200)
    with g.loop(first):
        g.set(second, 200)
        with g.loop(second):
            g.set(third, 100)
            g.clear(third)
            g.add(second, -1)
        g.add(first, -1)


draw_box()
# The ball starts in the top left corner of the inside, heading down right.
g.add(column, 2)
g.add(row, 2)
g.add(right_room, WIDTH - 1)
g.add(down_room, HEIGHT - 1)
g.add(rightwards, 1)
g.add(downwards, 1)
for left in digits_left:
    g.add(left, 10)
place_cursor(row, column)
write("O")
g.add(rounds, FRAMES // FRAMES_A_ROUND)
with g.loop(rounds):
    g.add(rounds, -1)
    g.add(frames, FRAMES_A_ROUND)
    with g.loop(frames):
        g.add(frames, -1)
        place_cursor(row, column)
        write(" ")
        move_ball(column, right_room, left_room, rightwards)
        move_ball(row, down_room, up_room, downwards)
        place_cursor(row, column)
        write("O")
        count_frame()
        write_frame_number()
        wait()
place_cursor_at(HEIGHT + 4, 1)

sys.stdout.write(g.text())
