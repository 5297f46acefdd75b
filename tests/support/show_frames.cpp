// The fixture show played frame by frame.
#include "support/show_frames.h"

#include "platform/music/music_position.h"
#include "run/frame_step.h"
#include "support/fixture_show.h"

namespace player::test {

void ShowFramesTest::SetUp() {
    GlTest::SetUp();
    show = startFixtureShow(dir.path());
    ASSERT_NE(show, nullptr);
    show->present = [] { context().swapBuffers(); };
}

void ShowFramesTest::playFrame(int order, int row, uint32_t msPerFrame, int rowsPerSync) {
    beginFrame(*show, clock.ticks(), packMusicPosition(order, row), syncs);
    runFrame(*show);
    clock.advance(msPerFrame);
    if (row % rowsPerSync == 0) ++syncs;
}

}  // namespace player::test
