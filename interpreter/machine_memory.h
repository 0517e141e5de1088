// Executable memory for caskel's machine code.
#pragma once

#include <cstddef>

namespace machine {

// Copies `length` bytes of machine code into executable memory.
void* Place(const unsigned char* bytes, size_t length);

}  // namespace machine
