// Large blocks: at least the size asked for, every byte writable, huge-page aligned from 2 MB up
// on Linux.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "io/large_block.h"

namespace player {
namespace {

constexpr size_t kTwoMegabytes = size_t{2} << 20;

class LargeBlockSize : public ::testing::TestWithParam<size_t> {};

TEST_P(LargeBlockSize, HoldsWhatWasAskedFor) {
    const size_t bytes = GetParam();
    LargeBlock block(bytes);
    if (bytes == 0) {
        EXPECT_EQ(block.data(), nullptr);
        EXPECT_EQ(block.size(), 0u);
        return;
    }
    ASSERT_NE(block.data(), nullptr);
    ASSERT_GE(block.size(), bytes);
    // Written through to the last byte asked for, and read back.
    for (size_t i = 0; i < bytes; i += 4093) block.data()[i] = static_cast<std::byte>(i % 251);
    block.data()[bytes - 1] = std::byte{0x5A};
    for (size_t i = 0; i + 1 < bytes; i += 4093) EXPECT_EQ(block.data()[i], static_cast<std::byte>(i % 251)) << i;
    EXPECT_EQ(block.data()[bytes - 1], std::byte{0x5A});
#if defined(__linux__)
    if (bytes >= kTwoMegabytes) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.data()) % kTwoMegabytes, 0u);
        EXPECT_EQ(block.size() % kTwoMegabytes, 0u);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeBlockSize,
                         ::testing::Values(size_t{0}, size_t{1}, size_t{4096}, kTwoMegabytes - 1, kTwoMegabytes,
                                           5 * kTwoMegabytes / 2 + 3));

}  // namespace
}  // namespace player
