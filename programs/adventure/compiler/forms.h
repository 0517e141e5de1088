// The Brainfuck forms of the game frame: every statement, operator and
// block is written here as the exact sequence of commands of the scheme.
// The writer keeps track of the cell the pointer stands on, so callers name
// cells and the writer puts in the moves between them.
#pragma once

#include <string>
#include <vector>

// Fixed cells of the frame.
const int RUN_FLAG = 0;
const int CONTROL_TOKEN = 1;
const int STATEMENT_FLAG = 2;
const int MULTIPLIER = 3;
const int FIRST_PRINT_CELL = 4;
const int WORK_CELL = 10;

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
void newLine(Writer& w);             // a line break in the text only
void moveInto(Writer& w, int from, const std::vector<int>& to);

// Loads into the cell of a stack level.
void loadConstant(Writer& w, int target, int value);
void loadVariable(Writer& w, int target, int variable);

// Operators on the cells a (level d) and b (level d+1).
enum Operator { ADD, SUBTRACT, EQUAL, NOT_EQUAL, GREATER, LESS, AND, OR };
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
