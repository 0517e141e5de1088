// Writes one instruction through the machine-code encoder and prints its
// bytes in hex, for the encoder's table of cases:
//     caskel_encoder FORM OPCODE WIDTH OPERAND...
// FORM is register-register (reg rm [immediate]), register-memory (reg
// base disp), register-immediate (rm [immediate]), memory-immediate (base
// disp [immediate]) or opcode-register (reg [immediate]); registers by
// their 64-bit names or xmm0 to xmm15, WIDTH byte, dword or qword.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../machine_encoder.h"

using namespace machine;

namespace {

struct NamedOpcode {
    const char* name;
    Opcode opcode;
};

#define NAMED_OPCODE(name, prefix, escape, byte, extension, immediate) {#name, name},
const NamedOpcode opcodes[] = {MACHINE_OPCODES(NAMED_OPCODE)};
#undef NAMED_OPCODE

const char* const registerNames[] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
                                     "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15"};

int Refuse(const char* what, const char* given)
{
    fprintf(stderr, "caskel_encoder: %s: %s\n", what, given);
    exit(2);
}

int RegisterNamed(const char* name)
{
    for (int i = 0; i < 16; i++)
        if (strcmp(name, registerNames[i]) == 0)
            return i;
    if (strncmp(name, "xmm", 3) == 0) {
        int number = atoi(name + 3);
        if (number >= 0 && number < 16)
            return number;
    }
    return Refuse("no register", name);
}

Opcode OpcodeNamed(const char* name)
{
    for (const NamedOpcode& named : opcodes)
        if (strcmp(name, named.name) == 0)
            return named.opcode;
    Refuse("no opcode", name);
    return {};
}

Width WidthNamed(const char* name)
{
    if (strcmp(name, "byte") == 0)
        return BYTE;
    if (strcmp(name, "dword") == 0)
        return DWORD;
    if (strcmp(name, "qword") != 0)
        Refuse("no width", name);
    return QWORD;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        Refuse("usage", "caskel_encoder FORM OPCODE WIDTH OPERAND...");
    const char* form = argv[1];
    Opcode op = OpcodeNamed(argv[2]);
    Width width = WidthNamed(argv[3]);
    char** operand = argv + 4;
    int operands = argc - 4;
    // An immediate last where the form takes one; 0 where it is left out.
    auto number = [&](int at) { return at < operands ? strtoll(operand[at], nullptr, 0) : 0; };
    Code code;
    if (strcmp(form, "register-register") == 0 && operands >= 2)
        RegisterRegister(code, op, width, RegisterNamed(operand[0]), RegisterNamed(operand[1]),
                         number(2));
    else if (strcmp(form, "register-memory") == 0 && operands == 3)
        RegisterMemory(code, op, width, RegisterNamed(operand[0]), RegisterNamed(operand[1]),
                       int32_t(number(2)));
    else if (strcmp(form, "register-immediate") == 0)
        RegisterImmediate(code, op, width, RegisterNamed(operand[0]), number(1));
    else if (strcmp(form, "memory-immediate") == 0 && operands >= 2)
        MemoryImmediate(code, op, width, RegisterNamed(operand[0]), int32_t(number(1)),
                        number(2));
    else if (strcmp(form, "opcode-register") == 0)
        OpcodeRegister(code, op, width, RegisterNamed(operand[0]), number(1));
    else
        Refuse("no such form with these operands", form);
    for (size_t i = 0; i < code.used; i++)
        printf(i + 1 < code.used ? "%02x " : "%02x\n", code.bytes[i]);
    free(code.bytes);
    return code.failed;
}
