// Code generation: the syntax tree into the Brainfuck text of the game
// frame, statement by statement through the forms, with the cells of the
// layout and the figures of the statistics gathered on the way.
#pragma once

#include "layout.h"
#include "syntax.h"

#include <string>
#include <vector>

struct Statistics {
    long groups = 0, labels = 0, jumpsConditional = 0, jumpsUnconditional = 0;
    long jumpsForward = 0, jumpsBackward = 0, printRuns = 0, printCharacters = 0;
    long lineEnds = 0, numbers = 0, characters = 0, inputReads = 0;
    long arrayAccesses = 0, constants = 0, comparisons = 0;
};

struct Compiled {
    std::string text;    // the Brainfuck text
    long commands = 0;   // its count of commands
    std::vector<Holder> holders;
    Statistics stats;
};

Compiled generateProgram(const std::vector<Stmt>& statements);
