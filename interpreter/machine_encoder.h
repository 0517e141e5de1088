// The x86-64 encoder of caskel's machine code: the bytes being written,
// the opcodes by name, and one function per instruction form. The forms
// work out every prefix, so that no caller writes an opcode byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine {

// The bytes of machine code written so far; `failed` once memory ran out
// or a field could not hold its value.
struct Code {
    unsigned char* bytes = nullptr;
    size_t used = 0;
    size_t capacity = 0;
    int failed = 0;
    int outOfMemory = 0;  // failed for want of memory

    void RanOutOfMemory()
    {
        failed = 1;
        outOfMemory = 1;
    }
};

// The general registers by their number in the encoding.
enum Register { RAX = 0, RCX = 1, RDX = 2, RBX = 3, RSI = 6, RDI = 7, R8 = 8, R9 = 9, R10 = 10,
                R11 = 11, R12 = 12, R13 = 13, R14 = 14, R15 = 15 };
// The SSE registers, numbered as the general ones.
enum Vector { XMM0 = 0, XMM1 = 1 };

// The size of the operands. With BYTE the registers are byte registers:
// spl, bpl, sil and dil then take a REX prefix, even an empty one, which
// keeps them from meaning ah, ch, dh and bh. DWORD is 32 bits, or 64 where
// the instruction has no other size (push, pop, call); QWORD takes REX.W.
enum Width { BYTE, DWORD, QWORD };

enum Condition : unsigned char { BELOW = 0x2, ABOVE_OR_EQUAL = 0x3, EQUAL = 0x4, NOT_EQUAL = 0x5,
                                 ABOVE = 0x7, SIGN = 0x8 };

// What the fields of an instruction can hold.
inline int FitsByte(int64_t value)
{
    return value >= INT8_MIN && value <= INT8_MAX;
}

inline int FitsDistance(int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

inline int FitsWord(uint64_t value)
{
    return value <= UINT32_MAX;
}

// An opcode: a mandatory legacy prefix (66, F2 or F3) or 0, the 0F escape
// or 0, the opcode byte, the ModRM reg field of an opcode that takes one
// operand (OPERAND where that field names a register), and the bytes of
// immediate that follow the operands.
struct Opcode {
    unsigned char prefix;
    unsigned char escape;
    unsigned char byte;
    unsigned char extension;
    unsigned char immediate;
};
const unsigned char OPERAND = 0xFF;

#define MACHINE_OPCODES(X)                                                     \
    /* Two operands, rm first: op rm, reg. */                                  \
    X(ADD, 0, 0, 0x01, OPERAND, 0)                                             \
    X(ADD_BYTE, 0, 0, 0x00, OPERAND, 0)                                        \
    X(OR_BYTE, 0, 0, 0x08, OPERAND, 0)                                         \
    X(AND_BYTE, 0, 0, 0x20, OPERAND, 0)                                        \
    X(SUB, 0, 0, 0x29, OPERAND, 0)                                             \
    X(SUB_BYTE, 0, 0, 0x28, OPERAND, 0)                                        \
    X(XOR, 0, 0, 0x31, OPERAND, 0)                                             \
    X(XOR_BYTE, 0, 0, 0x30, OPERAND, 0)                                        \
    X(CMP, 0, 0, 0x39, OPERAND, 0)                                             \
    X(TEST, 0, 0, 0x85, OPERAND, 0)                                            \
    X(MOV_STORE, 0, 0, 0x89, OPERAND, 0)                                       \
    X(MOV_STORE_BYTE, 0, 0, 0x88, OPERAND, 0)                                  \
    /* Two operands, reg first: op reg, rm. */                                 \
    X(MOV_LOAD, 0, 0, 0x8B, OPERAND, 0)                                        \
    X(LEA, 0, 0, 0x8D, OPERAND, 0)                                             \
    X(MOVZX_BYTE, 0, 0x0F, 0xB6, OPERAND, 0) /* rm a byte in memory */         \
    X(IMUL, 0, 0x0F, 0xAF, OPERAND, 0)                                         \
    X(IMUL_IMMEDIATE, 0, 0, 0x69, OPERAND, 4)                                  \
    X(CMOVB, 0, 0x0F, 0x42, OPERAND, 0)                                        \
    X(BSF, 0, 0x0F, 0xBC, OPERAND, 0)                                          \
    X(BSR, 0, 0x0F, 0xBD, OPERAND, 0)                                          \
    X(MOVDQU_LOAD, 0xF3, 0x0F, 0x6F, OPERAND, 0)                               \
    X(PXOR, 0x66, 0x0F, 0xEF, OPERAND, 0)                                      \
    X(PCMPEQB, 0x66, 0x0F, 0x74, OPERAND, 0)                                   \
    X(PMOVMSKB, 0x66, 0x0F, 0xD7, OPERAND, 0)                                  \
    /* One operand, an extension in the reg field, perhaps an immediate. */   \
    X(ADD_IMMEDIATE, 0, 0, 0x81, 0, 4)                                         \
    X(ADD_SHORT_IMMEDIATE, 0, 0, 0x83, 0, 1) /* sign-extended */               \
    X(ADD_BYTE_IMMEDIATE, 0, 0, 0x80, 0, 1)                                    \
    X(AND_IMMEDIATE, 0, 0, 0x81, 4, 4)                                         \
    X(CMP_IMMEDIATE, 0, 0, 0x81, 7, 4)                                         \
    X(CMP_BYTE_IMMEDIATE, 0, 0, 0x80, 7, 1)                                    \
    X(MOV_BYTE_IMMEDIATE, 0, 0, 0xC6, 0, 1)                                    \
    X(SHL_BYTE_ONCE, 0, 0, 0xD0, 4, 0)                                         \
    X(SHR_BYTE_ONCE, 0, 0, 0xD0, 5, 0)                                         \
    X(SHR_IMMEDIATE, 0, 0, 0xC1, 5, 1)                                         \
    X(TEST_IMMEDIATE, 0, 0, 0xF7, 0, 4)                                        \
    X(NOT_BYTE, 0, 0, 0xF6, 2, 0)                                              \
    X(NEG, 0, 0, 0xF7, 3, 0)                                                   \
    X(DIV, 0, 0, 0xF7, 6, 0)                                                   \
    X(CALL_INDIRECT, 0, 0, 0xFF, 2, 0)                                         \
    /* The register in the opcode's low three bits. */                        \
    X(MOV_IMMEDIATE, 0, 0, 0xB8, OPERAND, 4)                                   \
    X(MOV_IMMEDIATE_QUAD, 0, 0, 0xB8, OPERAND, 8) /* with QWORD */             \
    X(PUSH, 0, 0, 0x50, OPERAND, 0)                                            \
    X(POP, 0, 0, 0x58, OPERAND, 0)                                             \
    /* No operand; a jump takes a 32-bit distance. */                          \
    X(RET, 0, 0, 0xC3, OPERAND, 0)                                             \
    X(JMP, 0, 0, 0xE9, OPERAND, 4)

#define MACHINE_OPCODE(name, prefix, escape, byte, extension, immediate) \
    const Opcode name = {prefix, escape, byte, extension, immediate};
MACHINE_OPCODES(MACHINE_OPCODE)
#undef MACHINE_OPCODE

inline Opcode JumpIf(Condition condition)
{
    return {0, 0x0F, static_cast<unsigned char>(0x80 | condition), OPERAND, 4};
}

// The forms. An immediate is written in the bytes that the opcode takes.
// op reg, rm or op rm, reg, both registers.
void RegisterRegister(Code& code, Opcode op, Width width, int reg, int rm, int64_t immediate = 0);
// op reg, [base + disp] or op [base + disp], reg.
void RegisterMemory(Code& code, Opcode op, Width width, int reg, int base, int32_t disp);
// op rm with the opcode's extension, and its immediate if it takes one.
void RegisterImmediate(Code& code, Opcode op, Width width, int rm, int64_t immediate = 0);
// op [base + disp] with the opcode's extension, and its immediate.
void MemoryImmediate(Code& code, Opcode op, Width width, int base, int32_t disp,
                     int64_t immediate = 0);
// op+reg, and its immediate.
void OpcodeRegister(Code& code, Opcode op, Width width, int reg, int64_t immediate = 0);
void NoOperand(Code& code, Opcode op);
// A jump whose distance is set later; gives where its distance stands.
size_t RelativeJump(Code& code, Opcode op);
// Makes the jump whose distance stands at `at` go to `target`.
void SetDistance(Code& code, size_t at, size_t target);

// Instructions met often, named after what they do; 64-bit but for the
// byte store and the test.
void Lea(Code& code, int reg, int base, int32_t disp);
void Compare(Code& code, int a, int b);
void Assign(Code& code, int to, int from);
void Subtract(Code& code, int from, int amount);
void Add(Code& code, int to, int amount);
void AddImmediate(Code& code, int reg, int32_t amount);
void StoreByte(Code& code, int reg, int base, int32_t disp);
void TestRegister(Code& code, int reg);  // test reg32, reg32

}  // namespace machine
