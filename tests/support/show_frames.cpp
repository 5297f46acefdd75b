// The fixture show played frame by frame.
#include "support/show_frames.h"

#include "platform/music/music_position.h"
#include "support/fixture_show.h"

namespace player::test {

void ShowFramesTest::SetUp() {
    GlTest::SetUp();
    // A null result fails SetUp, and googletest then skips the test body, so running is built only
    // from a started show and no test dereferences a null one.
    std::unique_ptr<ShowState> started = startFixtureShow(dir.path());
    ASSERT_NE(started, nullptr);
    running = std::make_unique<RunningShow>(std::move(started));
    show = &running->show();
}

ShowFrame ShowFramesTest::playFrame(int order, int row, uint32_t msPerFrame, int rowsPerSync) {
    // advance sees the clock's ticks and the sync count as they stood before this frame; both move
    // on only after it.
    const ShowFrame frame = running->advance({clock.ticks(), packMusicPosition(order, row), syncs});
    if (frame.present) context().swapBuffers();
    clock.advance(msPerFrame);
    // Row 0 is a multiple of any rowsPerSync, so with rowsPerSync 4 rows 0, 4 and 8 each raise the
    // count; rowsPerSync must not be 0.
    if (row % rowsPerSync == 0) ++syncs;
    return frame;
}

}  // namespace player::test
