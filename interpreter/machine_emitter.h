// The emitter of caskel's machine code: the bytes written so far, the
// labels that jumps go to, the stubs written behind the code, and the
// cells that the value registers hold at the place being written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine_encoder.h"
#include "machine_registers.h"
#include "reserve.h"

namespace machine {

const size_t UNBOUND = SIZE_MAX;

// Where code is placed once bound, and what the value registers hold there:
// before it is bound, what every jump to it so far holds.
struct Label {
    size_t at;
    Held held;
    int jumpedTo;
};

// A jump whose 32-bit distance at `at` is filled in once `label` is bound.
struct Patch {
    size_t at;
    size_t label;
};

// Code that the run seldom reaches, written behind all the rest: a way out
// that returns op `index`, or a call that grows the tape to hold the cell
// `reach` beyond the cell index and goes on at `resume`, or at `fail` when
// memory runs out. Either first adds `move` to the cell index.
struct Stub {
    size_t label;
    int grows;
    int32_t move;
    size_t index;
    int32_t reach;
    size_t resume;
    size_t fail;
};

struct Emitter : Code {
    Label* labels = nullptr;
    size_t labelCount = 0;
    size_t labelCapacity = 0;
    Patch* patches = nullptr;
    size_t patchCount = 0;
    size_t patchCapacity = 0;
    Stub* stubs = nullptr;
    size_t stubCount = 0;
    size_t stubCapacity = 0;
    Held held;        // at the place being written
    int reachable = 1;  // 0 behind a jump that always goes elsewhere
    int nextVictim = 0;

    Emitter() { ForgetAll(held); }

    // `count` labels in a row; gives the first.
    size_t NewLabels(size_t count)
    {
        size_t first = labelCount;
        for (size_t i = 0; i < count; i++) {
            if (!Reserve(labels, labelCapacity, labelCount)) {
                RanOutOfMemory();
                return 0;
            }
            labels[labelCount].at = UNBOUND;
            labels[labelCount++].jumpedTo = 0;
        }
        return first;
    }
    int Bound(size_t label) const { return !failed && labels[label].at != UNBOUND; }
    // Places `label` here. With `keep` 0, the registers are taken to hold
    // nothing there: for a place that jumps reach with another cell index.
    void Bind(size_t label, int keep = 1)
    {
        if (failed)
            return;
        Label& l = labels[label];
        if (l.jumpedTo && reachable)
            KeepShared(held, l.held);
        else if (l.jumpedTo)
            held = l.held;
        else if (!reachable)
            ForgetAll(held);
        if (!keep)
            ForgetAll(held);
        reachable = 1;
        l.at = used;
        l.held = held;
    }
    // Loads the cells that the registers hold at the bound `label`.
    void LoadFor(size_t label);
    // The distance of the jump at `at` is set once `label` is bound.
    void Distance(size_t at, size_t label)
    {
        if (Reserve(patches, patchCapacity, patchCount))
            patches[patchCount++] = {at, label};
        else
            RanOutOfMemory();
    }
    // Sets the distance of every jump, once all labels are bound.
    void SetDistances()
    {
        for (size_t i = 0; i < patchCount && !failed; i++) {
            const Patch& patch = patches[i];
            if (labels[patch.label].at == UNBOUND)
                failed = 1;
            else
                SetDistance(*this, patch.at, labels[patch.label].at);
        }
    }
    // A jump back loads what its target counts on (after the test: loads
    // keep the flags); a jump ahead tells its target what it holds.
    void Arrive(size_t label)
    {
        if (failed)
            return;
        Label& l = labels[label];
        if (l.at != UNBOUND) {
            LoadFor(label);
        } else if (l.jumpedTo) {
            KeepShared(l.held, held);
        } else {
            l.held = held;
            l.jumpedTo = 1;
        }
    }
    void Jump(Condition condition, size_t label)
    {
        Arrive(label);
        Distance(RelativeJump(*this, JumpIf(condition)), label);
    }
    void JumpAlways(size_t label)
    {
        Arrive(label);
        Distance(RelativeJump(*this, JMP), label);
        reachable = 0;
    }
    size_t AddStub(const Stub& stub)
    {
        size_t label = NewLabels(1);
        if (Reserve(stubs, stubCapacity, stubCount)) {
            stubs[stubCount] = stub;
            stubs[stubCount++].label = label;
        } else {
            RanOutOfMemory();
        }
        return label;
    }
    // A way out that returns op `index`.
    size_t Exit(size_t index, int32_t move = 0)
    {
        if (!FitsWord(index))
            failed = 1;  // the way out returns it in eax
        return AddStub({0, 0, move, index, 0, 0, 0});
    }
    size_t Growth(int32_t move, int32_t reach, size_t resume, size_t fail)
    {
        return AddStub({0, 1, move, 0, reach, resume, fail});
    }
};

// The cells in the value registers (machine_emitter.cpp).

// movzx reg, byte [cell index + offset]
void LoadCell(Emitter& e, int reg, int32_t offset);

// The value register that holds the cell at `offset`, read from memory if
// none holds it yet.
int CellInRegister(Emitter& e, int32_t offset);

// The cell at `offset` was changed in memory alone.
void ForgetCell(Emitter& e, int32_t offset);
void ForgetRegister(Emitter& e, int reg);

// The cell index moves by `offset`: the registers keep their cells.
void ShiftHeld(Emitter& e, int32_t offset);

}  // namespace machine
