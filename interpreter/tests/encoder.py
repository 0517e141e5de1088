"""The x86-64 encoder of caskel's machine code, one instruction a case:
the prefixes in the order the processor reads them (a legacy prefix, then
REX, then the opcode), REX on byte registers only where one is named, and
the operand fields at their edges."""

import os

from casetest import Case, program, run_cases


def encodes(name, line, expected):
    return Case(name, args=line.split(), stdout=expected + "\n")


run_cases(os.path.join(os.path.dirname(program("caskel")), os.pardir, "tests", "caskel_encoder"), [
    # Byte registers: sil and dil take a REX, even an empty one, so that
    # they do not mean dh and bh; al to bl need none; one REX only, also
    # where the base asks for one too.
    encodes("mov [rbx], sil", "register-memory MOV_STORE_BYTE byte rsi rbx 0", "40 88 73 00"),
    encodes("mov [rbx-1], dl", "register-memory MOV_STORE_BYTE byte rdx rbx -1", "88 53 ff"),
    encodes("mov [r8+16], dil", "register-memory MOV_STORE_BYTE byte rdi r8 16", "41 88 78 10"),
    encodes("mov [rbx], r9b", "register-memory MOV_STORE_BYTE byte r9 rbx 0", "44 88 4b 00"),
    encodes("add sil, al", "register-register ADD_BYTE byte rax rsi", "40 00 c6"),
    encodes("add dl, cl", "register-register ADD_BYTE byte rcx rdx", "00 ca"),
    encodes("add r10b, al", "register-register ADD_BYTE byte rax r10", "41 00 c2"),
    encodes("add dil, 5", "register-immediate ADD_BYTE_IMMEDIATE byte rdi 5", "40 80 c7 05"),
    encodes("add dl, 255", "register-immediate ADD_BYTE_IMMEDIATE byte rdx 255", "80 c2 ff"),
    # No byte register: no REX for rsi as a 32-bit or as a base register.
    encodes("mov esi, 7", "opcode-register MOV_IMMEDIATE dword rsi 7", "be 07 00 00 00"),
    encodes("cmp byte [rsi], 0", "memory-immediate CMP_BYTE_IMMEDIATE byte rsi 0 0", "80 7e 00 00"),
    # A legacy prefix stands before REX.
    encodes("movdqu xmm0, [rbx+1]", "register-memory MOVDQU_LOAD dword xmm0 rbx 1",
            "f3 0f 6f 43 01"),
    encodes("movdqu xmm0, [r8+1]", "register-memory MOVDQU_LOAD dword xmm0 r8 1",
            "f3 41 0f 6f 40 01"),
    encodes("pcmpeqb xmm9, xmm1", "register-register PCMPEQB dword xmm9 xmm1", "66 44 0f 74 c9"),
    # Operand fields: r12 as base takes a SIB byte; distances of one byte
    # up to -128 and 127, else four.
    encodes("movzx eax, byte [r12]", "register-memory MOVZX_BYTE dword rax r12 0",
            "41 0f b6 44 24 00"),
    encodes("movzx edx, byte [rbx-128]", "register-memory MOVZX_BYTE dword rdx rbx -128",
            "0f b6 53 80"),
    encodes("movzx edx, byte [rbx+128]", "register-memory MOVZX_BYTE dword rdx rbx 128",
            "0f b6 93 80 00 00 00"),
    encodes("mov [r15+8], r14", "register-memory MOV_STORE qword r14 r15 8", "4d 89 77 08"),
    encodes("shr byte [rbx+3], 1", "memory-immediate SHR_BYTE_ONCE byte rbx 3", "d0 6b 03"),
    # Immediates in the bytes that the opcode takes.
    encodes("add rbx, -15", "register-immediate ADD_SHORT_IMMEDIATE qword rbx -15", "48 83 c3 f1"),
    encodes("add rbx, 200", "register-immediate ADD_IMMEDIATE qword rbx 200",
            "48 81 c3 c8 00 00 00"),
    encodes("imul ecx, eax, 3", "register-register IMUL_IMMEDIATE dword rcx rax 3",
            "69 c8 03 00 00 00"),
    encodes("mov rcx, imm64", "opcode-register MOV_IMMEDIATE_QUAD qword rcx 0x1122334455667788",
            "48 b9 88 77 66 55 44 33 22 11"),
    encodes("push r12", "opcode-register PUSH dword r12", "41 54"),
    encodes("call rax", "register-immediate CALL_INDIRECT dword rax", "ff d0"),
], title="caskel machine-code encoder")
