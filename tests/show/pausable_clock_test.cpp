// The show's clock with pauses: what the parts see is the platform's tick minus every pause,
// modulo 2^32, so neither a pause nor the tick's wrap makes time jump.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "show/pausable_clock.h"

namespace player {
namespace {

struct Step {
    enum Kind { Pause, Resume, Read } kind;
    uint32_t platform;  // the platform tick of the step
    uint32_t expected;  // for Read: the show's tick
};

struct ClockCase {
    const char* name;
    std::vector<Step> steps;
};

TEST(PausableClockTest, TheShowsTickLeavesEveryPauseOut) {
    const ClockCase cases[] = {
        {"no pause", {{Step::Read, 1000, 1000}, {Step::Read, 0xFFFFFFF0u, 0xFFFFFFF0u}}},
        {"one pause",
         {{Step::Read, 1000, 1000},
          {Step::Pause, 1100, 0},
          {Step::Read, 1500, 1100},
          {Step::Resume, 3100, 0},
          {Step::Read, 3140, 1140}}},
        {"a pause across the wrap",
         {{Step::Pause, 0xFFFFFF00u, 0},
          {Step::Read, 0x00000100u, 0xFFFFFF00u},
          {Step::Resume, 0x00001000u, 0},
          {Step::Read, 0x00001028u, 0xFFFFFF28u},
          {Step::Read, 0x00001200u, 0x00000100u}}},
        {"two pauses add up",
         {{Step::Pause, 100, 0},
          {Step::Resume, 600, 0},
          {Step::Pause, 700, 0},
          {Step::Resume, 900, 0},
          {Step::Read, 1000, 300}}},
        {"a second pause or resume changes nothing",
         {{Step::Pause, 100, 0},
          {Step::Pause, 400, 0},
          {Step::Read, 450, 100},
          {Step::Resume, 500, 0},
          {Step::Resume, 900, 0},
          {Step::Read, 1000, 600}}},
    };
    for (const ClockCase& c : cases) {
        PausableClock clock;
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::Pause: clock.pause(step.platform); break;
                case Step::Resume: clock.resume(step.platform); break;
                case Step::Read: EXPECT_EQ(clock.showTicks(step.platform), step.expected) << c.name << " at " << step.platform;
            }
        }
    }
}

}  // namespace
}  // namespace player
