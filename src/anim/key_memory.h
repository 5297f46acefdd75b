// Where track keys are allocated. With std::pmr, a track's keys can come from a scene's block of
// keys (the reader sizes one per file) instead of one allocation per track; a standard library
// without <memory_resource> (the browser build's) gets the same names over the plain heap.
#pragma once

#include <cstddef>
#include <vector>

#if __has_include(<memory_resource>)
#include <memory_resource>

namespace player {

using KeyMemory = std::pmr::memory_resource;
template <class T>
using KeyList = std::pmr::vector<T>;
// Hands out a buffer front to back and frees nothing until it goes; past the buffer, from the
// upstream memory.
using KeyBlockMemory = std::pmr::monotonic_buffer_resource;

inline KeyMemory* heapKeyMemory() { return std::pmr::new_delete_resource(); }
inline KeyMemory* defaultKeyMemory() { return std::pmr::get_default_resource(); }

}  // namespace player

#else

namespace player {

// Stands for the heap: every list allocates on its own.
struct KeyMemory {};

template <class T>
struct KeyList : std::vector<T> {
    using std::vector<T>::vector;
    using std::vector<T>::operator=;
    KeyList() = default;
    explicit KeyList(KeyMemory*) {}
};

class KeyBlockMemory : public KeyMemory {
public:
    KeyBlockMemory(void*, size_t, KeyMemory*) {}
};

inline KeyMemory* heapKeyMemory() {
    static KeyMemory heap;
    return &heap;
}
inline KeyMemory* defaultKeyMemory() { return heapKeyMemory(); }

}  // namespace player

#endif
