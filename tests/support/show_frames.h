// ShowFramesTest: the fixture of tests that play the fixture show frame by frame as a driver
// does, with the music position and sync count a test chooses and a virtual clock.
#pragma once

#include <cstdint>
#include <memory>

#include "show/clock.h"
#include "show/show_state.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

namespace player::test {

class ShowFramesTest : public GlTest {
protected:
    // The fixture show started in the shared context; its present() swaps the context's buffers.
    void SetUp() override;

    // One frame at the music's `order` and `row` (the frame step's beginFrame and runFrame), then
    // the clock moves on `msPerFrame`, and after a row that is a multiple of `rowsPerSync` the
    // sync count goes up.
    void playFrame(int order, int row, uint32_t msPerFrame, int rowsPerSync);

    TempDir dir;
    std::unique_ptr<ShowState> show;
    VirtualClock clock{1000};
    int syncs = 0;
};

}  // namespace player::test
