// The command loop of Caskel. It carries out the decoded steps one by one
// and, where a stretch begins and its checks pass, the whole stretch at once.
#include <cstdio>
#include <cstdlib>

#include "caskel.h"
#include "steps.h"
#include "stretch.h"

static void RuntimeError(unsigned long position, const char* what)
{
    printf("Runtime error (%lu): %s", position, what);
}

// The `<` of a row that fails at cell 0, after `cellsMoved` of them passed.
static uint32_t FailingLeftPosition(const Step& step, uint32_t cellsMoved)
{
    uint32_t at = step.position;
    for (;; at++)
        if (text[at] == '<') {
            if (cellsMoved == 0)
                return at;
            cellsMoved--;
        }
}

static void FreeAll()
{
    FreeSteps();
    FreeStretches();
}

int RunText()
{
    if (textLength == 0)
        return 1;
    if (!DecodeText() || !BuildStretches()) {
        FreeAll();
        return 0;
    }

    const char* noMatchingEnd = reverseFuckFlag ? "no matching '['\n" : "no matching ']'\n";
    const char* noMatchingStart = reverseFuckFlag ? "no matching ']'\n" : "no matching '['\n";
    const char* leftOfCellZero = "cell index out of range (<0)\n";
    const uint32_t stopped = textLength;  // a position that ends the command loop

    unsigned char* cells = tape;
    size_t size = tapeSize;
    // Wide enough that a move past the last cell that a 32-bit tape size
    // allows cannot wrap around to cell 0.
    size_t p = 0;
    size_t highest = 0;
    uint32_t loopStack[LOOP_LIMIT];  // positions behind the entered `[`
    int loopDepth = 0;
    int memoryLeft = 1;
    uint32_t at = 0;

    // Makes cell `index` part of the tape and of the cells reached so far;
    // when the tape cannot grow that far, the run stops for lack of memory.
    auto reachCell = [&](size_t index) {
        if (index >= size) {
            if (!GrowTape(index)) {
                memoryLeft = 0;
                at = stopped;
                return false;
            }
            cells = tape;
            size = tapeSize;
        }
        if (index > highest)
            highest = index;
        return true;
    };

    while (at < textLength) {
        const Step& step = steps[at];
        if (step.stretch != 0) {
            const Stretch& stretch = stretches[step.stretch - 1];
            // Cells that the stretch may reach beyond the tape are added
            // before it runs; the highest cell is kept apart, so they show
            // nowhere until a command reaches them.
            int tapeHolds = p + stretch.needRight < size;
            if (!tapeHolds && stretch.needRight <= LONGEST_GROWTH_AHEAD &&
                GrowTape(p + stretch.needRight)) {
                cells = tape;
                size = tapeSize;
                tapeHolds = 1;
            }
            if (p >= stretch.needLeft && tapeHolds &&
                loopDepth + stretch.loopNeed <= uint32_t(LOOP_LIMIT)) {
                uint32_t first = CodeOf(step.stretch - 1);
                if (first == NO_CODE)
                    goto stepByStep;  // no memory for the instructions
                RunCode(first, cells + p, p, highest);
                if (p + stretch.highestMove > highest)
                    highest = p + stretch.highestMove;
                p += stretch.move;
                at = stretch.end;
                continue;
            }
        }
    stepByStep:
        at = step.next;
        switch (step.op) {
        case NOP:
            break;
        case ADD:
            cells[p] += step.amount;
            break;
        case RIGHT:
            p += step.count;
            if (!reachCell(p))
                break;
            cells[p] += step.amount;
            break;
        case LEFT:
            if (p < step.count) {
                RuntimeError(FailingLeftPosition(step, p), leftOfCellZero);
                p = 0;
                at = stopped;
                break;
            }
            p -= step.count;
            cells[p] += step.amount;
            break;
        case OUTPUT:
            putchar(cells[p]);
            break;
        case INPUT:
            cells[p] = static_cast<unsigned char>(getchar());
            break;
        case CLOSE:
            if (loopDepth == 0) {
                RuntimeError(step.position, noMatchingStart);
                at = stopped;
            } else if (cells[p] != 0) {
                at = loopStack[loopDepth - 1];
            } else {
                loopDepth--;
            }
            break;
        case OPEN:
        case CLEAR:
        case MULTIPLY:
        case SCAN_RIGHT:
        case SCAN_LEFT:
            if (cells[p] == 0) {
                if (step.jump == NO_MATCH) {
                    RuntimeError(textLength, noMatchingEnd);
                    at = stopped;
                } else {
                    at = step.jump;
                }
                break;
            }
            if (loopDepth == LOOP_LIMIT) {
                printf("Runtime error (%lu): loop limit exceeded (%d)\n",
                       static_cast<unsigned long>(step.position), LOOP_LIMIT);
                at = stopped;
                break;
            }
            if (step.op == CLEAR) {
                cells[p] = 0;
            } else if (step.op == MULTIPLY &&
                       p >= uint32_t(-multiplyLoops[step.count].lowestOffset)) {
                const MultiplyLoop& loop = multiplyLoops[step.count];
                if (!reachCell(p + loop.highestOffset))
                    break;
                unsigned char passes = loop.originStep == 255 ? cells[p] : 256 - cells[p];
                for (uint32_t i = 0; i < loop.termCount; i++) {
                    const Term& term = terms[loop.firstTerm + i];
                    cells[p + term.offset] += static_cast<unsigned char>(term.factor * passes);
                }
                cells[p] = 0;
            } else if (step.op == SCAN_RIGHT) {
                do {
                    p += step.count;
                    if (!reachCell(p))
                        break;
                } while (cells[p] != 0);
            } else if (step.op == SCAN_LEFT) {
                do {
                    if (p < step.count) {
                        RuntimeError(FailingLeftPosition(steps[step.position + 1], p),
                                     leftOfCellZero);
                        p = 0;
                        at = stopped;
                        break;
                    }
                    p -= step.count;
                } while (cells[p] != 0);
            } else {
                // An open loop, or a multiplication whose body would leave
                // the tape on the left: the body runs command by command.
                loopStack[loopDepth++] = step.position + 1;
                at = step.position + 1;
            }
            break;
        case STOP:
            at = stopped;
            break;
        case RANDOM:
            cells[p] = rand() % 256;
            break;
        case ZERO:
            cells[p] = 0;
            break;
        case TO_CELL_ZERO:
            p = 0;
            break;
        case WRITE_NUMBER:
            printf("%d", cells[p]);
            break;
        case BLOCK:
            if (cells[p] != 0) {
                if (step.jump == NO_MATCH) {
                    RuntimeError(textLength, "no matching ':'\n");
                    at = stopped;
                } else {
                    at = step.jump;
                }
            }
            break;
        case BREAK_PROMPT:
            highestCell = highest;
            printf("\nBREAK BREAK BREAK BREAK BREAK BREAK BREAK\n");
            DumpCells();
            printf("Current cell: %d\n", int(p));
            printf("Enter to continue, 'q'+Enter to interrupt: ");
            if ((getchar() & 0xFF) == 'q') {
                printf("Interrupted.\n");
                at = stopped;
            }
            break;
        case STORE:
            storageCell = cells[p];
            break;
        case FETCH:
            cells[p] = storageCell;
            break;
        case SHIFT_RIGHT:
            cells[p] >>= 1;
            break;
        case SHIFT_LEFT:
            cells[p] <<= 1;
            break;
        case COMPLEMENT:
            cells[p] = ~cells[p];
            break;
        case XOR_STORAGE:
            cells[p] ^= storageCell;
            break;
        case AND_STORAGE:
            cells[p] &= storageCell;
            break;
        case OR_STORAGE:
            cells[p] |= storageCell;
            break;
        case SUBTRACT_STORAGE:
            cells[p] -= storageCell;
            break;
        case MULTIPLY_STORAGE:
            cells[p] *= storageCell;
            break;
        case ADD_STORAGE:
            cells[p] += storageCell;
            break;
        case DIVIDE_STORAGE:
            if (storageCell == 0) {
                RuntimeError(step.position, "division by zero\n");
                at = stopped;
            } else {
                cells[p] /= storageCell;
            }
            break;
        case DIGIT_KEY: {
            int digit = ReadConsoleDigit();
            if (digit < 0) {
                RuntimeError(step.position, "no console to read a key from\n");
                at = stopped;
            } else {
                cells[p] = digit;
            }
            break;
        }
        case NEXT_BYTE:
            cells[p] = step.amount;
            break;
        case NEXT_BYTE_MISSING:
            RuntimeError(step.position, "no character following a '\n");
            at = stopped;
            break;
        }
    }

    highestCell = highest;
    FreeAll();
    return memoryLeft;
}
