// No frame allocates: after start-up, many frames of the trails part and of the closing titles
// (with the music position and sync count read as every driver reads them) make no heap
// allocation on the show's thread.
#include <gtest/gtest.h>

#include <vector>

#include "support/alloc/allocation_counter.h"
#include "support/show_frames.h"

namespace player {
namespace {

using testing::startCountingAllocations;
using testing::stopCountingAllocations;

TEST(AllocationCounterTest, SeesAnAllocation) {
    startCountingAllocations();
    auto* numbers = new std::vector<int>(100);
    const uint64_t count = stopCountingAllocations();
    delete numbers;
    EXPECT_GE(count, 1u);
}

class FrameAllocationsTest : public test::ShowFramesTest {
protected:
    void frame(int order, int row) { playFrame(order, row, 16, 16); }
};

TEST_F(FrameAllocationsTest, TrailsPartAndClosingTitlesAllocateNothing) {
    // One frame of each first: the parts' first frames set their start ticks, and the GL
    // driver builds its state for each kind of drawing once.
    frame(22, 0);
    frame(41, 48);
    frame(42, 0);

    startCountingAllocations();
    for (int i = 0; i < 300; ++i) frame(22 + i / 75, i % 64);
    for (int i = 0; i < 200; ++i) frame(38 + i / 50, i % 64);
    for (int row = 0; row <= 48; ++row) frame(42, row);
    const uint64_t allocations = stopCountingAllocations();

    EXPECT_EQ(allocations, 0u);
    EXPECT_FALSE(show->quitRequested);
}

}  // namespace
}  // namespace player
