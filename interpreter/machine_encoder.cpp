#include "machine_encoder.h"

#include <cstring>

#include "reserve.h"

namespace machine {

namespace {

void Byte(Code& code, unsigned char b)
{
    if (Reserve(code.bytes, code.capacity, code.used))
        code.bytes[code.used++] = b;
    else
        code.RanOutOfMemory();
}

// The `count` low bytes of `value`, the lowest first.
void Bytes(Code& code, uint64_t value, int count)
{
    for (int i = 0; i < count; i++)
        Byte(code, static_cast<unsigned char>(value >> (8 * i)));
}

// Where a byte register needs a REX prefix to be named at all; r8b to
// r15b have one anyway, for the fourth bit of their number.
int NeedsRex(Width width, int reg)
{
    return width == BYTE && reg >= 4 && reg < 8;
}

// Everything before the opcode byte, in the order the processor reads it:
// the legacy prefix, then REX, then the 0F escape (a REX anywhere but right
// before the opcode is ignored). `reg` and `rm` are the numbers in ModRM's
// reg and rm fields (rm the base of a memory operand); `regIsByte` and
// `rmIsByte` say which of them name byte registers.
void Opening(Code& code, Opcode op, Width width, int reg, int rm, int regIsByte, int rmIsByte)
{
    if (op.prefix != 0)
        Byte(code, op.prefix);
    unsigned char rex = static_cast<unsigned char>(0x40 | (width == QWORD ? 8 : 0) |
                                                   (reg & 8 ? 4 : 0) | (rm & 8 ? 1 : 0));
    if (rex != 0x40 || (regIsByte && NeedsRex(width, reg)) || (rmIsByte && NeedsRex(width, rm)))
        Byte(code, rex);
    if (op.escape != 0)
        Byte(code, op.escape);
}

void ModRegister(Code& code, int reg, int rm)
{
    Byte(code, static_cast<unsigned char>(0xC0 | (reg & 7) << 3 | (rm & 7)));
}

// [base + disp], the distance in one byte where it fits; rsp and r12 as
// base take a SIB byte.
void ModMemory(Code& code, int reg, int base, int32_t disp)
{
    Byte(code, static_cast<unsigned char>((FitsByte(disp) ? 0x40 : 0x80) | (reg & 7) << 3 |
                                          (base & 7)));
    if ((base & 7) == 4)
        Byte(code, 0x24);
    Bytes(code, uint32_t(disp), FitsByte(disp) ? 1 : 4);
}

}  // namespace

void RegisterRegister(Code& code, Opcode op, Width width, int reg, int rm, int64_t immediate)
{
    Opening(code, op, width, reg, rm, 1, 1);
    Byte(code, op.byte);
    ModRegister(code, reg, rm);
    Bytes(code, uint64_t(immediate), op.immediate);
}

void RegisterMemory(Code& code, Opcode op, Width width, int reg, int base, int32_t disp)
{
    Opening(code, op, width, reg, base, 1, 0);
    Byte(code, op.byte);
    ModMemory(code, reg, base, disp);
}

void RegisterImmediate(Code& code, Opcode op, Width width, int rm, int64_t immediate)
{
    Opening(code, op, width, 0, rm, 0, 1);
    Byte(code, op.byte);
    ModRegister(code, op.extension, rm);
    Bytes(code, uint64_t(immediate), op.immediate);
}

void MemoryImmediate(Code& code, Opcode op, Width width, int base, int32_t disp, int64_t immediate)
{
    Opening(code, op, width, 0, base, 0, 0);
    Byte(code, op.byte);
    ModMemory(code, op.extension, base, disp);
    Bytes(code, uint64_t(immediate), op.immediate);
}

void OpcodeRegister(Code& code, Opcode op, Width width, int reg, int64_t immediate)
{
    Opening(code, op, width, 0, reg, 0, 1);
    Byte(code, static_cast<unsigned char>(op.byte + (reg & 7)));
    Bytes(code, uint64_t(immediate), op.immediate);
}

void NoOperand(Code& code, Opcode op)
{
    Opening(code, op, DWORD, 0, 0, 0, 0);
    Byte(code, op.byte);
}

size_t RelativeJump(Code& code, Opcode op)
{
    NoOperand(code, op);
    size_t at = code.used;
    Bytes(code, 0, op.immediate);
    return at;
}

void SetDistance(Code& code, size_t at, size_t target)
{
    int64_t distance = int64_t(target) - int64_t(at + 4);
    if (!FitsDistance(distance)) {
        code.failed = 1;
        return;
    }
    uint32_t field = uint32_t(distance);
    memcpy(code.bytes + at, &field, 4);
}

void Lea(Code& code, int reg, int base, int32_t disp)
{
    RegisterMemory(code, LEA, QWORD, reg, base, disp);
}

void Compare(Code& code, int a, int b)
{
    RegisterRegister(code, CMP, QWORD, b, a);
}

void Assign(Code& code, int to, int from)
{
    RegisterRegister(code, MOV_STORE, QWORD, from, to);
}

void Subtract(Code& code, int from, int amount)
{
    RegisterRegister(code, SUB, QWORD, amount, from);
}

void Add(Code& code, int to, int amount)
{
    RegisterRegister(code, ADD, QWORD, amount, to);
}

void AddImmediate(Code& code, int reg, int32_t amount)
{
    RegisterImmediate(code, FitsByte(amount) ? ADD_SHORT_IMMEDIATE : ADD_IMMEDIATE, QWORD, reg,
                      amount);
}

void StoreByte(Code& code, int reg, int base, int32_t disp)
{
    RegisterMemory(code, MOV_STORE_BYTE, BYTE, reg, base, disp);
}

void TestRegister(Code& code, int reg)
{
    RegisterRegister(code, TEST, DWORD, reg, reg);
}

}  // namespace machine
