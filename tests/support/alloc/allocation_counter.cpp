// Replacement allocator that counts. Only the thread that started counting is counted, and only
// allocations the show's code asks for: the OpenGL driver (Mesa's software rasteriser) allocates
// command buffers and bins inside GL calls on its own terms, which no caller can avoid, so an
// allocation whose immediate caller lies in a GL driver library is not the show's.
#include "support/alloc/allocation_counter.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <cstdlib>
#include <new>

extern "C" {
// Counts heap allocations on the thread that called startCountingAllocations, by defining malloc,
// calloc, realloc, the aligned allocators and every global operator new here and forwarding each
// to glibc's __libc_* entry points, which reach the real allocator without re-entering these
// definitions. Each allocation function passes its return address to noteAllocation, which counts
// it only while this thread's counting flag is set and the caller is not in a GL driver library.
// The flags and the count are thread_local, so other threads never count. free and every operator
// delete forward without counting.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {
thread_local bool counting = false;
thread_local bool looking = false;  // dladdr must not count itself
thread_local uint64_t count = 0;

// Resolves the caller to the shared object holding it and matches that object's base name against
// the driver names; for "/x/libEGL.so.1" the name is "libEGL.so.1", which contains "libEGL". When
// dladdr fails, the allocation is counted.
bool inGlDriver(const void* caller) {
    Dl_info info;
    if (dladdr(caller, &info) == 0 || info.dli_fname == nullptr) return false;
    const char* slash = std::strrchr(info.dli_fname, '/');
    const char* name = slash != nullptr ? slash + 1 : info.dli_fname;
    for (const char* driver : {"_dri.so", "libgallium", "libLLVM", "libGL.so", "libGLX", "libglapi", "libEGL"}) {
        if (std::strstr(name, driver) != nullptr) return true;
    }
    return false;
}

__attribute__((noinline)) void noteAllocation(const void* caller) {
    // Allocations made by dladdr itself come back here while looking is set and return at once,
    // neither counted nor looked up.
    if (!counting || looking) return;
    looking = true;
    if (!inGlDriver(caller)) ++count;
    looking = false;
}
}  // namespace

namespace player::testing {
void startCountingAllocations() {
    // Each start resets the count, so a second start discards what the first saw.
    count = 0;
    counting = true;
}
uint64_t stopCountingAllocations() {
    counting = false;
    return count;
}
}  // namespace player::testing

extern "C" {
void* malloc(size_t size) {
    noteAllocation(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    noteAllocation(__builtin_return_address(0));
    return __libc_calloc(n, size);
}
void* realloc(void* pointer, size_t size) {
    noteAllocation(__builtin_return_address(0));
    return __libc_realloc(pointer, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    noteAllocation(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
    noteAllocation(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    noteAllocation(__builtin_return_address(0));
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
// Frees are never counted, only calls that allocate.
void free(void* pointer) { __libc_free(pointer); }
}

void* operator new(size_t size) {
    // A zero-sized request becomes 1 byte so the result is a distinct pointer; each new reaches
    // malloc and is counted there, not here.
    void* p = malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size == 0 ? 1 : size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return malloc(size == 0 ? 1 : size); }
void* operator new(size_t size, std::align_val_t alignment) {
    void* p = memalign(static_cast<size_t>(alignment), size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { free(p); }
