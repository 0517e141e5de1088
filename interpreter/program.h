// The program form of Caskel: the commands of the text decoded once, in
// one pass, into operations that the run carries out in order.
//
// Operations come in segments: straight runs of commands between two
// branches. Inside a segment the cell index does not move; each operation
// names its cell by an offset from the cell index at the segment's start,
// and the segment's moves are made at once by its O_MOVE. A segment that
// moves begins with an O_CHECK, so that no move inside it can leave the
// tape. Loops keep their shape: O_OPEN ... O_CLOSE, with folded forms for
// the loops whose passes change the cells by amounts known beforehand
// (O_FOLDED_LOOP, or O_CLOSE_FOLDING once some cells hold their values) and
// for scans.
//
// The form is made only for texts whose loops are matched the same way by
// the commands and by the forward scan (which counts every bracket byte,
// comments included); the nesting of loops is then known from the text, so
// the loop stack and its limit need no work while the run goes on. Any
// other text runs in the command loop, byte by byte, from the start.
//
// Every operation knows the text position at which it stands. Where an
// operation cannot carry on exactly (a move left of cell 0, a tape that
// cannot grow, a key to read), the run hands over to the command loop at
// that position with the cell index it has, and the command loop gives
// the error, the growth or the prompt exactly as the commands would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine_switches.h"

#define PROGRAM_OPS(X)                                                          \
    /* Segments. `offset` names the cell from the segment's cell index p. */   \
    X(O_CHECK)          /* p + offset >= 0, cell p + target on the tape */      \
    X(O_MOVE)           /* highest = max(highest, p + target), p += offset */   \
    X(O_ADD)            /* cell += amount */                                    \
    X(O_SET)            /* cell = amount */                                     \
    X(O_OUTPUT)                                                                 \
    X(O_INPUT)          /* the end of input stores 255 */                       \
    X(O_FOLDED_LOOP)    /* a folded loop, foldedLoops[target] */                \
    X(O_WRITE_NUMBER)   /* the cell in decimal */                               \
    X(O_RANDOM)                                                                 \
    X(O_STORE)                                                                  \
    X(O_FETCH)                                                                  \
    X(O_SHIFT_RIGHT)                                                            \
    X(O_SHIFT_LEFT)                                                             \
    X(O_COMPLEMENT)                                                             \
    X(O_XOR_STORAGE)                                                            \
    X(O_AND_STORAGE)                                                            \
    X(O_OR_STORAGE)                                                             \
    X(O_SUBTRACT_STORAGE)                                                       \
    X(O_MULTIPLY_STORAGE)                                                       \
    X(O_ADD_STORAGE)                                                            \
    /* Between segments, on cell p itself. */                                  \
    X(O_OPEN)           /* see below */                                         \
    X(O_CLOSE)          /* cell not 0: go on at `target`, the body's start */   \
    X(O_CLOSE_FOLDING)  /* an O_CLOSE that first tries foldedLoops[offset] */   \
                        /* (`amount`: passes left before machine code) */      \
    X(O_SCAN)           /* a folded [>>>] or [<<<]: p += offset until 0 */      \
    X(O_BLOCK)          /* cell not 0: go on at `target` (NO_TARGET: hand over) */ \
    X(O_TO_CELL_ZERO)   /* p = 0 */                                             \
    X(O_DIVIDE_STORAGE) /* storage cell 0: hand over */                         \
    X(O_DIGIT_KEY)      /* no console: hand over */                             \
    X(O_BREAK_PROMPT)   /* the prompt; its answer may end the run */            \
    X(O_HAND_OVER)      /* the command loop carries out the command here */    \
    X(O_END)            /* the text's end, or `@` */

// O_OPEN: with cell 0 the run goes on at `target`, behind the loop, or
// hands over when `target` is NO_TARGET (a `[` without its `]`). Otherwise
// it enters the loop, or hands over when its `flags` hold OPEN_AT_LIMIT
// (the loop stack is full there), or runs the loop's machine code when they
// hold OPEN_MACHINE_CODE. A loop whose body clears its cell last runs at
// most once and has no O_CLOSE.
//
// O_CLOSE: each pass that goes back counts its `amount` down; where it
// reaches 0 the loop has gone back CountdownFor(PassesToPay(...)) times,
// which program.loopCode counts. Once the passes have paid for the loop's
// translation, the rest of the loop runs as its machine code, made then;
// before, the count starts again with the passes still to go.
//
// O_CLOSE_FOLDING: the end of a loop whose passes repeat the same once its
// fold's guards hold. With cell p not 0 it carries out the folded loop
// foldedLoops[offset] on it, as O_FOLDED_LOOP does, and where the guards do
// not hold it goes on as O_CLOSE.
//
// O_FOLDED_LOOP: a folded loop, whose passes all change the same cells by
// the same amounts. With cell 0 nothing happens. Otherwise, when
// lowestOffset would reach left of cell 0, or when the cell never reaches
// 0 by its step, it hands over as the commands would stand at its
// `position`: the highest cell raised to p + reachedBefore, then p moved by
// its offset. When a guard cell does not hold its value, nothing happens.
// Else it raises the highest cell to p + offset + highestOffset and
// carries out all passes: each cell that a pass adds to gains passes times
// the amount, each cell that a pass leaves holding a value holds it; then
// the cell is 0. The segment's O_CHECK covers highestOffset, not
// lowestOffset.
//
// O_SCAN: while the cell is not 0, p += offset; before each move to the
// left that would pass cell 0 it hands over, and the tape grows as the
// scan goes right. A scan to the right raises the highest cell to where
// it ends.
//
// O_CHECK: when p + offset < 0 or the tape cannot grow to hold
// p + target, it hands over. The highest cell is raised only by O_MOVE,
// O_FOLDED_LOOP and O_SCAN, and only when the program tracks it.
enum OpKind : uint8_t {
#define PROGRAM_OP_NAME(name) name,
    PROGRAM_OPS(PROGRAM_OP_NAME)
#undef PROGRAM_OP_NAME
};

static const int32_t NO_TARGET = -1;
// O_OPEN's flags.
static const uint8_t OPEN_AT_LIMIT = 1;
static const uint8_t OPEN_MACHINE_CODE = 2;  // the loop has machine code
// A loop is translated once its passes have run about as many ops as its
// translation costs, so that a loop that stops soon after costs at most
// twice what the ops alone would: making the machine code of an op takes
// about as long as running HOT_PASSES ops, and each translation takes as
// long as running TRANSLATION_OPS more (making the code executable).
static const uint8_t HOT_PASSES = 128;
static const uint32_t TRANSLATION_OPS = 4096;

// The passes that a loop of `size` ops, from its O_OPEN to its end, goes
// back before it is translated.
inline uint32_t PassesToPay(size_t size)
{
    return eagerMachineCode ? 1 : HOT_PASSES + uint32_t(TRANSLATION_OPS / size);
}

// The count that an O_CLOSE starts from, to reach `passes` in rounds.
inline uint8_t CountdownFor(uint32_t passes)
{
    return passes < 255 ? uint8_t(passes) : 255;
}

struct Op {
    OpKind kind;
    uint8_t amount;
    uint8_t flags;  // O_OPEN's alone
    int32_t offset;
    int32_t target;
    uint32_t position;  // in the text: where the command loop takes over
};
static_assert(sizeof(Op) == 16, "the flags take the padding behind the amount");

// The fields that hold something other than their names say, by kind.

// Whether an op of `kind` may go on elsewhere than behind it: at its
// JumpTarget.
inline int HasJumpTarget(OpKind kind)
{
    switch (kind) {
    case O_OPEN:
    case O_CLOSE:
    case O_CLOSE_FOLDING:
    case O_BLOCK:
        return 1;
    case O_CHECK: case O_MOVE: case O_ADD: case O_SET: case O_OUTPUT: case O_INPUT:
    case O_FOLDED_LOOP: case O_WRITE_NUMBER: case O_RANDOM: case O_STORE: case O_FETCH:
    case O_SHIFT_RIGHT: case O_SHIFT_LEFT: case O_COMPLEMENT: case O_XOR_STORAGE:
    case O_AND_STORAGE: case O_OR_STORAGE: case O_SUBTRACT_STORAGE: case O_MULTIPLY_STORAGE:
    case O_ADD_STORAGE: case O_SCAN: case O_TO_CELL_ZERO: case O_DIVIDE_STORAGE:
    case O_DIGIT_KEY: case O_BREAK_PROMPT: case O_HAND_OVER: case O_END:
        return 0;
    }
    return 0;
}

// The index of the op where an op that HasJumpTarget goes on, or NO_TARGET.
inline int32_t JumpTarget(const Op& op)
{
    return op.target;
}

// The highest cell that the segment of an O_CHECK or O_MOVE reaches, from
// the cell index at its start.
inline int32_t HighestReach(const Op& op)
{
    return op.target;
}

// The index in foldedLoops of an O_FOLDED_LOOP's folded loop: its offset
// names the cell.
inline uint32_t FoldIndex(const Op& op)
{
    return uint32_t(op.target);
}

// The same for an O_CLOSE_FOLDING, whose target is its jump back.
inline uint32_t EndFoldIndex(const Op& op)
{
    return uint32_t(op.offset);
}

// One cell of a folded loop, at `offset` from its cell, with an amount.
struct Term {
    int32_t offset;
    uint8_t amount;
};

// A folded loop: each pass adds a step to its cell, until it is 0, and
// changes the cells of its terms. They come in three runs: guards (the
// loop is carried out at once only when each guard cell holds its amount),
// sets (each pass leaves the cell holding the amount), adds (each pass
// adds the amount). A step of 2^stepShift times an odd number ends only
// from a cell that 2^stepShift divides, after ((cell >> stepShift) *
// passFactor) mod (256 >> stepShift) passes. When it runs, it reaches the
// cells from lowestOffset to highestOffset of its cell and raises the
// highest cell to its cell + highestOffset.
struct FoldedLoop {
    int32_t lowestOffset;
    int32_t highestOffset;
    int32_t reachedBefore;  // the highest offset that the moves of its segment reach before it
    uint8_t stepShift;
    uint8_t passFactor;
    uint32_t firstTerm;
    uint32_t guardCount;
    uint32_t setCount;
    uint32_t addCount;
};

// Whether a folded loop whose step has `stepShift` ends from `cell`; with
// an odd step it always ends.
inline int FoldedLoopEnds(uint8_t stepShift, unsigned char cell)
{
    return (cell & ((1u << stepShift) - 1)) == 0;
}

// After how many passes a folded loop that ends from `cell` ends.
inline unsigned FoldedPasses(uint8_t stepShift, uint8_t passFactor, unsigned char cell)
{
    return ((cell >> stepShift) * passFactor) & (255u >> stepShift);
}

// Machine code of a loop, called with runState: carries out the ops from
// its O_OPEN up to its end and gives the index of the op where RunOps goes
// on, with the state as RunOps has it there (where an op would hand over,
// that op).
typedef size_t (*MachineCode)(struct RunState* state);

struct Program {
    Op* ops;
    size_t opCount;
    FoldedLoop* foldedLoops;
    Term* terms;
    // The highest cell matters only to the cell dump and the break prompt.
    int tracksHighest;
    // The loops whose O_CLOSE has counted down its first round of passes,
    // in the order of their O_OPEN.
    struct LoopCode* loopCode;
    size_t loopCodeCount;
    size_t loopCodeCapacity;
};

struct LoopCode {
    uint32_t open;
    uint32_t passes;    // that went back since the loop was last tried, by rounds
    MachineCode code;   // nullptr until it is made
};

// Decodes the loaded text. `program.ops` is nullptr when the text must
// run in the command loop: where the commands and the forward scan match
// its loops differently, or where memory runs out while decoding.
void DecodeProgram(Program& program);
void FreeProgram(Program& program);

// Carries out the operations from `at` on. Returns the index of the
// operation where the command loop must take over, or the index of the
// O_END when the program has ended. 
size_t RunOps(Program& program, size_t at);

// The machine code of the loop whose O_OPEN is at `open`; nullptr where
// the processor has none, in the test build that runs without it, or when
// memory runs out.
MachineCode TranslateLoop(const Program& program, size_t open);
