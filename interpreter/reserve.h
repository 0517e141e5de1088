// How caskel grows the arrays that it fills an entry or a few at a time:
// realloc by doubling, typed. The tape (GrowTape) and the loaded text
// (LoadText) grow by half instead, within limits of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

// Makes room for `count` more entries behind the `used` ones of a growing
// array; 0 when memory runs out, the array and its capacity then unchanged.
template <typename T>
int Reserve(T*& array, size_t& capacity, size_t used, size_t count = 1)
{
    static_assert(std::is_trivially_copyable<T>::value, "the entries move with realloc");
    const size_t most = SIZE_MAX / sizeof(T);
    if (count > most || used > most - count)
        return 0;
    size_t needed = used + count;
    if (needed <= capacity)
        return 1;
    size_t grown = capacity ? capacity : 64;
    while (grown < needed)
        grown = grown > most / 2 ? most : grown * 2;
    T* moved = static_cast<T*>(realloc(array, grown * sizeof(T)));
    if (moved == nullptr)
        return 0;
    array = moved;
    capacity = grown;
    return 1;
}
