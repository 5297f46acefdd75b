// Large blocks: huge pages where the system offers them on request (Linux with transparent huge
// pages in "madvise" or "always" mode); elsewhere plain heap memory.
#include "io/large_block.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace player {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

LargeBlock::LargeBlock(size_t bytes) {
    if (bytes == 0) return;
    void* p = nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage) {
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        p = std::aligned_alloc(kHugePage, rounded);
        // Only advice: where huge pages are off or none is free, the block takes small pages.
        if (p != nullptr) {
            madvise(p, rounded, MADV_HUGEPAGE);
            bytes = rounded;
        }
    }
#endif
    if (p == nullptr) p = std::malloc(bytes);
    if (p == nullptr) throw std::bad_alloc();
    data_.reset(static_cast<std::byte*>(p));
    size_ = bytes;
}

void LargeBlock::Free::operator()(std::byte* p) const { std::free(p); }

}  // namespace player
