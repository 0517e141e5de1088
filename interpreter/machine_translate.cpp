// Translation of a loop's ops into x86-64 machine code, so that
// the loop runs with no dispatch at all: the cell index lives in a register
// as a pointer to its cell, each op becomes the few instructions that it
// stands for, and loops become conditional jumps. The code is written while
// its memory is writable, and runs only once that memory is executable and
// no longer writable. On any other processor, and when memory runs out, the
// ops run one by one in RunOps.
//
// The code does what RunOps does, op by op; where RunOps hands over, the
// code stores the state and returns the same op. What it leaves out are
// checks that cannot fail. A loop whose inner loops come back to where they
// started, with no scan, moves the cell index by the same amount in every
// pass and reaches cells in a range known around it: the loop tests that
// range on entry (and on each pass, on the side that it moves to) and then
// runs a copy of its body without the checks of its segments. Where the
// range is not on the tape, the loop runs its checked body instead, which
// hands over exactly where RunOps would.
//
// Cells stay in memory, every change written at once, but a cell once read
// is kept in a register as well, named by its offset from the cell index:
// the next reads of it cost nothing and a pass does not wait on its own
// writes. Where jumps meet, a register holds a cell only if it does so on
// every way there; a jump back loads what its target counts on.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "caskel.h"
#include "machine_emitter.h"
#include "machine_encoder.h"
#include "machine_memory.h"
#include "machine_registers.h"
#include "machine_switches.h"
#include "program.h"
#include "run_state.h"

#if defined(__x86_64__) && defined(__linux__)

using namespace machine;

namespace {

// Calls `function`, which may change every value register.
void Call(Emitter& e, const void* function)
{
    OpcodeRegister(e, MOV_IMMEDIATE_QUAD, QWORD, RAX, int64_t(reinterpret_cast<uintptr_t>(function)));
    RegisterImmediate(e, CALL_INDIRECT, DWORD, RAX);
    ForgetAll(e.held);
}

// cmp byte [cell index + offset], 0
void TestCell(Emitter& e, int32_t offset)
{
    MemoryImmediate(e, CMP_BYTE_IMMEDIATE, BYTE, CURSOR, offset, 0);
}

void TestHeldCell(Emitter& e, int32_t offset)
{
    TestRegister(e, CellInRegister(e, offset));
}

void SetCell(Emitter& e, int32_t offset, uint8_t value)
{
    MemoryImmediate(e, MOV_BYTE_IMMEDIATE, BYTE, CURSOR, offset, value);
    for (int i = 0; i < VALUE_REGISTERS; i++)
        if (e.held.cell[i] == offset) {
            int reg = valueRegister[i];
            if (value == 0)
                RegisterRegister(e, XOR, DWORD, reg, reg);
            else
                OpcodeRegister(e, MOV_IMMEDIATE, DWORD, reg, value);
        }
}

void AddToCell(Emitter& e, int32_t offset, uint8_t amount)
{
    int reg = CellInRegister(e, offset);
    RegisterImmediate(e, ADD_BYTE_IMMEDIATE, BYTE, reg, amount);
    StoreByte(e, reg, CURSOR, offset);
}

// rcx = the address of the storage cell, eax = its value.
void LoadStorage(Emitter& e)
{
    OpcodeRegister(e, MOV_IMMEDIATE_QUAD, QWORD, RCX, int64_t(reinterpret_cast<uintptr_t>(&storageCell)));
    RegisterMemory(e, MOVZX_BYTE, DWORD, RAX, RCX, 0);
}

const int32_t STATE_CELLS = offsetof(RunState, cells);
const int32_t STATE_SIZE = offsetof(RunState, size);
const int32_t STATE_P = offsetof(RunState, p);
const int32_t STATE_HIGHEST = offsetof(RunState, highest);

// The state's cell index and highest cell from the registers; its tape is
// the one in the registers already.
void StoreState(Emitter& e)
{
    Assign(e, RCX, CURSOR);
    Subtract(e, RCX, CELLS);
    RegisterMemory(e, MOV_STORE, QWORD, RCX, STATE, STATE_P);
    RegisterMemory(e, MOV_STORE, QWORD, HIGHEST, STATE, STATE_HIGHEST);
}

// The tape and the cell index from the state: after a call that may have
// moved the tape.
void LoadTape(Emitter& e)
{
    RegisterMemory(e, MOV_LOAD, QWORD, CELLS, STATE, STATE_CELLS);
    RegisterMemory(e, MOV_LOAD, QWORD, END, STATE, STATE_SIZE);
    Add(e, END, CELLS);
    RegisterMemory(e, MOV_LOAD, QWORD, CURSOR, STATE, STATE_P);
    Add(e, CURSOR, CELLS);
}

// highest = max(highest, p + reach)
void RaiseHighest(Emitter& e, int32_t reach)
{
    Lea(e, RCX, CURSOR, reach);
    Subtract(e, RCX, CELLS);
    Compare(e, HIGHEST, RCX);
    RegisterRegister(e, CMOVB, QWORD, HIGHEST, RCX);
}

// Goes to `fail` when p + reach < 0; keeps eax.
void CheckLeft(Emitter& e, int32_t reach, size_t fail)
{
    Lea(e, RCX, CURSOR, reach);
    Compare(e, RCX, CELLS);
    e.Jump(BELOW, fail);
}

// Grows the tape when it does not hold cell p + reach, going on at `resume`
// (or behind the check when `resume` is UNBOUND) or at `fail`.
void CheckRight(Emitter& e, int32_t reach, size_t resume, size_t fail)
{
    size_t behind = resume;
    if (resume == UNBOUND)
        behind = e.NewLabels(1);
    if (reach != 0) {
        Lea(e, RCX, CURSOR, reach);
        Compare(e, RCX, END);
    } else {
        Compare(e, CURSOR, END);
    }
    e.Jump(ABOVE_OR_EQUAL, e.Growth(0, reach, behind, fail));
    if (resume == UNBOUND)
        e.Bind(behind);
}

// The code calls functions of its own rather than the C library's, which
// may be macros or come in several forms, with no one address to call.
int GetByte()
{
    return getchar();
}

int RandomByte()
{
    return rand() % 256;
}

// The ops from `first` up to `end` (exclusive) as written once: a jump to
// an op outside goes to the copy that holds it, through `parent`, or out of
// the loop.
struct Copy {
    size_t first;
    size_t end;
    size_t firstLabel;
    const Copy* parent;
};

struct Translator {
    const Program& program;
    const Op* ops;
    size_t open;
    size_t end;
    Emitter e;
    // Per op from `open` on: the sum of the moves of the ops before it, and
    // the count of the ops before it that keep the passes of a loop around
    // them from starting at the same cell index: a scan, a jump to cell 0
    // or by a block, an inner loop that does not come back to its start.
    int64_t* movedBefore;
    size_t* barringBefore;
    // Per op from `open` on: the count of the ops before it that jumps go
    // to and that can run. Only these have labels, one in each copy.
    uint32_t* targetsBefore;
    size_t copyBudget;  // ops that copies without checks may still take
    size_t epilogue;

    Translator(const Program& p, size_t o) : program(p), ops(p.ops), open(o), end(JumpTarget(p.ops[o]))
    {
    }

    int64_t Moved(size_t index) const { return movedBefore[index - open]; }

    // The op after `index` that the run can reach next in the text: the
    // body of a loop at the loop limit never runs, as entering it hands
    // over, so it is not translated at all.
    size_t Next(size_t index) const
    {
        const Op& op = ops[index];
        return op.kind == O_OPEN && (op.flags & OPEN_AT_LIMIT) ? size_t(JumpTarget(op)) : index + 1;
    }

    size_t TargetsBetween(size_t first, size_t index) const
    {
        return targetsBefore[index - open] - targetsBefore[first - open];
    }

    int IsTarget(size_t index) const { return TargetsBetween(index, Next(index)) != 0; }

    // The label of op `index`, which jumps go to.
    size_t Label(const Copy& copy, size_t index)
    {
        for (const Copy* c = &copy; c != nullptr; c = c->parent)
            if (index >= c->first && index < c->end)
                return c->firstLabel + TargetsBetween(c->first, index);
        return e.Exit(index);
    }

    size_t NewCopyLabels(size_t first, size_t copyEnd)
    {
        return e.NewLabels(TargetsBetween(first, copyEnd));
    }

    int Bars(size_t index) const
    {
        const Op& op = ops[index];
        if (op.kind == O_SCAN || op.kind == O_TO_CELL_ZERO || op.kind == O_BLOCK)
            return 1;
        if (op.kind != O_OPEN || (op.flags & OPEN_AT_LIMIT))
            return 0;  // a loop at the limit moves nothing here: its body never runs
        int32_t target = JumpTarget(op);
        return target == NO_TARGET || size_t(target) <= index || size_t(target) > end ||
               Moved(size_t(target)) != Moved(index + 1);
    }

    int Prepare()
    {
        size_t count = end - open + 1;
        movedBefore = static_cast<int64_t*>(malloc(count * sizeof(int64_t)));
        barringBefore = static_cast<size_t*>(malloc(count * sizeof(size_t)));
        targetsBefore = static_cast<uint32_t*>(malloc(count * sizeof(uint32_t)));
        if (movedBefore == nullptr || barringBefore == nullptr || targetsBefore == nullptr)
            return 0;
        // The arrays are filled only at the ops that can run, the steps
        // of Next from `open` to `end`: the pages of a body that never runs
        // are not even touched. Every jump lands on such a step.
        for (size_t i = open;; i = Next(i)) {
            targetsBefore[i - open] = 0;
            if (i == end)
                break;
        }
        for (size_t i = open; i < end; i = Next(i)) {
            int32_t target = HasJumpTarget(ops[i].kind) ? JumpTarget(ops[i]) : NO_TARGET;
            if (target != NO_TARGET && size_t(target) < end)
                targetsBefore[target - open] = 1;
        }
        uint32_t targets = 0;
        int64_t moved = 0;
        for (size_t i = open;; i = Next(i)) {
            uint32_t isTarget = targetsBefore[i - open];
            targetsBefore[i - open] = targets;
            targets += isTarget;
            movedBefore[i - open] = moved;
            if (i == end)
                break;
            moved += ops[i].kind == O_MOVE ? ops[i].offset : 0;
        }
        size_t barring = 0;
        for (size_t i = open;; i = Next(i)) {
            barringBefore[i - open] = barring;
            if (i == end)
                break;
            barring += Bars(i);
        }
        copyBudget = end - open;
        return 1;
    }

    // The end of the loop whose O_OPEN is at `index` when its body repeats
    // (its O_CLOSE jumps back to the op behind the O_OPEN), else 0.
    size_t RepeatingEnd(size_t index) const
    {
        const Op& op = ops[index];
        int32_t target = JumpTarget(op);
        if (op.kind != O_OPEN || target == NO_TARGET || size_t(target) <= index + 1 ||
            size_t(target) > end)
            return 0;
        size_t loopEnd = size_t(target);
        const Op& close = ops[loopEnd - 1];
        return (close.kind == O_CLOSE || close.kind == O_CLOSE_FOLDING) &&
                       size_t(JumpTarget(close)) == index + 1
                   ? loopEnd
                   : 0;
    }

    // Whether every pass of the loop body from `body` up to `loopEnd`
    // starts at the same cell index.
    int Balanced(size_t body, size_t loopEnd) const
    {
        return barringBefore[loopEnd - open] == barringBefore[body - open] &&
               Moved(loopEnd) == Moved(body);
    }

    // Before a loop whose passes start at the same cell index and call
    // nothing: the cells that its body reads, read into registers, so that
    // they stay there from pass to pass. Only where all of them are on the
    // tape.
    void Preload(size_t body, size_t loopEnd)
    {
        int32_t cells[VALUE_REGISTERS];
        int found = 0;
        for (size_t i = body; i < loopEnd; i = Next(i)) {
            const Op& op = ops[i];
            switch (op.kind) {
            case O_OUTPUT: case O_INPUT: case O_WRITE_NUMBER: case O_RANDOM: case O_DIGIT_KEY:
            case O_BREAK_PROMPT:
                return;
            case O_ADD: case O_FOLDED_LOOP: case O_OPEN: case O_CLOSE: case O_CLOSE_FOLDING: {
                int64_t cell = Moved(i) - Moved(body) + (op.kind == O_CLOSE_FOLDING ? 0 : op.offset);
                int known = !FitsDistance(cell);
                for (int f = 0; f < found; f++)
                    known |= cells[f] == cell;
                if (!known && found < VALUE_REGISTERS - 1)
                    cells[found++] = int32_t(cell);
                break;
            }
            // What the others read is not preloaded.
            case O_CHECK: case O_MOVE: case O_SET: case O_STORE: case O_FETCH:
            case O_SHIFT_RIGHT: case O_SHIFT_LEFT: case O_COMPLEMENT: case O_XOR_STORAGE:
            case O_AND_STORAGE: case O_OR_STORAGE: case O_SUBTRACT_STORAGE:
            case O_MULTIPLY_STORAGE: case O_ADD_STORAGE: case O_SCAN: case O_BLOCK:
            case O_TO_CELL_ZERO: case O_DIVIDE_STORAGE: case O_HAND_OVER: case O_END:
                break;
            }
        }
        for (int f = 0; f < found; f++)
            CellInRegister(e, cells[f]);
    }

    void WriteFoldedLoop(size_t index, int checked)
    {
        const Op& op = ops[index];
        size_t skip = e.NewLabels(1);
        Fold(index, op.offset, program.foldedLoops[FoldIndex(op)], checked, skip, skip);
        e.Bind(skip);
    }

    // The end of a loop that folds once its guards hold.
    void CloseFolding(const Copy& copy, size_t index, int checked)
    {
        const Op& op = ops[index];
        size_t behind = e.NewLabels(1);
        Fold(index, 0, program.foldedLoops[EndFoldIndex(op)], checked, behind,
             Label(copy, size_t(JumpTarget(op))));
        e.Bind(behind);
    }

    // The folded loop on the cell at `cell`: with the cell 0 the run goes
    // on at `zero`, where a guard does not hold at `guarded`, and behind it
    // once it is carried out.
    void Fold(size_t index, int32_t cell, const FoldedLoop& loop, int checked, size_t zero,
              size_t guarded)
    {
        const Term* terms = program.terms + loop.firstTerm;
        const uint32_t setsEnd = loop.guardCount + loop.setCount;
        const uint32_t termsEnd = setsEnd + loop.addCount;
        for (uint32_t i = 0; i < termsEnd; i++)
            if (!FitsDistance(int64_t(cell) + terms[i].offset) ||
                !FitsDistance(int64_t(cell) + loop.highestOffset))
                e.failed = 1;
        if (e.failed)
            return;
        // The cells that it adds to are read before the test, so that they
        // are in registers behind it whichever way the run went; where the
        // checks are left out, its whole reach is known to be on the tape,
        // else only the cells from the cell index on.
        if (termsEnd < uint32_t(VALUE_REGISTERS))
            for (uint32_t i = 0; i < termsEnd; i++)
                if ((i < loop.guardCount || i >= setsEnd) &&
                    (!checked || cell + terms[i].offset >= 0))
                    CellInRegister(e, cell + terms[i].offset);
        int value = CellInRegister(e, cell);
        TestRegister(e, value);
        e.Jump(EQUAL, zero);
        // Left of cell 0, or where the cell never reaches 0, the ops go on
        // at it, and it hands over.
        if (checked && loop.lowestOffset < 0)
            CheckLeft(e, cell + loop.lowestOffset, e.Exit(index));
        if (loop.stepShift > 0) {
            // A value that the step does not divide never reaches 0.
            RegisterImmediate(e, TEST_IMMEDIATE, DWORD, value, (1u << loop.stepShift) - 1);
            e.Jump(NOT_EQUAL, e.Exit(index));
        }
        // eax = the passes; the value register may be taken by a guard.
        RegisterRegister(e, MOV_STORE, DWORD, value, RAX);
        if (loop.stepShift > 0)
            RegisterImmediate(e, SHR_IMMEDIATE, DWORD, RAX, loop.stepShift);
        if (loop.passFactor == 255)
            RegisterImmediate(e, NEG, DWORD, RAX);
        else if (loop.passFactor != 1)
            RegisterRegister(e, IMUL_IMMEDIATE, DWORD, RAX, RAX, loop.passFactor);
        if (loop.stepShift > 0)  // the passes mod 256 >> stepShift
            RegisterImmediate(e, AND_IMMEDIATE, DWORD, RAX, 255u >> loop.stepShift);
        for (uint32_t i = 0; i < loop.guardCount; i++) {
            RegisterImmediate(e, CMP_IMMEDIATE, DWORD, CellInRegister(e, cell + terms[i].offset),
                              terms[i].amount);
            e.Jump(NOT_EQUAL, guarded);
        }
        if (program.tracksHighest)
            RaiseHighest(e, cell + loop.highestOffset);
        for (uint32_t i = loop.guardCount; i < setsEnd; i++)
            SetCell(e, cell + terms[i].offset, terms[i].amount);
        for (uint32_t i = setsEnd; i < termsEnd; i++) {
            int32_t term = cell + terms[i].offset;
            int reg = CellInRegister(e, term);
            if (terms[i].amount == 1) {
                RegisterRegister(e, ADD_BYTE, BYTE, RAX, reg);
            } else if (terms[i].amount == 255) {
                RegisterRegister(e, SUB_BYTE, BYTE, RAX, reg);
            } else {
                RegisterRegister(e, IMUL_IMMEDIATE, DWORD, RCX, RAX, terms[i].amount);
                RegisterRegister(e, ADD_BYTE, BYTE, RCX, reg);
            }
            StoreByte(e, reg, CURSOR, term);
        }
        SetCell(e, cell, 0);
    }

    // 16 cells from cell index + `from` compared with 0 at once: eax gets
    // a bit for each one that holds 0.
    void ZerosOf16(int32_t from)
    {
        RegisterMemory(e, MOVDQU_LOAD, DWORD, XMM0, CURSOR, from);
        RegisterRegister(e, PXOR, DWORD, XMM1, XMM1);
        RegisterRegister(e, PCMPEQB, DWORD, XMM0, XMM1);
        RegisterRegister(e, PMOVMSKB, DWORD, RAX, XMM0);
    }

    // Goes to `beyond` unless the tape holds the cells up to `reach` from
    // the cell index, on the side that `reach` points to.
    void JumpUnlessOnTape(int32_t reach, size_t beyond)
    {
        Lea(e, RCX, CURSOR, reach);
        if (reach > 0) {
            Compare(e, RCX, END);
            e.Jump(ABOVE_OR_EQUAL, beyond);
        } else {
            Compare(e, RCX, CELLS);
            e.Jump(BELOW, beyond);
        }
    }

    // `count` steps of the scan where the tape is known to hold them.
    void UnrolledSteps(int32_t stride, int count, size_t done)
    {
        for (int i = 0; i < count; i++) {
            AddImmediate(e, CURSOR, stride);
            TestCell(e, 0);
            e.Jump(EQUAL, done);
        }
    }

    // While the cell is not 0, p += stride. Where the tape holds the next
    // cells on the way, the scan takes several steps with one test of the
    // tape, steps of one cell searching 16 cells at once; near the tape's
    // ends it goes step by step, growing the tape or handing over.
    void Scan(size_t index)
    {
        const int UNROLLED = 4;
        int32_t stride = ops[index].offset;
        size_t done = e.NewLabels(1);
        size_t step = e.NewLabels(1);
        size_t fast = e.NewLabels(1);
        TestHeldCell(e, 0);
        ForgetAll(e.held);  // the cell index moves by an amount not known here
        e.Jump(EQUAL, done);
        if (stride == 1 || stride == -1) {
            JumpUnlessOnTape(17 * stride, step);
            UnrolledSteps(stride, UNROLLED, done);
            e.Bind(fast);
            JumpUnlessOnTape(17 * stride, step);
            if (stride == 1) {
                ZerosOf16(1);
                AddImmediate(e, CURSOR, 16);
                TestRegister(e, RAX);
                e.Jump(EQUAL, fast);
                RegisterRegister(e, BSF, DWORD, RAX, RAX);  // the first 0
                Add(e, CURSOR, RAX);
                AddImmediate(e, CURSOR, -15);
            } else {
                ZerosOf16(-16);
                AddImmediate(e, CURSOR, -16);
                TestRegister(e, RAX);
                e.Jump(EQUAL, fast);
                RegisterRegister(e, BSR, DWORD, RAX, RAX);  // the last 0
                Add(e, CURSOR, RAX);
            }
            e.JumpAlways(done);
        } else if (FitsDistance(int64_t(stride) * (UNROLLED + 1))) {
            e.Bind(fast);
            JumpUnlessOnTape(stride * (UNROLLED + 1), step);
            UnrolledSteps(stride, UNROLLED, done);
            e.JumpAlways(fast);
        }
        e.Bind(step);
        AddImmediate(e, CURSOR, stride);
        if (stride > 0) {
            Compare(e, CURSOR, END);
            e.Jump(ABOVE_OR_EQUAL, e.Growth(-stride, stride, step, e.Exit(index)));
        } else {
            Compare(e, CURSOR, CELLS);
            e.Jump(BELOW, e.Exit(index, -stride));
        }
        TestCell(e, 0);
        e.Jump(NOT_EQUAL, step);
        e.Bind(done);
        if (program.tracksHighest)
            RaiseHighest(e, 0);
    }

    // An op that changes the cell in memory with the storage cell in al.
    void CombineWithStorage(int32_t offset, Opcode op)
    {
        LoadStorage(e);
        RegisterMemory(e, op, BYTE, RAX, CURSOR, offset);
        ForgetCell(e, offset);
    }

    void Translate(const Copy& copy, size_t index, int checked)
    {
        const Op& op = ops[index];
        int32_t offset = op.offset;
        switch (op.kind) {
        case O_CHECK:
            if (!checked)
                break;
            if (offset < 0)
                CheckLeft(e, offset, e.Exit(index));
            CheckRight(e, HighestReach(op), UNBOUND, e.Exit(index));
            break;
        case O_MOVE:
            if (program.tracksHighest)
                RaiseHighest(e, HighestReach(op));
            if (offset != 0)
                AddImmediate(e, CURSOR, offset);
            ShiftHeld(e, offset);
            break;
        case O_ADD:
            AddToCell(e, offset, op.amount);
            break;
        case O_SET:
            SetCell(e, offset, op.amount);
            break;
        case O_OUTPUT:
            RegisterRegister(e, MOV_STORE, DWORD, CellInRegister(e, offset), RDI);
            Call(e, reinterpret_cast<const void*>(&PutCell));
            TestRegister(e, RAX);
            e.Jump(EQUAL, e.Exit(program.opCount - 1));  // a failed write ends the run
            break;
        case O_INPUT:
            Call(e, reinterpret_cast<const void*>(&GetByte));
            StoreByte(e, RAX, CURSOR, offset);
            break;
        case O_FOLDED_LOOP:
            WriteFoldedLoop(index, checked);
            break;
        case O_WRITE_NUMBER:
            RegisterRegister(e, MOV_STORE, DWORD, CellInRegister(e, offset), RDI);
            Call(e, reinterpret_cast<const void*>(&WriteNumber));
            TestRegister(e, RAX);
            e.Jump(EQUAL, e.Exit(program.opCount - 1));
            break;
        case O_RANDOM:
            Call(e, reinterpret_cast<const void*>(&RandomByte));
            StoreByte(e, RAX, CURSOR, offset);
            break;
        case O_STORE:
            LoadStorage(e);
            LoadCell(e, RAX, offset);
            StoreByte(e, RAX, RCX, 0);
            break;
        case O_FETCH:
            LoadStorage(e);
            StoreByte(e, RAX, CURSOR, offset);
            ForgetCell(e, offset);
            break;
        case O_SHIFT_RIGHT:
            MemoryImmediate(e, SHR_BYTE_ONCE, BYTE, CURSOR, offset);
            ForgetCell(e, offset);
            break;
        case O_SHIFT_LEFT:
            MemoryImmediate(e, SHL_BYTE_ONCE, BYTE, CURSOR, offset);
            ForgetCell(e, offset);
            break;
        case O_COMPLEMENT:
            MemoryImmediate(e, NOT_BYTE, BYTE, CURSOR, offset);
            ForgetCell(e, offset);
            break;
        case O_XOR_STORAGE:
            CombineWithStorage(offset, XOR_BYTE);
            break;
        case O_AND_STORAGE:
            CombineWithStorage(offset, AND_BYTE);
            break;
        case O_OR_STORAGE:
            CombineWithStorage(offset, OR_BYTE);
            break;
        case O_SUBTRACT_STORAGE:
            CombineWithStorage(offset, SUB_BYTE);
            break;
        case O_ADD_STORAGE:
            CombineWithStorage(offset, ADD_BYTE);
            break;
        case O_MULTIPLY_STORAGE:
            ForgetRegister(e, RDX);
            LoadStorage(e);
            LoadCell(e, RDX, offset);
            RegisterRegister(e, IMUL, DWORD, RDX, RAX);
            StoreByte(e, RDX, CURSOR, offset);
            ForgetCell(e, offset);
            break;
        case O_DIVIDE_STORAGE:
            ForgetRegister(e, RDX);
            LoadStorage(e);
            Assign(e, RCX, RAX);
            TestRegister(e, RCX);
            e.Jump(EQUAL, e.Exit(index));
            LoadCell(e, RAX, offset);
            RegisterRegister(e, XOR, DWORD, RDX, RDX);
            RegisterImmediate(e, DIV, DWORD, RCX);
            StoreByte(e, RAX, CURSOR, offset);
            ForgetCell(e, offset);
            break;
        case O_OPEN:
            TestHeldCell(e, offset);
            e.Jump(EQUAL, JumpTarget(op) == NO_TARGET ? e.Exit(index)
                                                      : Label(copy, size_t(JumpTarget(op))));
            if (op.flags & OPEN_AT_LIMIT)
                e.JumpAlways(e.Exit(index));
            else if (!checked && RepeatingEnd(index) && Balanced(index + 1, RepeatingEnd(index)))
                Preload(index + 1, RepeatingEnd(index));
            break;
        case O_CLOSE:
            TestHeldCell(e, offset);
            e.Jump(NOT_EQUAL, Label(copy, size_t(JumpTarget(op))));
            break;
        case O_CLOSE_FOLDING:
            CloseFolding(copy, index, checked);
            break;
        case O_SCAN:
            Scan(index);
            break;
        case O_BLOCK:
            if (JumpTarget(op) != NO_TARGET && size_t(JumpTarget(op)) <= index)
                e.failed = 1;  // only jumps ahead meet as the registers count on
            TestHeldCell(e, offset);
            e.Jump(NOT_EQUAL, JumpTarget(op) == NO_TARGET ? e.Exit(index)
                                                          : Label(copy, size_t(JumpTarget(op))));
            break;
        case O_TO_CELL_ZERO:
            Assign(e, CURSOR, CELLS);
            ForgetAll(e.held);
            break;
        case O_DIGIT_KEY:
            Call(e, reinterpret_cast<const void*>(&ReadConsoleDigit));
            TestRegister(e, RAX);
            e.Jump(SIGN, e.Exit(index));
            StoreByte(e, RAX, CURSOR, offset);
            break;
        case O_BREAK_PROMPT:
            StoreState(e);
            Call(e, reinterpret_cast<const void*>(&BreakPrompt));
            TestRegister(e, RAX);
            e.Jump(EQUAL, e.Exit(program.opCount - 1));  // the answer ends the run: its O_END
            break;
        case O_HAND_OVER:
        case O_END:
            e.JumpAlways(e.Exit(index));
            break;
        }
    }

    // The loop at `index` written once more, without the checks of its
    // segments, when its passes reach a known range of cells. Its entry
    // tests the range where the passes cannot widen it, each pass where they
    // can; where the range is not on the tape, the run goes on in the
    // checked body that follows. Gives 0, having written nothing, where the
    // loop has no such copy.
    int WriteUncheckedCopy(const Copy& copy, size_t index)
    {
        const Op& op = ops[index];
        size_t loopEnd = RepeatingEnd(index);
        size_t body = index + 1;
        if ((op.flags & OPEN_AT_LIMIT) || loopEnd == 0 ||
            barringBefore[loopEnd - open] != barringBefore[body - open] ||
            loopEnd - body > copyBudget)
            return 0;
        int64_t lowest = 0, highest = INT64_MIN;
        for (size_t i = body; i < loopEnd; i = Next(i)) {
            int64_t at = Moved(i) - Moved(body);
            if (ops[i].kind == O_CHECK) {
                lowest = std::min(lowest, at + ops[i].offset);
                highest = std::max(highest, at + HighestReach(ops[i]));
            } else if (ops[i].kind == O_FOLDED_LOOP) {
                lowest = std::min(lowest, at + ops[i].offset +
                                              program.foldedLoops[FoldIndex(ops[i])].lowestOffset);
            } else if (ops[i].kind == O_CLOSE_FOLDING) {
                lowest = std::min(lowest, at + program.foldedLoops[EndFoldIndex(ops[i])].lowestOffset);
            }
        }
        if (highest == INT64_MIN && lowest == 0)
            return 0;  // no check to leave out
        if (!FitsDistance(lowest) || !FitsDistance(highest))
            return 0;
        copyBudget -= loopEnd - body;
        int64_t move = Moved(loopEnd) - Moved(body);
        size_t checkedBody = Label(copy, body);
        size_t behind = Label(copy, loopEnd);
        Copy fast = {body, loopEnd, NewCopyLabels(body, loopEnd), &copy};
        size_t head = fast.firstLabel;

        TestHeldCell(e, op.offset);
        e.Jump(EQUAL, behind);
        if (lowest < 0 && move >= 0)
            CheckLeft(e, int32_t(lowest), checkedBody);
        if (highest != INT64_MIN && move <= 0)
            CheckRight(e, int32_t(highest), head, checkedBody);
        if (move == 0)
            Preload(body, loopEnd);
        e.Bind(head, move == 0);
        if (lowest < 0 && move < 0)
            CheckLeft(e, int32_t(lowest), checkedBody);
        if (highest != INT64_MIN && move > 0)
            CheckRight(e, int32_t(highest), head, checkedBody);
        Write(fast, 0);
        e.JumpAlways(behind);
        return 1;
    }

    void Write(const Copy& copy, int checked)
    {
        for (size_t i = copy.first; i < copy.end && !e.failed; i = Next(i)) {
            size_t label = copy.firstLabel + TargetsBetween(copy.first, i);
            if (IsTarget(i) && !e.Bound(label)) {
                // The body of a loop is reached by its jump back too, with
                // the cell index that its pass ends on.
                size_t loopEnd = i > open ? RepeatingEnd(i - 1) : 0;
                e.Bind(label, loopEnd == 0 || Balanced(i, loopEnd));
            }
            if (checked && ops[i].kind == O_OPEN && WriteUncheckedCopy(copy, i))
                continue;
            Translate(copy, i, checked);
        }
    }

    void WriteStub(const Stub& stub)
    {
        e.Bind(stub.label, 0);  // what it needs, it loads or stores itself
        if (stub.move != 0)
            AddImmediate(e, CURSOR, stub.move);
        if (!stub.grows) {
            OpcodeRegister(e, MOV_IMMEDIATE, DWORD, RAX, int64_t(stub.index));
            e.JumpAlways(epilogue);
            return;
        }
        StoreState(e);
        Lea(e, RDI, CURSOR, stub.reach);
        Subtract(e, RDI, CELLS);
        Call(e, reinterpret_cast<const void*>(&GrowTape));
        LoadTape(e);
        size_t failed = e.NewLabels(1);
        TestRegister(e, RAX);
        e.Jump(EQUAL, failed);
        e.JumpAlways(stub.resume);
        e.Bind(failed);
        e.JumpAlways(stub.fail);
    }

    void WriteAll()
    {
        // The stack is aligned for calls once these five are pushed.
        for (int reg : KEPT)
            OpcodeRegister(e, PUSH, DWORD, reg);
        Assign(e, STATE, RDI);
        LoadTape(e);
        RegisterMemory(e, MOV_LOAD, QWORD, HIGHEST, STATE, STATE_HIGHEST);
        epilogue = e.NewLabels(1);
        Copy root = {open, end, NewCopyLabels(open, end), nullptr};
        Write(root, 1);
        e.JumpAlways(e.Exit(end));
        // The stubs are all bound here, behind the code that jumps to them.
        for (size_t i = 0; i < e.stubCount && !e.failed; i++)
            WriteStub(e.stubs[i]);
        e.Bind(epilogue);
        StoreState(e);
        for (int i = KEPT_COUNT - 1; i >= 0; i--)
            OpcodeRegister(e, POP, DWORD, KEPT[i]);
        NoOperand(e, RET);
        e.SetDistances();
    }
};

}  // namespace

MachineCode TranslateLoop(const Program& program, size_t open)
{
    int32_t end = JumpTarget(program.ops[open]);
    if (!machineCodeAllowed || end == NO_TARGET || size_t(end) <= open)
        return nullptr;
    Translator t(program, open);
    void* placed = nullptr;
    int outOfMemory = 1;
    if (t.Prepare()) {
        t.WriteAll();
        outOfMemory = t.e.outOfMemory;
        if (!t.e.failed) {
            placed = Place(t.e.bytes, t.e.used);
            outOfMemory = placed == nullptr;  // or executable memory refused
        }
    }
    free(t.movedBefore);
    free(t.barringBefore);
    free(t.targetsBefore);
    free(t.e.bytes);
    free(t.e.labels);
    free(t.e.patches);
    free(t.e.stubs);
    // Every later try would fail the same way, and each costs as much as
    // a translation: the rest of the run goes on in the ops.
    if (outOfMemory)
        machineCodeAllowed = 0;
    if (placed == nullptr)
        return nullptr;
    machineCodeMade++;
    return reinterpret_cast<MachineCode>(placed);
}

#else

MachineCode TranslateLoop(const Program&, size_t)
{
    return nullptr;
}

#endif
