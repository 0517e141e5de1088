// Carrying out the ops of the program form one by one, and handing the
// hot loops to their machine code.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "caskel.h"
#include "machine_switches.h"
#include "program.h"
#include "reserve.h"
#include "run_state.h"

// The entry of program.loopCode for the loop whose O_OPEN is at `open`,
// or where it would stand.
static LoopCode* LoopCodeEntry(const Program& program, size_t open)
{
    return std::lower_bound(program.loopCode, program.loopCode + program.loopCodeCount,
                            uint32_t(open),
                            [](const LoopCode& entry, uint32_t at) { return entry.open < at; });
}

static MachineCode CodeOfLoop(const Program& program, size_t open)
{
    return LoopCodeEntry(program, open)->code;
}

// The machine code of the loop at `open`, whose O_CLOSE has counted a
// round of its passes down to 0: made once they have paid for it, nullptr
// before. A translation that fails is tried again once the passes have
// paid anew, as long as machine code is allowed (memory for it has not
// run out); after that a loop without code only counts on.
static MachineCode CodeOfHotLoop(Program& program, size_t open)
{
    Op& close = program.ops[JumpTarget(program.ops[open]) - 1];
    LoopCode* entry = LoopCodeEntry(program, open);
    int listed = entry != program.loopCode + program.loopCodeCount && entry->open == open;
    if (listed && entry->code != nullptr)
        return entry->code;
    if (!machineCodeAllowed) {
        close.amount = UINT8_MAX;
        return nullptr;
    }
    if (!listed) {
        size_t index = size_t(entry - program.loopCode);
        if (!Reserve(program.loopCode, program.loopCodeCapacity, program.loopCodeCount)) {
            machineCodeAllowed = 0;
            return nullptr;
        }
        entry = program.loopCode + index;
        memmove(entry + 1, entry, (program.loopCodeCount - index) * sizeof(LoopCode));
        program.loopCodeCount++;
        *entry = {uint32_t(open), 0, nullptr};
    }
    uint32_t passes = PassesToPay(size_t(JumpTarget(program.ops[open])) - open);
    entry->passes += CountdownFor(passes - entry->passes);  // the round that has ended
    if (entry->passes < passes) {
        close.amount = CountdownFor(passes - entry->passes);
        return nullptr;
    }
    entry->passes = 0;
    close.amount = CountdownFor(passes);
    entry->code = TranslateLoop(program, open);
    if (entry->code != nullptr)
        program.ops[open].flags |= OPEN_MACHINE_CODE;
    return entry->code;
}

static void RaiseHighest(size_t& highest, size_t cell)
{
    if (cell > highest)
        highest = cell;
}

enum FoldOutcome { FOLD_DONE, FOLD_GUARDED, FOLD_HANDS_OVER };

// Carries out the folded loop `loop` on the cell at `index`, which is not
// 0 and on the tape with the cells up to its highestOffset; where it would
// reach left of cell 0 or never end, it hands over. Inlined: it runs as
// often as the ops around it.
[[gnu::always_inline]] static inline FoldOutcome CarryOutFold(const Program& program,
                                                             const FoldedLoop& loop,
                                                             unsigned char* cells, size_t index,
                                                             int tracksHighest)
{
    if (loop.lowestOffset < 0 && int64_t(index) + loop.lowestOffset < 0)
        return FOLD_HANDS_OVER;
    unsigned char* cell = &cells[index];
    const Term* term = program.terms + loop.firstTerm;
    unsigned char passes = static_cast<unsigned char>(*cell * loop.passFactor);
    // Copy and multiply loops, the most frequent, take the short way.
    if ((loop.stepShift | loop.guardCount | loop.setCount) != 0) {
        if (!FoldedLoopEnds(loop.stepShift, *cell))
            return FOLD_HANDS_OVER;
        for (const Term* end = term + loop.guardCount; term < end; term++)
            if (cell[term->offset] != term->amount)
                return FOLD_GUARDED;
        for (const Term* end = term + loop.setCount; term < end; term++)
            cell[term->offset] = term->amount;
        passes = FoldedPasses(loop.stepShift, loop.passFactor, *cell);
    }
    if (tracksHighest)
        RaiseHighest(runState.highest, index + loop.highestOffset);
    for (const Term* end = term + loop.addCount; term < end; term++)
        cell[term->offset] += static_cast<unsigned char>(term->amount * passes);
    *cell = 0;
    return FOLD_DONE;
}

// With g++ and clang each op ends by jumping straight to the handler of
// the next one, through a table of label addresses (an extension of both
// compilers); the processor predicts those jumps far better than the one
// jump of a switch. Other compilers get the switch, and so does a test
// build that defines CASKEL_SWITCH_DISPATCH, to keep it working.
#if defined(__GNUC__) && !defined(CASKEL_SWITCH_DISPATCH)
#define COMPUTED_GOTO
#endif
#ifdef COMPUTED_GOTO
#define OP(kind) kind##_handler
#define HANDLER_ADDRESS(kind) &&kind##_handler,
#define NEXT_OP                                \
    do {                                       \
        op = &ops[++at];                       \
        goto* handlers[op->kind];              \
    } while (0)
#else
#define OP(kind) case kind
#define NEXT_OP continue
#endif
// The cell of an op inside a segment, where the segment's O_CHECK has made
// sure that it is on the tape. The other ops' offsets name no cell (a
// reach, a move, a stride), and no pointer is formed from them.
#define CELL cells[p + op->offset]

size_t RunOps(Program& program, size_t at)
{
    Op* const ops = program.ops;
    const int tracksHighest = program.tracksHighest;
    unsigned char* cells = runState.cells;
    size_t p = runState.p;
    Op* op;
    MachineCode code;
#ifdef COMPUTED_GOTO
    static const void* const handlers[] = {PROGRAM_OPS(HANDLER_ADDRESS)};
    at--;
    NEXT_OP;
    {
#else
    for (;; at++) {
        op = &ops[at];
        switch (op->kind) {
#endif
        OP(O_CHECK):
            if (op->offset < 0 && p < size_t(-int64_t(op->offset)))
                goto handOver;
            if (p + HighestReach(*op) >= runState.size) {
                if (!GrowTape(p + HighestReach(*op)))
                    goto handOver;
                cells = runState.cells;
            }
            NEXT_OP;
        OP(O_MOVE):
            if (tracksHighest)
                RaiseHighest(runState.highest, p + HighestReach(*op));
            p += op->offset;
            NEXT_OP;
        OP(O_ADD):
            CELL += op->amount;
            NEXT_OP;
        OP(O_SET):
            CELL = op->amount;
            NEXT_OP;
        OP(O_OUTPUT):
            if (!PutCell(CELL))
                goto endOfRun;
            NEXT_OP;
        OP(O_INPUT):
            CELL = static_cast<unsigned char>(getchar());
            NEXT_OP;
        OP(O_FOLDED_LOOP):
            if (CELL != 0) {
                const FoldedLoop& loop = program.foldedLoops[FoldIndex(*op)];
                if (CarryOutFold(program, loop, cells, p + op->offset, tracksHighest) ==
                    FOLD_HANDS_OVER) {
                    if (tracksHighest)
                        RaiseHighest(runState.highest, p + loop.reachedBefore);
                    p += op->offset;
                    goto handOver;
                }
            }
            NEXT_OP;
        OP(O_WRITE_NUMBER):
            if (!WriteNumber(CELL))
                goto endOfRun;
            NEXT_OP;
        OP(O_RANDOM):
            CELL = rand() % 256;
            NEXT_OP;
        OP(O_STORE):
            storageCell = CELL;
            NEXT_OP;
        OP(O_FETCH):
            CELL = storageCell;
            NEXT_OP;
        OP(O_SHIFT_RIGHT):
            CELL >>= 1;
            NEXT_OP;
        OP(O_SHIFT_LEFT):
            CELL <<= 1;
            NEXT_OP;
        OP(O_COMPLEMENT):
            CELL = ~CELL;
            NEXT_OP;
        OP(O_XOR_STORAGE):
            CELL ^= storageCell;
            NEXT_OP;
        OP(O_AND_STORAGE):
            CELL &= storageCell;
            NEXT_OP;
        OP(O_OR_STORAGE):
            CELL |= storageCell;
            NEXT_OP;
        OP(O_SUBTRACT_STORAGE):
            CELL -= storageCell;
            NEXT_OP;
        OP(O_MULTIPLY_STORAGE):
            CELL *= storageCell;
            NEXT_OP;
        OP(O_ADD_STORAGE):
            CELL += storageCell;
            NEXT_OP;
        OP(O_OPEN):
            if (cells[p] == 0) {
                if (JumpTarget(*op) == NO_TARGET)
                    goto handOver;
                at = JumpTarget(*op) - 1;
                NEXT_OP;
            }
            if (op->flags & OPEN_AT_LIMIT)
                goto handOver;
            if (op->flags & OPEN_MACHINE_CODE) {
                code = CodeOfLoop(program, at);
                goto runCode;
            }
            NEXT_OP;
        OP(O_CLOSE_FOLDING):
            if (cells[p] != 0) {
                FoldOutcome outcome = CarryOutFold(program, program.foldedLoops[EndFoldIndex(*op)],
                                                   cells, p, tracksHighest);
                if (outcome == FOLD_HANDS_OVER)
                    goto handOver;
                if (outcome == FOLD_GUARDED) {
                    at = JumpTarget(*op) - 1;
                    if (--op->amount == 0 && (code = CodeOfHotLoop(program, at)) != nullptr)
                        goto runCode;
                }
            }
            NEXT_OP;
        OP(O_CLOSE):
            if (cells[p] != 0) {
                at = JumpTarget(*op) - 1;  // its O_OPEN, which would enter it again
                if (--op->amount == 0 && (code = CodeOfHotLoop(program, at)) != nullptr)
                    goto runCode;
            }
            NEXT_OP;
        OP(O_SCAN):
            while (cells[p] != 0) {
                if (op->offset < 0) {
                    if (p < size_t(-int64_t(op->offset)))
                        goto handOver;
                } else if (p + op->offset >= runState.size) {
                    if (!GrowTape(p + op->offset))
                        goto handOver;
                    cells = runState.cells;
                }
                p += op->offset;
            }
            if (tracksHighest)
                RaiseHighest(runState.highest, p);
            NEXT_OP;
        OP(O_BLOCK):
            if (cells[p] != 0) {
                if (JumpTarget(*op) == NO_TARGET)
                    goto handOver;
                at = JumpTarget(*op) - 1;
            }
            NEXT_OP;
        OP(O_TO_CELL_ZERO):
            p = 0;
            NEXT_OP;
        OP(O_DIVIDE_STORAGE):
            if (storageCell == 0)
                goto handOver;
            cells[p] /= storageCell;
            NEXT_OP;
        OP(O_DIGIT_KEY): {
            int digit = ReadConsoleDigit();
            if (digit < 0)
                goto handOver;
            cells[p] = digit;
            NEXT_OP;
        }
        OP(O_BREAK_PROMPT):
            runState.p = p;
            if (!BreakPrompt())
                goto endOfRun;
            NEXT_OP;
        runCode:
            // The code of the loop at `at`, whose cell is not 0.
            runState.p = p;
            at = code(&runState) - 1;
            cells = runState.cells;
            p = runState.p;
            NEXT_OP;
        OP(O_HAND_OVER):
        OP(O_END):
            goto handOver;
        }
#ifndef COMPUTED_GOTO
    }
#endif
endOfRun:  // a failed write, or the answer of a break prompt, ends the run
    at = program.opCount - 1;  // its O_END
handOver:
    runState.p = p;
    return at;
}
