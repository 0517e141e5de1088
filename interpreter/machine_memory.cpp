#include "machine_memory.h"

#include <cstdlib>
#include <cstring>

#include "reserve.h"

#if defined(__x86_64__) && defined(__linux__)
#include <sys/mman.h>

namespace {

// Executable memory, taken in areas and filled from the front. The areas
// stay until the run ends: their code may still be entered.
struct CodeArea {
    unsigned char* start;
    size_t size;
};
CodeArea* areas;
size_t areaCount;
size_t areaCapacity;
unsigned char* currentArea;  // the one being filled
size_t areaUsed;
size_t areaSize;
const size_t AREA_SIZE = 1 << 20;
const size_t PAGE_SIZE = 4096;

}  // namespace

namespace machine {

// Copies `length` bytes of machine code into executable memory. Each
// piece of code starts on a page of its own, and a page is made writable
// only before it first turns executable, never again: so a failed change
// of rights leaves no code that was placed before unusable, and memory is
// never writable and executable at once. What a failed piece took stays
// unused.
void* Place(const unsigned char* bytes, size_t length)
{
    size_t span = (length + PAGE_SIZE - 1) / PAGE_SIZE * PAGE_SIZE;
    if (currentArea == nullptr || areaUsed + span > areaSize) {
        size_t size = span > AREA_SIZE ? span : AREA_SIZE;
        if (!Reserve(areas, areaCapacity, areaCount))
            return nullptr;
        void* fresh = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (fresh == MAP_FAILED)
            return nullptr;
        currentArea = static_cast<unsigned char*>(fresh);
        areas[areaCount++] = {currentArea, size};
        areaUsed = 0;
        areaSize = size;
    }
    unsigned char* placed = currentArea + areaUsed;
    areaUsed += span;
    // Only the pages that the code lands on change their rights: the
    // kernel's work for a change grows with the pages it covers.
    if (mprotect(placed, span, PROT_READ | PROT_WRITE) != 0)
        return nullptr;
    memcpy(placed, bytes, length);
    if (mprotect(placed, span, PROT_READ | PROT_EXEC) != 0)
        return nullptr;
    return placed;
}

}  // namespace machine

void FreeMachineCode()
{
    for (size_t i = 0; i < areaCount; i++)
        munmap(areas[i].start, areas[i].size);
    free(areas);
    areas = nullptr;
    areaCount = areaCapacity = 0;
    currentArea = nullptr;
}

#else

void FreeMachineCode() {}

#endif
