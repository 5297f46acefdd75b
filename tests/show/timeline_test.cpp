// The timeline: every range boundary selects the right part, and "nothing plays" (order 65535)
// selects the closing titles.
#include <gtest/gtest.h>

#include "show/timeline.h"

namespace player {
namespace {

// Both ends of every range are checked, so moving any boundary by one order fails here. The
// failure message names the part actually returned.
TEST(TimelineTest, RangeBoundariesSelectTheirParts) {
    struct Case {
        int32_t order;
        DemoPartId part;
    };
    const Case cases[] = {
        {0, DemoPartId::Opening},        {9, DemoPartId::Opening},
        {10, DemoPartId::Fog},           {13, DemoPartId::Fog},
        {14, DemoPartId::Slide},         {17, DemoPartId::Slide},
        {18, DemoPartId::Chain},         {21, DemoPartId::Chain},
        {22, DemoPartId::Trails},        {25, DemoPartId::Trails},
        {26, DemoPartId::Sprites},       {33, DemoPartId::Sprites},
        {34, DemoPartId::Credits},       {37, DemoPartId::Credits},
        {38, DemoPartId::ClosingTitles}, {42, DemoPartId::ClosingTitles},
        {65535, DemoPartId::ClosingTitles},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timelinePart(c.order), c.part)
            << "order " << c.order << " gave " << demoPartName(timelinePart(c.order));
    }
}

// Across every order from 1 to 65535, the part's enum value never falls and rises by at most one
// per step. Parts therefore follow enum order, none comes back, and none between the first and
// last is skipped.
TEST(TimelineTest, EveryOrderFallsInExactlyOneRangeAndRangesOnlyMoveForward) {
    DemoPartId previous = timelinePart(0);
    for (int32_t order = 1; order <= 65535; ++order) {
        const DemoPartId part = timelinePart(order);
        ASSERT_GE(static_cast<int>(part), static_cast<int>(previous)) << "order " << order;
        ASSERT_LE(static_cast<int>(part) - static_cast<int>(previous), 1) << "order " << order;
        previous = part;
    }
}

}  // namespace
}  // namespace player
