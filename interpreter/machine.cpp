// Translation of laid-out instructions into x86-64 machine code: each
// instruction becomes the few machine instructions that it stands for, and
// its loops become conditional jumps, so that a stretch runs with no
// dispatch at all. The code is written while its memory is writable and
// only run once it is executable and no longer writable. On any other
// processor, and when memory runs out, stretches run as instructions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "code.h"
#include "steps.h"

#if defined(__x86_64__) && defined(__linux__)
#include <sys/mman.h>

// The registers while a stretch runs: rbx the cell at the entry, r12 the
// cell index at the entry, r13 the highest cell; the C library's functions
// (putchar, getchar) keep all three. eax holds the passes of a folded loop,
// ecx a product or a reach. The other registers that a call may change
// hold the values of cells, so that a cell is read from memory once and
// then kept in a register; every change is also written to memory at once.
namespace {

const int64_t NO_CELL = INT64_MIN;
const int VALUE_REGISTERS = 7;
const int valueRegister[VALUE_REGISTERS] = {2, 6, 7, 8, 9, 10, 11};  // edx esi edi r8d-r11d

// Which cell each value register holds.
struct Held {
    int64_t cell[VALUE_REGISTERS];
};

struct Emitter {
    unsigned char* bytes = nullptr;
    size_t used = 0;
    size_t capacity = 0;
    int failed = 0;
    Held held;
    int nextVictim = 0;
    // Per instruction from `first` on: the registers where the run arrives
    // there by a jump. A jump back makes them hold what the target counts
    // on; the jumps ahead tell the target what they hold.
    size_t first = 0;
    size_t last = 0;
    size_t current = 0;
    Held* arrival = nullptr;
    char* jumpedTo = nullptr;

    void Byte(unsigned char b)
    {
        if (!Reserve(reinterpret_cast<void**>(&bytes), &capacity, used, 1)) {
            failed = 1;
            return;
        }
        bytes[used++] = b;
    }
    void Bytes(std::initializer_list<unsigned char> list)
    {
        for (unsigned char b : list)
            Byte(b);
    }
    void Word(uint32_t w)
    {
        for (int i = 0; i < 4; i++)
            Byte(static_cast<unsigned char>(w >> (8 * i)));
    }
    void Quad(uint64_t q)
    {
        Word(uint32_t(q));
        Word(uint32_t(q >> 32));
    }
    // Where jumps meet and after calls, no register holds a known cell.
    void Forget()
    {
        for (int64_t& cell : held.cell)
            cell = NO_CELL;
    }
};

// Keeps in `into` only what `other` holds as well.
void KeepShared(Held& into, const Held& other)
{
    for (int i = 0; i < VALUE_REGISTERS; i++)
        if (into.cell[i] != other.cell[i])
            into.cell[i] = NO_CELL;
}

// A jump whose target is an instruction: the place of its 32-bit distance.
struct Patch {
    size_t at;
    uint32_t target;
};

// The prefix that makes `reg` (the operand in the middle field of the
// ModRM byte) and `rm` (the operand in its low field) reachable, with
// byte registers sil and dil rather than dh and bh.
unsigned char Prefix(int reg, int rm)
{
    return static_cast<unsigned char>(0x40 | (reg & 8 ? 4 : 0) | (rm & 8 ? 1 : 0));
}

unsigned char Direct(int reg, int rm)
{
    return static_cast<unsigned char>(0xC0 | (reg & 7) << 3 | (rm & 7));
}

// The ModRM byte of [rbx + 32-bit offset].
unsigned char CellOperand(int reg)
{
    return static_cast<unsigned char>(0x80 | (reg & 7) << 3 | 3);
}

// The value register that holds the cell at `offset`, read from memory if
// no register holds it yet.
int Fetch(Emitter& e, int32_t offset)
{
    for (int i = 0; i < VALUE_REGISTERS; i++)
        if (e.held.cell[i] == offset)
            return valueRegister[i];
    int slot = e.nextVictim;
    e.nextVictim = (e.nextVictim + 1) % VALUE_REGISTERS;
    int reg = valueRegister[slot];
    e.Bytes({Prefix(reg, 0), 0x0F, 0xB6, CellOperand(reg)});  // movzx reg, byte [rbx + offset]
    e.Word(uint32_t(offset));
    e.held.cell[slot] = offset;
    return reg;
}

// Writes the byte register `reg` to the cell at `offset`.
void Store(Emitter& e, int reg, int32_t offset)
{
    e.Bytes({Prefix(reg, 0), 0x88, CellOperand(reg)});
    e.Word(uint32_t(offset));
}

void Raise(Emitter& e, int32_t reach)
{
    if (reach == NO_REACH)
        return;
    e.Bytes({0x49, 0x8D, 0x8C, 0x24});  // lea rcx, [r12 + reach]
    e.Word(uint32_t(reach));
    e.Bytes({0x49, 0x39, 0xCD});        // cmp r13, rcx
    e.Bytes({0x4C, 0x0F, 0x42, 0xE9});  // cmovb r13, rcx
}

void Add(Emitter& e, int32_t offset, uint8_t amount)
{
    int reg = Fetch(e, offset);
    e.Bytes({Prefix(0, reg), 0x80, Direct(0, reg), amount});  // add reg8, amount
    Store(e, reg, offset);
}

void Clear(Emitter& e, int32_t offset)
{
    e.Bytes({0xC6, 0x83});  // mov byte [rbx + offset], 0
    e.Word(uint32_t(offset));
    e.Byte(0);
    for (int i = 0; i < VALUE_REGISTERS; i++)
        if (e.held.cell[i] == offset) {
            int reg = valueRegister[i];
            e.Bytes({Prefix(reg, reg), 0x31, Direct(reg, reg)});  // xor reg, reg
        }
}

// A test of the cell at `offset`, then a conditional jump (0x84 when it
// holds 0, 0x85 when not) to the instruction `target`.
void TestAndJump(Emitter& e, int32_t offset, unsigned char condition, uint32_t target,
                 Patch* patches, size_t& patchCount)
{
    if (target < e.first || target > e.last) {
        e.failed = 1;  // a jump out of the stretch: left to the instructions
        return;
    }
    int reg = Fetch(e, offset);
    e.Bytes({Prefix(reg, reg), 0x84, Direct(reg, reg)});  // test reg8, reg8
    size_t at = target - e.first;
    if (target <= e.current) {
        // Back: each register gets the cell that the target counts on
        // (movzx leaves the flags of the test as they are).
        const Held& wanted = e.arrival[at];
        for (int i = 0; i < VALUE_REGISTERS; i++)
            if (wanted.cell[i] != NO_CELL && wanted.cell[i] != e.held.cell[i]) {
                int other = valueRegister[i];
                e.Bytes({Prefix(other, 0), 0x0F, 0xB6, CellOperand(other)});
                e.Word(uint32_t(wanted.cell[i]));
                e.held.cell[i] = wanted.cell[i];
            }
    } else if (e.jumpedTo[at]) {
        KeepShared(e.arrival[at], e.held);
    } else {
        e.arrival[at] = e.held;
        e.jumpedTo[at] = 1;
    }
    e.Bytes({0x0F, condition});
    patches[patchCount++] = {e.used, target};
    e.Word(0);
}

// A folded loop on the cell at `offset`: when it holds a value other than
// 0, each term adds its factor times the passes, and the cell becomes 0.
void Multiply(Emitter& e, int32_t offset, int countsUp, const Term* termList, uint32_t termCount,
              int32_t reach)
{
    // The cells that it adds to are read before the test, so that they are
    // in registers behind the loop whichever way the run went.
    for (uint32_t i = 0; i < termCount; i++)
        Fetch(e, offset + termList[i].offset);
    int value = Fetch(e, offset);
    e.Bytes({Prefix(value, value), 0x84, Direct(value, value)});  // test value8, value8
    e.Bytes({0x0F, 0x84});  // je behind the loop
    size_t skip = e.used;
    e.Word(0);
    Held before = e.held;
    e.Bytes({Prefix(value, 0), 0x89, Direct(value, 0)});  // mov eax, value
    if (countsUp)
        e.Bytes({0xF6, 0xD8});  // neg al: the passes up to 256
    Raise(e, reach);
    for (uint32_t i = 0; i < termCount; i++) {
        int32_t cell = offset + termList[i].offset;
        int reg = Fetch(e, cell);
        e.Bytes({0x89, 0xC1});  // mov ecx, eax
        if (termList[i].factor != 1) {
            e.Bytes({0x69, 0xC9});  // imul ecx, ecx, factor
            e.Word(termList[i].factor);
        }
        e.Bytes({Prefix(1, reg), 0x00, Direct(1, reg)});  // add reg8, cl
        Store(e, reg, cell);
    }
    Clear(e, offset);
    // Behind the loop, a register holds a cell only if it did so on both
    // ways there; the loop's cell holds 0 on both.
    for (int i = 0; i < VALUE_REGISTERS; i++)
        if (e.held.cell[i] != before.cell[i])
            e.held.cell[i] = NO_CELL;
    if (!e.failed) {
        uint32_t distance = uint32_t(e.used - (skip + 4));
        memcpy(e.bytes + skip, &distance, 4);
    }
}

void Move(Emitter& e, int32_t offset, int32_t target, uint8_t factor, int32_t reach)
{
    Term term = {target, factor};
    Multiply(e, offset, 0, &term, 1, reach);
}

void MoveTwo(Emitter& e, const Code& c)
{
    Term two[] = {{c.otherTarget, c.factor}, {c.target, c.amount}};
    Multiply(e, c.offset, 0, two, 2, c.reach);
}

void Call(Emitter& e, const void* function)
{
    e.Bytes({0x48, 0xB8});  // mov rax, function
    e.Quad(reinterpret_cast<uint64_t>(function));
    e.Bytes({0xFF, 0xD0});  // call rax
    e.Forget();
}

int PutCell(int value)
{
    return putchar(value);
}

int GetByte()
{
    return getchar();
}

// The machine code of one instruction; loops jump to their instructions
// through `patches`.
void Translate(Emitter& e, const Code& c, Patch* patches, size_t& patchCount)
{
    switch (c.kind) {
    case C_ADD:
        Add(e, c.offset, c.amount);
        break;
    case C_ADD_TWO:
        Add(e, c.offset, c.amount);
        Add(e, c.second, c.secondAmount);
        break;
    case C_CLEAR:
        Clear(e, c.offset);
        break;
    case C_CLEAR_TWO:
        Clear(e, c.offset);
        Clear(e, c.second);
        break;
    case C_OUTPUT:
        e.Bytes({0x0F, 0xB6, 0xBB});  // movzx edi, byte [rbx + offset]
        e.Word(uint32_t(c.offset));
        Call(e, reinterpret_cast<const void*>(&PutCell));
        break;
    case C_INPUT:
        Call(e, reinterpret_cast<const void*>(&GetByte));
        e.Bytes({0x88, 0x83});  // mov byte [rbx + offset], al
        e.Word(uint32_t(c.offset));
        break;
    case C_MULTIPLY: {
        const MultiplyLoop& loop = multiplyLoops[c.index];
        Multiply(e, c.offset, loop.originStep != 255, terms + loop.firstTerm, loop.termCount,
                 c.reach);
        break;
    }
    case C_MOVE:
        Move(e, c.offset, c.target, c.amount, c.reach);
        break;
    case C_MOVE_TWO:
        MoveTwo(e, c);
        break;
    case C_COPY:
        MoveTwo(e, c);
        Move(e, c.second, c.secondTarget, c.secondAmount, c.secondReach);
        break;
    case C_MOVE_LOOP:
        Move(e, c.offset, c.target, c.amount, c.reach);
        TestAndJump(e, c.second, 0x84, c.index, patches, patchCount);
        Raise(e, c.secondReach);
        break;
    case C_COPY_LOOP:
        MoveTwo(e, c);
        Move(e, c.second, c.secondTarget, c.secondAmount, c.secondReach);
        TestAndJump(e, c.third, 0x84, c.index, patches, patchCount);
        Raise(e, c.thirdReach);
        break;
    case C_LOOP_BEGIN:
        TestAndJump(e, c.offset, 0x84, c.index, patches, patchCount);
        Raise(e, c.reach);
        break;
    case C_LOOP_END:
        TestAndJump(e, c.offset, 0x85, c.index, patches, patchCount);
        break;
    case C_RETURN:
        e.Bytes({0x4C, 0x89, 0xE8});  // mov rax, r13
        e.Bytes({0x41, 0x5F, 0x41, 0x5E, 0x41, 0x5D, 0x41, 0x5C, 0x5B, 0xC3});  // pops, ret
        break;
    default:
        e.failed = 1;
    }
}

// Executable memory, taken in blocks and filled from the front. The full
// blocks stay until the run ends: their code may still be entered.
struct Block {
    unsigned char* start;
    size_t size;
};
Block* blocks;
size_t blockCount;
size_t blockCapacity;
unsigned char* block;
size_t blockUsed;
size_t blockSize;
const size_t BLOCK_SIZE = 1 << 20;

// Copies `length` bytes of machine code into executable memory.
void* Place(const unsigned char* bytes, size_t length)
{
    if (block == nullptr || blockUsed + length > blockSize) {
        size_t size = length > BLOCK_SIZE ? (length + 4095) / 4096 * 4096 : BLOCK_SIZE;
        if (!Reserve(reinterpret_cast<void**>(&blocks), &blockCapacity, blockCount,
                     sizeof(Block)))
            return nullptr;
        void* fresh = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (fresh == MAP_FAILED)
            return nullptr;
        block = static_cast<unsigned char*>(fresh);
        blocks[blockCount++] = {block, size};
        blockUsed = 0;
        blockSize = size;
    }
    if (mprotect(block, blockSize, PROT_READ | PROT_WRITE) != 0)
        return nullptr;
    memcpy(block + blockUsed, bytes, length);
    if (mprotect(block, blockSize, PROT_READ | PROT_EXEC) != 0)
        return nullptr;
    void* placed = block + blockUsed;
    blockUsed += (length + 15) / 16 * 16;
    return placed;
}

}  // namespace

// Before a loop whose body repeats (its end jumps back to the instruction
// behind its beginning) and calls nothing, the cells that the body reads
// are read into registers, so that they stay there from pass to pass
// rather than being read from memory again at each pass.
void Preload(Emitter& e, const Code* code, size_t i)
{
    uint8_t kind = code[i].kind;
    if (kind != C_LOOP_BEGIN && kind != C_MOVE_LOOP && kind != C_COPY_LOOP)
        return;
    size_t exit = code[i].index;
    if (exit <= i + 1 || exit > e.last || code[exit - 1].kind != C_LOOP_END ||
        code[exit - 1].index != i + 1)
        return;
    int32_t cells[VALUE_REGISTERS];
    int found = 0;
    for (size_t k = i + 1; k < exit; k++) {
        const Code& c = code[k];
        if (c.kind == C_OUTPUT || c.kind == C_INPUT)
            return;
        int32_t read[2] = {c.offset, c.second};
        int reads = c.kind == C_CLEAR || c.kind == C_CLEAR_TWO ? 0
                    : c.kind == C_ADD_TWO || c.kind == C_MOVE_LOOP || c.kind == C_COPY
                        ? 2 : 1;
        for (int r = 0; r < reads; r++) {
            int known = 0;
            for (int f = 0; f < found; f++)
                known |= cells[f] == read[r];
            if (!known && found < VALUE_REGISTERS - 1)
                cells[found++] = read[r];
        }
    }
    for (int f = 0; f < found; f++)
        Fetch(e, cells[f]);
}

MachineCode TranslateCode(const Code* code, size_t first, size_t last)
{
    // Set in the tests, so that the instructions that other processors run
    // are checked here as well.
    static const int instructionsOnly = getenv("CASKEL_NO_MACHINE_CODE") != nullptr;
    if (instructionsOnly)
        return nullptr;
    size_t count = last + 1 - first;
    size_t* start = static_cast<size_t*>(malloc(count * sizeof(size_t)));
    // Each instruction makes at most two jumps.
    Patch* patches = static_cast<Patch*>(malloc(2 * count * sizeof(Patch)));
    Emitter e;
    size_t patchCount = 0;
    if (start == nullptr || patches == nullptr)
        e.failed = 1;
    // push rbx, r12, r13, r14, r15: the stack stays aligned for the calls.
    e.Bytes({0x53, 0x41, 0x54, 0x41, 0x55, 0x41, 0x56, 0x41, 0x57});
    e.Bytes({0x48, 0x89, 0xFB});  // mov rbx, rdi
    e.Bytes({0x49, 0x89, 0xF4});  // mov r12, rsi
    e.Bytes({0x49, 0x89, 0xD5});  // mov r13, rdx
    e.Forget();
    e.first = first;
    e.last = last;
    e.arrival = static_cast<Held*>(malloc(count * sizeof(Held)));
    e.jumpedTo = static_cast<char*>(calloc(count, 1));
    if (e.arrival == nullptr || e.jumpedTo == nullptr)
        e.failed = 1;
    for (size_t i = first; i <= last && !e.failed; i++) {
        // Where jumps ahead land, a register holds a cell only if it does
        // so on every way there; jumps back will hold what it holds here.
        if (e.jumpedTo[i - first])
            KeepShared(e.held, e.arrival[i - first]);
        e.arrival[i - first] = e.held;
        e.current = i;
        start[i - first] = e.used;
        Preload(e, code, i);
        Translate(e, code[i], patches, patchCount);
    }
    void* placed = nullptr;
    if (!e.failed) {
        for (size_t i = 0; i < patchCount; i++) {
            uint32_t distance = uint32_t(start[patches[i].target - first] - (patches[i].at + 4));
            memcpy(e.bytes + patches[i].at, &distance, 4);
        }
        placed = Place(e.bytes, e.used);
    }
    free(e.bytes);
    free(e.arrival);
    free(e.jumpedTo);
    free(start);
    free(patches);
    return reinterpret_cast<MachineCode>(placed);
}

void FreeMachineCode()
{
    for (size_t i = 0; i < blockCount; i++)
        munmap(blocks[i].start, blocks[i].size);
    free(blocks);
    blocks = nullptr;
    blockCount = blockCapacity = 0;
    block = nullptr;
}

#else

MachineCode TranslateCode(const Code*, size_t, size_t)
{
    return nullptr;
}

void FreeMachineCode() {}

#endif
