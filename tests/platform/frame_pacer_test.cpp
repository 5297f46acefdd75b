// The frame pacer on a virtual clock: free, paced to the refresh, and the watch on a swap that
// is said to wait for the refresh.
#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace player {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

// Runs `frames` frames that each take `drawTime` to draw; the loop then waits what the pacer
// says. Returns the virtual time taken.
Clock::duration run(FramePacer& pacer, int frames, Clock::duration drawTime, Clock::time_point& now) {
    const Clock::time_point start = now;
    for (int i = 0; i < frames; ++i) {
        now += drawTime;
        const Clock::duration wait = pacer.afterFrame(now);
        EXPECT_GE(wait.count(), 0);
        now += wait;
    }
    return now - start;
}

TEST(FramePacer, PacesFastFramesToTheRefreshAndLetsSlowOnesThrough) {
    struct Case {
        FramePacer::Mode mode;
        int refreshHz;
        Clock::duration drawTime;
        double wantFps;  // over 600 frames after a first one
    };
    const Case cases[] = {
        {FramePacer::Mode::Free, 60, 2ms, 500.0},
        {FramePacer::Mode::Paced, 60, 2ms, 60.0},
        {FramePacer::Mode::Paced, 75, 2ms, 75.0},
        {FramePacer::Mode::Paced, 60, 25ms, 40.0},  // slower than the refresh: never waits
        {FramePacer::Mode::Paced, 0, 2ms, 1.0},     // a nonsense rate stays positive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " " << c.refreshHz << " Hz");
        FramePacer pacer(c.mode, c.refreshHz);
        Clock::time_point now{};
        run(pacer, 1, c.drawTime, now);
        const double seconds = std::chrono::duration<double>(run(pacer, 600, c.drawTime, now)).count();
        EXPECT_NEAR(600.0 / seconds, c.wantFps, c.wantFps * 0.01);
    }
}

TEST(FramePacer, ALateFrameDoesNotMakeTheNextOnesHurry) {
    FramePacer pacer(FramePacer::Mode::Paced, 50);  // 20 ms
    Clock::time_point now{};
    run(pacer, 10, 1ms, now);
    now += 200ms;  // one frame took far too long
    EXPECT_EQ(pacer.afterFrame(now), Clock::duration::zero());
    now += 1ms;
    EXPECT_EQ(pacer.afterFrame(now), 19ms);
}

TEST(FramePacer, WatchPacesOnlyWhenTheSwapDoesNotWait) {
    // A swap that waits: 60 frames a second, untouched.
    FramePacer waiting(FramePacer::Mode::Watch, 60);
    Clock::time_point now{};
    const Clock::duration refreshPeriod = waiting.period();
    for (int i = 0; i < 300; ++i) {
        now += refreshPeriod;
        EXPECT_EQ(waiting.afterFrame(now), Clock::duration::zero());
    }
    EXPECT_EQ(waiting.mode(), FramePacer::Mode::Watch);

    // A swap that returns at once: paced within the first second, then to 60 a second.
    FramePacer spinning(FramePacer::Mode::Watch, 60);
    now = {};
    run(spinning, 1000, 1ms, now);
    EXPECT_EQ(spinning.mode(), FramePacer::Mode::Paced);
    EXPECT_LT(now - Clock::time_point{}, 20s);
    const double seconds = std::chrono::duration<double>(run(spinning, 120, 1ms, now)).count();
    EXPECT_NEAR(120.0 / seconds, 60.0, 0.6);
}

}  // namespace
}  // namespace player
