// The part clock: started by its first read, wrap-safe differences, negative spans held at 0,
// and the raw read the chain part's pre-roll draws from.
#include <gtest/gtest.h>

#include "show/part_clock.h"

namespace player {
namespace {

// Each case calls rawElapsed before elapsed, and differences are taken mod 2^32. A clock started
// at 0xFFFFFFF0 and read at 0x10 gives 0x10 - 0xFFFFFFF0 = 32, and one started on 0xFFFFFFFF gives
// 17. An unset clock's raw read counts from 0xFFFFFFFF, so tick 5000 reads 5001. elapsed holds a
// negative raw difference at 0.
TEST(PartClockTest, ElapsedTimeAcrossStartsWrapsAndStepsBack) {
    struct Case {
        const char* what;
        PartClock clock;
        uint32_t now;
        int32_t raw;         // rawElapsed(now), read first
        int32_t elapsed;     // elapsed(now)
        uint32_t startTick;  // afterwards
    };
    const Case cases[] = {
        {"unset: the first read starts it", PartClock(), 5000, 5001, 0, 5000},
        {"unset at tick 0", PartClock(), 0, 1, 0, 0},
        {"unset at the tick that reads as unset", PartClock(), 0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu},
        {"running", PartClock(5000), 5250, 250, 250, 5000},
        {"same tick", PartClock(5000), 5000, 0, 0, 5000},
        {"wrapped across 0xFFFFFFFF to 0", PartClock(0xFFFFFFF0u), 0x10, 32, 32, 0xFFFFFFF0u},
        {"started on the last tick, read after the wrap", PartClock(0xFFFFFFFFu), 0x10, 17, 17, 0xFFFFFFFFu},
        {"clock stepped back", PartClock(5000), 4000, -1000, 0, 5000},
        {"clock stepped back across the wrap", PartClock(0x10), 0xFFFFFFF0u, -32, 0, 0x10},
        {"about 24 days", PartClock(0), 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0},
    };
    for (const Case& c : cases) {
        // This copy lets each case start from its own table state while the table stays const.
        PartClock clock = c.clock;
        const bool wasStarted = clock.started();
        EXPECT_EQ(clock.rawElapsed(c.now), c.raw) << c.what;
        EXPECT_EQ(clock.started(), wasStarted) << c.what << ": the raw read starts nothing";
        EXPECT_EQ(clock.elapsed(c.now), c.elapsed) << c.what;
        // This is expected true even when the start tick is 0xFFFFFFFF, the value an unset clock
        // reports, so started() cannot come from the tick alone.
        EXPECT_TRUE(clock.started()) << c.what;
        EXPECT_EQ(clock.startTick(), c.startTick) << c.what;
    }
}

TEST(PartClockTest, StartsOnceAndCopiesAsAValue) {
    PartClock clock;
    EXPECT_FALSE(clock.started());
    EXPECT_EQ(clock.startTick(), kUnsetTick);

    // The first elapsed starts the clock at 1000. The later start(3000) is ignored, so tick 1400
    // reads 400.
    EXPECT_EQ(clock.elapsed(1000), 0);
    clock.start(3000);  // already running: not restarted
    EXPECT_EQ(clock.elapsed(1400), 400);

    const PartClock snapshot = clock;
    // reset clears only this clock. Its next elapsed restarts it at 9000.
    clock.reset();
    EXPECT_FALSE(clock.started());
    EXPECT_EQ(snapshot.startTick(), 1000u) << "a copy keeps its own start";
    EXPECT_EQ(clock.elapsed(9000), 0);
    EXPECT_EQ(clock.startTick(), 9000u);
    EXPECT_NE(clock, snapshot);
    EXPECT_EQ(snapshot, PartClock(1000));
}

}  // namespace
}  // namespace player
