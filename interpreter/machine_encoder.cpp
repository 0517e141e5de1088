#include "machine_encoder.h"

#if defined(__x86_64__) && defined(__linux__)

#include "machine_emitter.h"

namespace machine {

void Rex(Emitter& e, int wide, int reg, int rm)
{
    unsigned char rex = static_cast<unsigned char>(0x40 | (wide ? 8 : 0) | (reg & 8 ? 4 : 0) |
                                                   (rm & 8 ? 1 : 0));
    if (rex != 0x40)
        e.Byte(rex);
}

void MemoryOp(Emitter& e, std::initializer_list<unsigned char> opcode, int wide, int reg, int base,
              int32_t disp)
{
    Rex(e, wide, reg, base);
    e.Bytes(opcode);
    e.Byte(static_cast<unsigned char>((FitsByte(disp) ? 0x40 : 0x80) | (reg & 7) << 3 |
                                      (base & 7)));
    if ((base & 7) == 4)
        e.Byte(0x24);
    if (FitsByte(disp))
        e.Byte(static_cast<unsigned char>(disp));
    else
        e.Word(uint32_t(disp));
}

void RegisterOp(Emitter& e, std::initializer_list<unsigned char> opcode, int wide, int reg, int rm)
{
    Rex(e, wide, reg, rm);
    e.Bytes(opcode);
    e.Byte(static_cast<unsigned char>(0xC0 | (reg & 7) << 3 | (rm & 7)));
}

void ByteRegisterOp(Emitter& e, unsigned char opcode, int reg, int rm)
{
    if (reg >= 4 || rm >= 4)
        e.Byte(static_cast<unsigned char>(0x40 | (reg & 8 ? 4 : 0) | (rm & 8 ? 1 : 0)));
    e.Byte(opcode);
    e.Byte(static_cast<unsigned char>(0xC0 | (reg & 7) << 3 | (rm & 7)));
}

void CellImmediate(Emitter& e, unsigned char opcode, int extension, int32_t offset, uint8_t value)
{
    MemoryOp(e, {opcode}, 0, extension, CURSOR, offset);
    e.Byte(value);
}

void TestCell(Emitter& e, int32_t offset)
{
    CellImmediate(e, 0x80, 7, offset, 0);
}

void LoadCell(Emitter& e, int reg, int32_t offset)
{
    MemoryOp(e, {0x0F, 0xB6}, 0, reg, CURSOR, offset);  // movzx reg, byte [rbx + offset]
}

void StoreByte(Emitter& e, int reg, int base, int32_t offset)
{
    if (reg >= 4 && reg < 8)
        e.Byte(0x40);  // sil, dil
    MemoryOp(e, {0x88}, 0, reg, base, offset);  // mov byte [base + offset], reg8
}

void Lea(Emitter& e, int reg, int base, int32_t disp)
{
    MemoryOp(e, {0x8D}, 1, reg, base, disp);
}

void Compare(Emitter& e, int a, int b)
{
    RegisterOp(e, {0x39}, 1, b, a);  // cmp a, b
}

void Assign(Emitter& e, int to, int from)
{
    RegisterOp(e, {0x89}, 1, from, to);
}

void Subtract(Emitter& e, int from, int amount)
{
    RegisterOp(e, {0x29}, 1, amount, from);
}

void Add(Emitter& e, int to, int amount)
{
    RegisterOp(e, {0x01}, 1, amount, to);
}

void AddImmediate(Emitter& e, int reg, int32_t amount)
{
    if (FitsByte(amount)) {
        RegisterOp(e, {0x83}, 1, 0, reg);
        e.Byte(static_cast<unsigned char>(amount));
    } else {
        RegisterOp(e, {0x81}, 1, 0, reg);
        e.Word(uint32_t(amount));
    }
}

void TestRegister(Emitter& e, int reg)
{
    RegisterOp(e, {0x85}, 0, reg, reg);  // test reg32, reg32
}

void Call(Emitter& e, const void* function)
{
    e.Bytes({0x48, 0xB8});  // mov rax, function
    e.Quad(reinterpret_cast<uint64_t>(function));
    e.Bytes({0xFF, 0xD0});  // call rax
    ForgetAll(e.held);
}

}  // namespace machine

#endif
