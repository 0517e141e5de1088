// Caskel, the Brainfuck interpreter: the settings and the run state that
// its parts share.
#pragma once

#include <cstddef>
#include <cstdint>

// Settings filled by ParseArguments.
extern const char* sourceFileName;
extern uint16_t fileNameCount;
extern int debugFlag;
extern uint16_t reverseFuckFlag;
extern uint16_t dialectMode;  // 0 plain, 1 extended mode, 2 to 4 Types I to III

// Run state.
extern unsigned char* text;
extern uint32_t textLength;
extern unsigned char storageCell;

// The growing tape, its size, the cell index and the highest cell: kept
// here alone for the command loop, the ops and their machine code (which
// reads the fields by their offsets). The ops keep the cell index in a
// local while they run and store it here before every call that reads it.
struct RunState {
    unsigned char* cells;  // moves when the tape grows
    size_t size;
    size_t p;
    size_t highest;
};
extern RunState runState;

const size_t TAPE_STEP = 2048;
const int LOOP_LIMIT = 32;

// Reads the command line; 1 when the run may start, 0 after a refusal.
int ParseArguments(int argc, char** argv);

// Standard output (output.cpp): each function gives 0, and sets
// outputFailed, when its write fails.
extern int outputFailed;
int PutCell(int value);
int WriteNumber(int value);
int WriteText(const char* format, ...) __attribute__((format(printf, 1, 2)));
int WriteBlock(const char* bytes, size_t length);

// Writes the cells from 0 to the highest cell.
void DumpCells();

// Grows the tape of runState in steps of TAPE_STEP cells until it holds
// cell `index`, which lies beyond its end; 0 when the memory runs out.
int GrowTape(size_t index);

// The break prompt, with the cell index of runState: 0 when its answer
// ends the run.
int BreakPrompt();

// Runs the loaded text; 0 when the memory ran out during the run.
int RunText();

// Reads console keys until a digit comes, echoing the printable ones to
// the terminal (an extended key is read whole and is never a digit);
// returns the digit's value 0 to 9, or -1 when there is no console to read.
int ReadConsoleDigit();
