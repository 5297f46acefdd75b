// The ease curve of a segment and the hide track's visibility toggles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/hide_track.h"
#include "anim/track_key.h"

namespace player {
namespace {

struct EaseCase {
    float easeFrom, easeTo, t, expected;
};

// Each case is checked within 1e-6 of the listed value. With easeFrom 0.5 the expected values
// follow 4t²/3 up to t = 0.5 (1/12 at 0.25, 1/3 at 0.5) and then a line of slope 4/3 up to 1. With
// easeTo 0.25 the end is mirrored: 1 − 0.16/7 at t = 0.9.
TEST(Ease, Curves) {
    const std::vector<EaseCase> cases = {
        {0, 0, 0.3f, 0.3f},  // no ease: the parameter as it is
        {0.5f, 0, 0, 0},
        {0.5f, 0, 0.25f, 1.0f / 12.0f},
        {0.5f, 0, 0.5f, 1.0f / 3.0f},
        {0.5f, 0, 0.75f, 2.0f / 3.0f},
        {0.5f, 0, 1, 1},
        {0, 0.25f, 0.75f, 6.0f / 7.0f},    // 0.857
        {0, 0.25f, 0.9f, 1 - 0.16f / 7},   // 0.977
        {0, 0.25f, 1, 1},
        {0.8f, 0.6f, 0.5f, 0.4375f},       // scaled to 4/7 and 3/7
        {0.8f, 0.6f, 0, 0},
        {0.8f, 0.6f, 1, 1},
        {0.5f, 0.5f, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.easeFrom << "/" << c.easeTo << " at " << c.t);
        EXPECT_NEAR(ease(c.t, c.easeFrom, c.easeTo), c.expected, 1e-6f);
    }
}

// Each pair is checked at the joins between its ease-in span, its middle and its ease-out span.
// Then the whole curve over 0..1 is checked so that it never falls.
TEST(Ease, ContinuousWhereThePiecesMeet) {
    struct Pair {
        float a, b;
    };
    for (const Pair& p : std::vector<Pair>{{0.5f, 0}, {0, 0.25f}, {0.3f, 0.4f}, {0.8f, 0.6f}}) {
        const float sum = p.a + p.b;
        // The test applies the same scaling the curve uses when the two spans add up to more than
        // 1. That way the joins probed below are where the pieces really meet: 0.8 and 0.6 become
        // 4/7 and 3/7, so the joins sit at 4/7 and 4/7.
        const float a = sum > 1 ? p.a / sum : p.a, b = sum > 1 ? p.b / sum : p.b;
        for (float edge : {a, 1 - b}) {
            if (edge <= 0 || edge >= 1) continue;  // a segment's parameter stays within 0..1
            // Probing 1e-4 either side with a 1e-3 tolerance allows a slope of up to about 5
            // across the join, but no jump.
            EXPECT_NEAR(ease(edge - 1e-4f, p.a, p.b), ease(edge + 1e-4f, p.a, p.b), 1e-3f);
        }
        float prev = 0;
        // The bound is just above 1, so float drift from adding 0.01 a hundred times still lets
        // the loop reach t = 1.
        for (float t = 0; t <= 1.0001f; t += 0.01f) {
            const float e = ease(t, p.a, p.b);
            EXPECT_GE(e, prev - 1e-6f);
            prev = e;
        }
    }
}

// Each key flips visibility. With keys at 10 and 20 the track is hidden from frame 10 inclusive up
// to 20, and visible before 10 and from 20 on.
TEST(HideTrack, KeysToggleVisibilityStartingVisible) {
    HideTrack track;
    track.frames = {10, 20};
    track.keyCount = 2;
    track.prepare();
    EXPECT_EQ(track.lastKey, 1);
    EXPECT_EQ(track.lastKeyFrame, 20);
    struct Case {
        float frame;
        bool hidden;
    };
    for (const Case& c : std::vector<Case>{
             {-5, false}, {9.99f, false}, {10, true}, {15, true}, {19.99f, true}, {20, false}, {1000, false}}) {
        EXPECT_EQ(track.evaluate(c.frame), c.hidden) << c.frame;
    }

    // With an odd number of keys the track ends hidden and stays so for any later frame.
    HideTrack three;
    three.frames = {10, 20, 30};
    three.keyCount = 3;
    three.prepare();
    EXPECT_TRUE(three.evaluate(30));
    EXPECT_TRUE(three.evaluate(1e6f));  // no wrap

    // With no frames set, the track is never hidden at any frame.
    HideTrack none;
    none.prepare();
    for (float f : {-1.0f, 0.0f, 10.0f, 1e6f}) EXPECT_FALSE(none.evaluate(f));
}

}  // namespace
}  // namespace player
