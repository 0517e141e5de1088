// Caskel, the Brainfuck interpreter: the settings of the run, and the
// functions of the small parts that the others call, each with its file.
#pragma once

#include <cstddef>
#include <cstdint>

// The dialect of the run: plain Brainfuck, the extended mode, or one of the
// Types I to III of "Extended brainfuck", each Type with the commands of
// those before it.
enum Dialect { DIALECT_PLAIN, DIALECT_EXTENDED_MODE, DIALECT_TYPE_I, DIALECT_TYPE_II,
               DIALECT_TYPE_III };

// Settings filled by ParseArguments.
extern const char* sourceFileName;
extern int debugFlag;
extern uint16_t reverseFuckFlag;
extern Dialect dialectMode;

// The most loops that may be open at once.
const int LOOP_LIMIT = 32;

// Reads the command line (arguments.cpp); 1 when the run may start, 0
// after a refusal.
int ParseArguments(int argc, char** argv);

// Standard output (output.cpp): each function gives 0, and sets
// outputFailed, when its write fails.
extern int outputFailed;
int PutCell(int value);
int WriteNumber(int value);
int WriteText(const char* format, ...) __attribute__((format(printf, 1, 2)));
int WriteBlock(const char* bytes, size_t length);

// Writes the cells from 0 to the highest cell (dump.cpp).
void DumpCells();

// The break prompt (break_prompt.cpp), with the cell index of runState: 0
// when its answer ends the run.
int BreakPrompt();

// Runs the loaded text (run.cpp); 0 when the memory ran out during the run.
int RunText();

// Reads console keys (console.cpp) until a digit comes, echoing the
// printable ones to the terminal (an extended key is read whole and is
// never a digit); returns the digit's value 0 to 9, or -1 when there is no
// console to read: no /dev/tty to open, a terminal whose settings cannot
// be read, or a terminal that gives no more bytes (closed or hung up).
int ReadConsoleDigit();
