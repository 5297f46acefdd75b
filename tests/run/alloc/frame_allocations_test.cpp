// No frame allocates: after start-up, many frames of the trails part and of the closing titles
// (with the music position and sync count read as every driver reads them) make no heap
// allocation on the show's thread.
#include <gtest/gtest.h>

#include <vector>

#include "platform/music_position.h"
#include "run/frame_step.h"
#include "show/clock.h"
#include "show/show_state.h"
#include "support/alloc/allocation_counter.h"
#include "support/fixture_show.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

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

class FrameAllocationsTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        show = test::startFixtureShow(dir.path());
        ASSERT_NE(show, nullptr);
        show->present = [] { context().swapBuffers(); };
    }

    void frame(int order, int row) {
        beginFrame(*show, clock.ticks(), packMusicPosition(order, row), syncs);
        runFrame(*show);
        clock.advance(16);
        if (row % 16 == 0) ++syncs;
    }

    test::TempDir dir;
    std::unique_ptr<ShowState> show;
    VirtualClock clock{1000};
    int syncs = 0;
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
