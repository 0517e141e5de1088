// The Brainfuck forms of the game frame (LANGUAGE.md): every statement,
// operator and block is written here as its exact sequence of commands.
// The writer keeps track of the cell the pointer stands on, so callers name
// cells and the writer puts in the moves between them.
#pragma once

#include "operators.h"

#include <string>
#include <vector>

// Fixed cells of the frame.
const int RUN_FLAG = 0;
const int CONTROL_TOKEN = 1;
const int STATEMENT_FLAG = 2;
// Multiplier of constants and print runs, copy buffer of every load, flag
// of comparisons and of the number printer; 0 between two statements.
const int SCRATCH_CELL = 3;
const int FIRST_PRINT_CELL = 4;   // print runs use cells 4 to 9
const int WORK_CELL = 10;         // stack level 0; levels 1 to 3 follow it

// Cells 4 to 7 as the work cells of the operators and the number printer,
// 0 between two statements like the print cells they share.
const int DIFFERENCE_CELL = 4;    // equal, not equal: A less B
const int RIGHT_COUNT_CELL = 4;   // greater, less: B, less each unit taken from A
const int STEPS_CELL = 5;         // greater, less: the steps left to count
const int ZERO_TEST_CELL = 6;     // greater, less: a copy of cell 7, tested for 0
const int LEFT_COUNT_CELL = 7;    // greater, less: A, less one each step
const int OPERAND_COPY_CELL = 4;  // and, or: the right operand is copied through it
const int HUNDREDS_CELL = 4;      // the number printer's digits
const int TENS_CELL = 5;
const int UNITS_CELL = 6;
const int CARRY_TEST_CELL = 7;    // the number printer: a digit less 10, tested for 0

struct Writer {
    std::string text;
    int cell = 0;          // where the pointer stands
    long commands = 0;     // Brainfuck commands written so far
};

// Primitive steps.
void moveTo(Writer& w, int cell);
void add(Writer& w, int cell, int amount);
void clear(Writer& w, int cell);
void setTo(Writer& w, int cell, int value);
void open(Writer& w, int cell);      // '[' on cell
void close(Writer& w, int cell);     // ']' on cell
void output(Writer& w, int cell);
void input(Writer& w, int cell);
void newLine(Writer& w);             // a line break in the text only
void moveInto(Writer& w, int from, const std::vector<int>& to);

// Loads into the cell of a stack level.
void loadConstant(Writer& w, int target, int value);
void loadVariable(Writer& w, int target, int variable);

// Operators on the cells a (level d) and b (level d+1).
void applyOperator(Writer& w, Operator op, int a, int b);
void logicalNot(Writer& w);          // on cell 10 only

// Array accesses; index is the index cell H of the array.
void arrayRead(Writer& w, int index, int target);  // index already in H
void arrayWrite(Writer& w, int index);             // index in H, value in H-1

// Output statements.
struct PrintPlan {
    int factor;
    std::vector<int> multiples;  // one per print cell, from cell 4 upward
};
PrintPlan planPrintRun(const std::string& text);
void printRun(Writer& w, const std::string& text, const PrintPlan& plan);
void lineEnd(Writer& w);
void printNumber(Writer& w);         // the value in cell 10, used up

// Blocks and jumps of the chain.
void tokenBlock(Writer& w);
void openStatementBlock(Writer& w);
void closeStatementBlock(Writer& w);
void labelBlock(Writer& w, int label);
void jump(Writer& w, int label);
void conditionalJump(Writer& w, int label);
void endStatement(Writer& w);
