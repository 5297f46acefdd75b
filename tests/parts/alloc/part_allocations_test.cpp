// No show part allocates per frame: on the fixture show, each part plays through its orders
// and rows once (its first frames set its ticks, and the GL driver builds its state for each
// kind of drawing), then plays them again, many frames, with every heap allocation counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/alloc/allocation_counter.h"
#include "support/show_frames.h"

namespace player {
namespace {

using testing::startCountingAllocations;
using testing::stopCountingAllocations;

// A run of frames: `order`, rows `firstRow` to `lastRow`, one frame a row.
struct Rows {
    int order, firstRow, lastRow;
};

struct PartScript {
    const char* part;
    std::vector<Rows> rows;  // what one pass plays
    uint32_t msPerFrame;
};

class PartAllocationsTest : public test::ShowFramesTest, public ::testing::WithParamInterface<PartScript> {
protected:
    void pass(const PartScript& script) {
        for (const Rows& r : script.rows) {
            // The limb triggers fire every fourth row.
            for (int row = r.firstRow; row <= r.lastRow; ++row) playFrame(r.order, row, script.msPerFrame, 4);
        }
    }
};

TEST_P(PartAllocationsTest, FramesAfterTheFirstAllocateNothing) {
    const PartScript& script = GetParam();
    pass(script);

    startCountingAllocations();
    for (int i = 0; i < 3; ++i) pass(script);
    const uint64_t allocations = stopCountingAllocations();
    EXPECT_EQ(allocations, 0u) << script.part;
}

// Each script reaches every branch of its part: fades, triggers, flashes, shots, slides,
// the chain's pre-roll, the respawn cut-off and the pictures.
INSTANTIATE_TEST_SUITE_P(
    ShowParts, PartAllocationsTest,
    ::testing::Values(PartScript{"opening", {{0, 0, 63}, {2, 0, 63}, {9, 0, 63}}, 40},
                      PartScript{"fog", {{10, 0, 63}, {11, 40, 63}, {12, 0, 63}, {13, 0, 63}}, 40},
                      // 60 ms a frame: the second pass is past 14 s, where the picture slides.
                      PartScript{"slide", {{14, 0, 63}, {15, 0, 63}, {17, 0, 63}}, 60},
                      PartScript{"chain", {{18, 0, 63}, {21, 0, 63}}, 20},
                      PartScript{"sprites", {{26, 0, 20}, {29, 40, 63}, {30, 0, 40}, {33, 0, 63}}, 16},
                      PartScript{"credits", {{34, 0, 63}, {35, 0, 63}, {37, 40, 63}}, 100}),
    [](const ::testing::TestParamInfo<PartScript>& info) { return std::string(info.param.part); });

}  // namespace
}  // namespace player
