// The loop analysis: each loop's body followed command by command, inner
// loops first, on what a pass knows of its cells.
#include "loop_analysis.h"

#include "caskel.h"
#include "commands.h"
#include "program.h"
#include "reserve.h"
#include "run_state.h"

void StepOfFold(uint8_t step, uint8_t* shift, uint8_t* factor)
{
    uint8_t k = 0;
    while (((step >> k) & 1) == 0)
        k++;
    unsigned odd = step >> k;
    unsigned inverse = 1;
    while (((inverse * odd) & 255) != 1)
        inverse += 2;
    *shift = k;
    *factor = uint8_t(256 - inverse);
}

int PassesUntilZero(uint8_t value, uint8_t step)
{
    uint8_t shift, factor;
    StepOfFold(step, &shift, &factor);
    if (!FoldedLoopEnds(shift, value))
        return -1;
    return int(FoldedPasses(shift, factor, value));
}

uint32_t LoopAnalysis::Follow(uint32_t open, size_t nesting, Pass& pass, int exact, int* depth)
{
    uint32_t end = open + 1 + LONGEST_FOLDED_BODY;
    if (end > textLength)
        end = textLength;
    *depth = 1;
    for (uint32_t q = open + 1; q < end; q++) {
        Command command = commandOf[text[q]];
        if (command == CMD_COMMENT)
            continue;
        if (command == CMD_CLOSE)
            return q + 1;
        if (command == CMD_RIGHT || command == CMD_LEFT) {
            pass.move += command == CMD_RIGHT ? 1 : -1;
            pass.Reach(pass.move);
        } else if (command == CMD_PLUS || command == CMD_MINUS) {
            CellChange* cell = pass.At(pass.move);
            if (cell == nullptr)
                return 0;
            cell->amount += command == CMD_PLUS ? 1 : 255;
        } else if (command == CMD_OPEN) {
            size_t inner = Analyse(q, nesting + 1);
            if (inner == SIZE_MAX || !folds[inner].folds ||
                !Enter(inner, nesting + 1, pass, exact, depth))
                return 0;
            q = folds[inner].behind - 1;
        } else {
            return 0;
        }
    }
    return 0;
}

int LoopAnalysis::Enter(size_t inner, size_t nesting, Pass& pass, int exact, int* depth)
{
    int32_t at = pass.move;
    if (folds[inner].depth + 1 > *depth)
        *depth = folds[inner].depth + 1;
    CellChange* test = pass.At(at);
    if (test == nullptr)
        return 0;
    if (test->change == HOLDS) {
        // Passes as the commands go until its guards hold, then the rest
        // at once.
        const int MOST_PASSES_FOLLOWED = 3;
        for (int followed = 0;; followed++) {
            test = pass.Find(at);
            if (test->change != HOLDS)
                return 0;
            if (test->amount == 0)
                return 1;
            const LoopFold& fold = folds[inner];
            int guardsHold = 1;
            for (int g = 0; g < fold.guardCount; g++) {
                const CellChange* cell = pass.Find(at + fold.guards[g].offset);
                guardsHold &= cell != nullptr && cell->change == HOLDS &&
                              cell->amount == fold.guards[g].amount;
            }
            if (guardsHold)
                break;
            // Inside such a pass no inner loop is followed pass by pass
            // again, so that the work stays linear in the nest's depth.
            if (followed == MOST_PASSES_FOLLOWED || followingPasses)
                return 0;
            int innerDepth;
            followingPasses = 1;
            uint32_t behind = Follow(folds[inner].at, nesting, pass, exact, &innerDepth);
            followingPasses = 0;
            if (behind == 0)
                return 0;
        }
        const LoopFold& fold = folds[inner];
        int passes = PassesUntilZero(test->amount, fold.step);
        if (passes < 0)
            return 0;  // it would never end
        for (int c = 0; c < fold.pass.count; c++) {
            const CellChange& change = fold.pass.cells[c];
            CellChange* cell = pass.At(at + change.offset);
            if (cell == nullptr)
                return 0;
            if (change.change == HOLDS)
                *cell = {cell->offset, change.amount, HOLDS};
            else
                cell->amount += uint8_t(change.amount * passes);
        }
        pass.Reach(at + fold.pass.lowest);
        pass.Reach(at + fold.pass.highest);
        return 1;
    }
    const LoopFold& fold = folds[inner];
    if (fold.pass.lowest == 0 && fold.pass.highest == 0 && fold.step % 2 == 1) {
        *test = {at, 0, HOLDS};  // [-] and its kind
        return 1;
    }
    if (exact)
        return 0;
    // Taken to run: the cells that it leaves holding a value hold it.
    for (int c = 0; c < fold.pass.count; c++) {
        const CellChange& change = fold.pass.cells[c];
        CellChange* cell = pass.At(at + change.offset);
        if (cell == nullptr)
            return 0;
        *cell = {cell->offset, change.amount, change.change == HOLDS ? HOLDS : UNKNOWN};
    }
    *pass.Find(at) = {at, 0, HOLDS};
    pass.certain = 0;
    return 1;
}

// The loop folds when its passes come back to their cell, step it by the
// same amount and change the others in a way known beforehand.
void LoopAnalysis::Finish(LoopFold& fold, const Pass& pass, uint32_t behind, int depth)
{
    const CellChange* test = pass.Find(0);
    if (behind == 0 || pass.move != 0 || !pass.certain || test == nullptr ||
        test->change != GAINS || test->amount == 0)
        return;
    for (int c = 0; c < pass.count; c++)
        if (pass.cells[c].change == UNKNOWN)
            return;
    for (int g = 0; g < fold.guardCount; g++) {
        const CellChange* cell = pass.Find(fold.guards[g].offset);
        if (cell == nullptr || cell->change != HOLDS || cell->amount != fold.guards[g].amount)
            return;  // the next pass would not begin as this one did
        if (cell->offset < pass.lowest || cell->offset > pass.highest)
            return;  // the guard would read a cell that the passes do not reach
    }
    fold.folds = 1;
    fold.behind = behind;
    fold.depth = depth;
    fold.step = test->amount;
    fold.pass = pass;
}

// The loops are analysed in the order of their `[`: every loop inside one
// is analysed before the analysis goes on behind it.
size_t LoopAnalysis::Find(uint32_t at) const
{
    size_t low = 0, high = count;
    while (low < high) {
        size_t middle = (low + high) / 2;
        if (folds[middle].at < at)
            low = middle + 1;
        else
            high = middle;
    }
    return low < count && folds[low].at == at ? low : SIZE_MAX;
}

size_t LoopAnalysis::Analyse(uint32_t at, size_t nesting)
{
    size_t found = Find(at);
    if (found != SIZE_MAX)
        return found;
    if (!Reserve(folds, capacity, count)) {
        failed = 1;
        return SIZE_MAX;
    }
    size_t index = count++;
    LoopFold fold = {};
    fold.at = at;
    folds[index] = fold;

    if (nesting > size_t(LOOP_LIMIT))
        return index;
    Pass pass;
    int depth;
    uint32_t behind = Follow(at, nesting, pass, 0, &depth);
    if (behind != 0 && !pass.certain && pass.move == 0) {
        // Inner loops were taken to run: the cells that a pass leaves
        // holding a value become guards, and the pass is followed again
        // on them.
        for (int c = 0; c < pass.count; c++)
            if (pass.cells[c].change == HOLDS)
                fold.guards[fold.guardCount++] = pass.cells[c];
        pass = Pass();
        for (int g = 0; g < fold.guardCount; g++)
            pass.cells[pass.count++] = fold.guards[g];
        behind = Follow(at, nesting, pass, 1, &depth);
    }
    Finish(fold, pass, behind, depth);
    if (failed)
        return SIZE_MAX;
    folds[index] = fold;
    return index;
}
