// The x86-64 instructions that caskel's machine code is made of, written
// into an Emitter's bytes, and the ranges that their fields can hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace machine {

struct Emitter;

// The general registers by their number in the encoding.
enum Register { RAX = 0, RCX = 1, RDX = 2, RBX = 3, RSI = 6, RDI = 7, R8 = 8, R9 = 9, R10 = 10,
                R11 = 11, R12 = 12, R13 = 13, R14 = 14, R15 = 15 };

enum Condition : unsigned char { BELOW = 0x2, ABOVE_OR_EQUAL = 0x3, EQUAL = 0x4, NOT_EQUAL = 0x5,
                                 ABOVE = 0x7, SIGN = 0x8 };

inline int FitsDistance(int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

inline int FitsByte(int32_t value)
{
    return value >= -128 && value <= 127;
}

// Instructions, named after what they do. `wide` makes them 64-bit; byte
// operations on sil, dil and r8b-r11b take a prefix, those on al, cl and
// dl none.
void Rex(Emitter& e, int wide, int reg, int rm);

// `opcode` with `reg` and the operand [base + disp], the distance in one
// byte where it fits (r12 as base takes a SIB byte).
void MemoryOp(Emitter& e, std::initializer_list<unsigned char> opcode, int wide, int reg, int base,
              int32_t disp);
void RegisterOp(Emitter& e, std::initializer_list<unsigned char> opcode, int wide, int reg, int rm);

// A byte operation between registers: sil and dil (and r8b-r11b) take a
// prefix that also keeps them from meaning dh and bh.
void ByteRegisterOp(Emitter& e, unsigned char opcode, int reg, int rm);

// An operation on the cell at `offset` with an immediate byte: add (0x80
// /0), cmp (0x80 /7) or mov (0xC6 /0).
void CellImmediate(Emitter& e, unsigned char opcode, int extension, int32_t offset, uint8_t value);
void TestCell(Emitter& e, int32_t offset);
void LoadCell(Emitter& e, int reg, int32_t offset);
void StoreByte(Emitter& e, int reg, int base, int32_t offset);
void Lea(Emitter& e, int reg, int base, int32_t disp);
void Compare(Emitter& e, int a, int b);
void Assign(Emitter& e, int to, int from);
void Subtract(Emitter& e, int from, int amount);
void Add(Emitter& e, int to, int amount);
void AddImmediate(Emitter& e, int reg, int32_t amount);
void TestRegister(Emitter& e, int reg);
void Call(Emitter& e, const void* function);

}  // namespace machine
