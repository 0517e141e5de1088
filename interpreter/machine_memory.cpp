#include "machine_memory.h"

#include <cstdlib>
#include <cstring>

#include "program.h"
#include "reserve.h"

#if defined(__x86_64__) && defined(__linux__)
#include <sys/mman.h>

namespace {

// Executable memory, taken in blocks and filled from the front. The blocks
// stay until the run ends: their code may still be entered.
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
const size_t PAGE_SIZE = 4096;

}  // namespace

namespace machine {

// Copies `length` bytes of machine code into executable memory.
void* Place(const unsigned char* bytes, size_t length)
{
    if (block == nullptr || blockUsed + length > blockSize) {
        size_t size = length > BLOCK_SIZE ? (length + 4095) / 4096 * 4096 : BLOCK_SIZE;
        if (!Reserve(blocks, blockCapacity, blockCount))
            return nullptr;
        void* fresh = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (fresh == MAP_FAILED)
            return nullptr;
        block = static_cast<unsigned char*>(fresh);
        blocks[blockCount++] = {block, size};
        blockUsed = 0;
        blockSize = size;
    }
    // Only the pages that the code lands on change their rights: the
    // kernel's work for a change grows with the pages it covers.
    size_t firstPage = blockUsed / PAGE_SIZE * PAGE_SIZE;
    size_t span = (blockUsed + length + PAGE_SIZE - 1) / PAGE_SIZE * PAGE_SIZE - firstPage;
    if (mprotect(block + firstPage, span, PROT_READ | PROT_WRITE) != 0)
        return nullptr;
    memcpy(block + blockUsed, bytes, length);
    if (mprotect(block + firstPage, span, PROT_READ | PROT_EXEC) != 0)
        return nullptr;
    void* placed = block + blockUsed;
    blockUsed += (length + 15) / 16 * 16;
    return placed;
}

}  // namespace machine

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

void FreeMachineCode() {}

#endif
