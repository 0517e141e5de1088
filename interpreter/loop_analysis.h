// The loop analysis of the decoder: which loops fold, that is, whose
// passes all change the same cells in the same way, so that the decoder
// can carry them out in one step, and the arithmetic of their passes.
#pragma once

#include <cstddef>
#include <cstdint>

// The longest body of a loop that may be folded, in bytes, and the most
// cells that one pass of it may change.
const uint32_t LONGEST_FOLDED_BODY = 4096;
const int MOST_FOLDED_CELLS = 32;

// The step of a folded loop as 2^shift times an odd number, and the factor
// that gives its passes (see FoldedPasses): minus the odd number's inverse
// modulo 256.
void StepOfFold(uint8_t step, uint8_t* shift, uint8_t* factor);

// The passes until a cell holding `value` is 0 when each pass adds `step`;
// -1 when it never is.
int PassesUntilZero(uint8_t value, uint8_t step);

// What the commands of a pass have done so far to one cell, named by its
// offset from the cell where the pass began: it gains `amount`, it holds
// `amount`, or it changed by what the cells held.
enum Change : uint8_t { GAINS, HOLDS, UNKNOWN };

struct CellChange {
    int32_t offset;
    uint8_t amount;
    Change change;
};

// One pass of a loop body, followed command by command.
struct Pass {
    CellChange cells[MOST_FOLDED_CELLS];
    int count = 0;
    int32_t move = 0, lowest = 0, highest = 0;
    int certain = 1;  // 0 once an inner loop was taken to run that may not

    const CellChange* Find(int32_t offset) const
    {
        for (int i = 0; i < count; i++)
            if (cells[i].offset == offset)
                return &cells[i];
        return nullptr;
    }
    CellChange* Find(int32_t offset)
    {
        return const_cast<CellChange*>(static_cast<const Pass*>(this)->Find(offset));
    }
    // The cell at `offset`, unchanged so far the first time; nullptr when
    // the pass changes too many cells.
    CellChange* At(int32_t offset)
    {
        CellChange* cell = Find(offset);
        if (cell == nullptr && count < MOST_FOLDED_CELLS) {
            cells[count] = {offset, 0, GAINS};
            cell = &cells[count++];
        }
        return cell;
    }
    void Reach(int32_t offset)
    {
        lowest = offset < lowest ? offset : lowest;
        highest = offset > highest ? offset : highest;
    }
};

// What the analysis finds out about the loop at `at`: when it `folds`,
// each pass adds `step` to its cell and does what `pass` says, every pass
// from the first on or, with guards, from the first one that begins with
// each guard cell holding its amount.
struct LoopFold {
    uint32_t at;
    uint32_t behind;  // the position behind its `]`
    int folds;
    int depth;  // of the loops in it, itself included
    uint8_t step;
    Pass pass;
    int guardCount;
    CellChange guards[MOST_FOLDED_CELLS];
};

// Finds out which loops fold, following their bodies command by command
// and inner loops first. A pass is followed on what it knows of its cells:
// an inner loop whose cell holds a known value runs that many passes or
// none. Each loop is looked at once and kept, for the loops around it.
struct LoopAnalysis {
    LoopFold* folds = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    int failed = 0;  // memory ran out
    int followingPasses = 0;

    // The analysis of the loop whose `[` is at `at`, made once, with
    // `nesting` loops open when it is entered, itself included: one that
    // the command loop cannot enter does not fold. SIZE_MAX when memory
    // runs out.
    size_t Analyse(uint32_t at, size_t nesting);
    // The same for a loop that the decoder meets: the loops analysed before
    // it that it holds are kept, the others lie behind.
    size_t AnalyseNext(uint32_t at, size_t nesting)
    {
        size_t index = Find(at);
        if (index == SIZE_MAX)
            count = 0;
        return Analyse(at, nesting);
    }
    size_t Find(uint32_t at) const;
    // Follows the body of the loop at `open` through `pass`; with `exact`
    // 0 an inner loop that may not run is taken to run. Gives the position
    // behind the `]`, or 0 where the body does more than change cells.
    uint32_t Follow(uint32_t open, size_t nesting, Pass& pass, int exact, int* depth);
    // The inner loop `inner` at the cell index of `pass`.
    int Enter(size_t inner, size_t nesting, Pass& pass, int exact, int* depth);
    void Finish(LoopFold& fold, const Pass& pass, uint32_t behind, int depth);
};
