// Executable memory for caskel's machine code.
#pragma once

#include <cstddef>

namespace machine {

// Copies `length` bytes of machine code into executable memory.
void* Place(const unsigned char* bytes, size_t length);

}  // namespace machine

// Gives back all the executable memory that Place took: none of the code
// placed there may run after.
void FreeMachineCode();
