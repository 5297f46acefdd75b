// LargeBlock: memory for a block that is written once, read often and kept (a scene's track
// keys). It is not zero-filled, and on Linux a block of 2 MB or more is aligned to 2 MB and
// offered transparent huge pages: filling it then takes one page fault per 2 MB instead of one
// per 4 KB, which is most of the time a first load of a key-frame-heavy file spends.
#pragma once

#include <cstddef>
#include <memory>

namespace player {

class LargeBlock {
public:
    LargeBlock() = default;
    // At least `bytes` bytes (a block of 0 bytes has none and a null data()). Throws
    // std::bad_alloc when the memory cannot be had, as `new` does.
    explicit LargeBlock(size_t bytes);

    std::byte* data() const { return data_.get(); }
    size_t size() const { return size_; }

private:
    struct Free {
        void operator()(std::byte* p) const;
    };
    std::unique_ptr<std::byte, Free> data_;
    size_t size_ = 0;
};

}  // namespace player
