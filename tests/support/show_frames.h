// ShowFramesTest: the fixture of tests that play the fixture show frame by frame as a driver
// does, with the music position and sync count a test chooses and a virtual clock.
#pragma once

#include <cstdint>
#include <memory>

#include "run/running_show.h"
#include "show/clock.h"
#include "show/show_state.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

namespace player::test {

class ShowFramesTest : public GlTest {
protected:
    // The fixture show started in the shared context.
    void SetUp() override;

    // One frame at the music's `order` and `row` (RunningShow::advance, then the context's
    // buffers swapped when it drew), then the clock moves on `msPerFrame`, and after a row that
    // is a multiple of `rowsPerSync` the sync count goes up.
    ShowFrame playFrame(int order, int row, uint32_t msPerFrame, int rowsPerSync);

    TempDir dir;
    std::unique_ptr<RunningShow> running;
    ShowState* show = nullptr;  // running's
    VirtualClock clock{1000};
    int syncs = 0;
};

}  // namespace player::test
