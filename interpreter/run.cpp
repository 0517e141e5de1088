// The run of the loaded text: the program form where the text has one,
// and the command loop, which carries out the text byte by byte with its
// loop stack, for every other text and wherever the program form hands
// over.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "caskel.h"
#include "commands.h"
#include "program.h"
#include "run_state.h"

// The forward scan of each `[` byte of the text, made the first time the
// command loop skips a loop: the position behind the `]` where counting
// every bracket byte comes back to 0, or NO_SCAN_END.
static uint32_t* openPositions;
static uint32_t* scanEnds;
static size_t openCount;
static const uint32_t NO_SCAN_END = UINT32_MAX;

static int FindScanEnds()
{
    for (uint32_t q = 0; q < textLength; q++)
        openCount += text[q] == '[';
    openPositions = static_cast<uint32_t*>(malloc((openCount + 1) * sizeof(uint32_t)));
    scanEnds = static_cast<uint32_t*>(malloc((openCount + 1) * sizeof(uint32_t)));
    size_t* open = static_cast<size_t*>(malloc((openCount + 1) * sizeof(size_t)));
    if (openPositions == nullptr || scanEnds == nullptr || open == nullptr) {
        free(open);
        return 0;
    }
    size_t opens = 0, depth = 0;
    for (uint32_t q = 0; q < textLength; q++) {
        if (text[q] == '[') {
            openPositions[opens] = q;
            scanEnds[opens] = NO_SCAN_END;
            open[depth++] = opens++;
        } else if (text[q] == ']' && depth > 0) {
            scanEnds[open[--depth]] = q + 1;
        }
    }
    free(open);
    return 1;
}

// The forward scan of the `[` at `at`; 0 in `*failed` when memory runs out.
static uint32_t ScanEnd(uint32_t at, int* failed)
{
    if (openPositions == nullptr && !FindScanEnds()) {
        *failed = 1;
        return NO_SCAN_END;
    }
    return scanEnds[std::lower_bound(openPositions, openPositions + openCount, at) - openPositions];
}

// Empties the cache, so that a later scan counts the text's `[` bytes anew.
static void FreeScanEnds()
{
    free(openPositions);
    free(scanEnds);
    openPositions = scanEnds = nullptr;
    openCount = 0;
}

static void RuntimeError(unsigned long position, const char* what)
{
    WriteText("Runtime error (%lu): %s", position, what);
}

// Carries out the text from `at` with the cell index and the highest cell
// of runState and the `loopDepth` positions behind the entered `[` in
// `loopStack`; 0 when memory runs out.
static int RunCommands(uint32_t at, uint32_t* loopStack, int loopDepth)
{
    const char* noMatchingEnd = reverseFuckFlag ? "no matching '['\n" : "no matching ']'\n";
    const char* noMatchingStart = reverseFuckFlag ? "no matching ']'\n" : "no matching '['\n";
    unsigned char* cells = runState.cells;
    size_t p = runState.p;
    size_t highest = runState.highest;
    int memoryLeft = 1;
    while (at < textLength) {
        uint32_t command = at;
        at++;
        switch (commandOf[text[command]]) {
        case CMD_COMMENT:
            break;
        case CMD_PLUS:
            cells[p]++;
            break;
        case CMD_MINUS:
            cells[p]--;
            break;
        case CMD_RIGHT:
            p++;
            if (p >= runState.size) {
                if (!GrowTape(p)) {
                    memoryLeft = 0;
                    at = textLength;
                    break;
                }
                cells = runState.cells;
            }
            if (p > highest)
                highest = p;
            break;
        case CMD_LEFT:
            if (p == 0) {
                RuntimeError(command, "cell index out of range (<0)\n");
                at = textLength;
                break;
            }
            p--;
            break;
        case CMD_OUTPUT:
            if (!PutCell(cells[p]))
                at = textLength;
            break;
        case CMD_INPUT:
            cells[p] = static_cast<unsigned char>(getchar());
            break;
        case CMD_OPEN:
            if (cells[p] == 0) {
                int failed = 0;
                uint32_t end = ScanEnd(command, &failed);
                if (failed) {
                    memoryLeft = 0;
                    at = textLength;
                } else if (end == NO_SCAN_END) {
                    RuntimeError(textLength, noMatchingEnd);
                    at = textLength;
                } else {
                    at = end;
                }
            } else if (loopDepth == LOOP_LIMIT) {
                WriteText("Runtime error (%lu): loop limit exceeded (%d)\n",
                       static_cast<unsigned long>(command), LOOP_LIMIT);
                at = textLength;
            } else {
                loopStack[loopDepth++] = at;
            }
            break;
        case CMD_CLOSE:
            if (loopDepth == 0) {
                RuntimeError(command, noMatchingStart);
                at = textLength;
            } else if (cells[p] != 0) {
                at = loopStack[loopDepth - 1];
            } else {
                loopDepth--;
            }
            break;
        case CMD_STOP:
            at = textLength;
            break;
        case CMD_RANDOM:
            cells[p] = rand() % 256;
            break;
        case CMD_ZERO:
            cells[p] = 0;
            break;
        case CMD_COMMENT_LINE:
            at = CommentLineEnd(at);
            break;
        case CMD_TO_CELL_ZERO:
            p = 0;
            break;
        case CMD_WRITE_NUMBER:
            if (!WriteNumber(cells[p]))
                at = textLength;
            break;
        case CMD_BLOCK:
            if (cells[p] != 0) {
                const void* colon = memchr(text + at, ':', textLength - at);
                if (colon == nullptr) {
                    RuntimeError(textLength, "no matching ':'\n");
                    at = textLength;
                } else {
                    at = uint32_t(static_cast<const unsigned char*>(colon) - text) + 1;
                }
            }
            break;
        case CMD_BREAK_PROMPT:
            runState.p = p;
            runState.highest = highest;
            if (!BreakPrompt())
                at = textLength;
            break;
        case CMD_STORE:
            storageCell = cells[p];
            break;
        case CMD_FETCH:
            cells[p] = storageCell;
            break;
        case CMD_SHIFT_RIGHT:
            cells[p] >>= 1;
            break;
        case CMD_SHIFT_LEFT:
            cells[p] <<= 1;
            break;
        case CMD_COMPLEMENT:
            cells[p] = ~cells[p];
            break;
        case CMD_XOR_STORAGE:
            cells[p] ^= storageCell;
            break;
        case CMD_AND_STORAGE:
            cells[p] &= storageCell;
            break;
        case CMD_OR_STORAGE:
            cells[p] |= storageCell;
            break;
        case CMD_SUBTRACT_STORAGE:
            cells[p] -= storageCell;
            break;
        case CMD_MULTIPLY_STORAGE:
            cells[p] *= storageCell;
            break;
        case CMD_ADD_STORAGE:
            cells[p] += storageCell;
            break;
        case CMD_DIVIDE_STORAGE:
            if (storageCell == 0) {
                RuntimeError(command, "division by zero\n");
                at = textLength;
            } else {
                cells[p] /= storageCell;
            }
            break;
        case CMD_DIGIT_KEY: {
            int digit = ReadConsoleDigit();
            if (digit < 0) {
                RuntimeError(command, "no console to read a key from\n");
                at = textLength;
            } else {
                cells[p] = digit;
            }
            break;
        }
        case CMD_NEXT_BYTE:
            if (at < textLength) {
                cells[p] = text[at];
                at++;
            } else {
                RuntimeError(command, "no character following a '\n");
            }
            break;
        }
    }
    runState.p = p;
    runState.highest = highest;
    return memoryLeft;
}

// The command loop takes over at ops[at]: its loop stack holds the loops
// that enclose that op. It needs neither the ops nor their machine code,
// which are given back first: where the tape could not grow, their memory
// may be what it lacked.
static int HandOver(Program& program, size_t at)
{
    uint32_t loopStack[LOOP_LIMIT];
    int loopDepth = 0;
    for (size_t i = 0; i < at; i++) {
        const Op& op = program.ops[i];
        if (op.kind == O_OPEN && (JumpTarget(op) == NO_TARGET || size_t(JumpTarget(op)) > at))
            loopStack[loopDepth++] = op.position + 1;
    }
    uint32_t position = program.ops[at].position;
    FreeProgram(program);
    return RunCommands(position, loopStack, loopDepth);
}

int RunText()
{
    if (textLength == 0)
        return 1;
    Program program;
    DecodeProgram(program);
    int memoryLeft = 1;
    if (program.ops == nullptr) {
        uint32_t loopStack[LOOP_LIMIT];
        memoryLeft = RunCommands(0, loopStack, 0);
    } else {
        size_t at = RunOps(program, 0);
        if (program.ops[at].kind != O_END)
            memoryLeft = HandOver(program, at);
    }
    FreeProgram(program);
    FreeScanEnds();
    return memoryLeft;
}
