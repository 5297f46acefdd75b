// The key search the tracks share: the segment holding a frame, found from the cursor forward,
// and the neighbours a key's tangents lean on, across the wrap at the ends of a closed track.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "anim/key_search.h"
#include "anim/track_key.h"

namespace player {
namespace {

std::vector<TrackKey> keysAt(std::initializer_list<int32_t> frames) {
    std::vector<TrackKey> keys;
    for (int32_t frame : frames) keys.push_back(TrackKey{.frame = frame});
    return keys;
}

TEST(KeySearch, SegmentStartFromAnyCursor) {
    // Two keys share frame 20: the later one starts the segment.
    const std::vector<TrackKey> keys = keysAt({0, 10, 20, 20, 40});
    const int32_t count = static_cast<int32_t>(keys.size());
    struct Case {
        const char* what;
        int32_t cursorBefore;
        float frame;
        int32_t found, cursorAfter;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"before the first key", 0, -5.0f, -1, 0},
        {"before the first key, cursor further on", 3, -5.0f, -1, 0},
        {"on the first key", 0, 0.0f, 0, 0},
        {"between keys", 0, 15.0f, 1, 1},
        {"on keys sharing a frame", 0, 20.0f, 3, 3},
        {"forward from the cursor", 1, 35.0f, 3, 3},
        {"back past the cursor: searched from the start", 4, 5.0f, 0, 0},
        {"on the last key", 2, 40.0f, 4, 4},
        {"after the last key", 0, 1000.0f, 4, 4},
        {"cursor outside the keys", 9, 12.0f, 1, 1},
        {"negative cursor", -3, 12.0f, 1, 1},
        {"NaN frame from the start", 0, nan, -1, 0},
    };
    for (const Case& c : cases) {
        int32_t cursor = c.cursorBefore;
        EXPECT_EQ(segmentStart(keys, count, cursor, c.frame), c.found) << c.what;
        EXPECT_EQ(cursor, c.cursorAfter) << c.what;
    }
}

TEST(KeySearch, NeighboursInsideAndAcrossTheWrap) {
    const std::vector<TrackKey> keys = keysAt({0, 10, 30, 60});
    struct Case {
        int32_t key;
        KeyNeighbours expected;
    };
    const Case cases[] = {
        {1, {0, 2, 10.0f, 20.0f}},
        {2, {1, 3, 20.0f, 30.0f}},
        // The ends of a closed track: the last key stands for the first.
        {0, {2, 1, 30.0f, 10.0f}},
        {3, {2, 1, 30.0f, 10.0f}},
    };
    for (const Case& c : cases) {
        const KeyNeighbours found = neighboursOf(keys, 4, c.key);
        EXPECT_EQ(found.previous, c.expected.previous) << "key " << c.key;
        EXPECT_EQ(found.next, c.expected.next) << "key " << c.key;
        EXPECT_EQ(found.framesBefore, c.expected.framesBefore) << "key " << c.key;
        EXPECT_EQ(found.framesAfter, c.expected.framesAfter) << "key " << c.key;
    }
}

TEST(KeySearch, SpacingShare) {
    const KeyNeighbours even{0, 2, 10.0f, 10.0f};
    const KeyNeighbours uneven{0, 2, 10.0f, 30.0f};
    const KeyNeighbours shared{0, 2, 0.0f, 0.0f};  // both neighbours on the key's frame
    EXPECT_FLOAT_EQ(spacingShare(0.0f, 10.0f, even), 0.5f);
    EXPECT_FLOAT_EQ(spacingShare(0.0f, 10.0f, uneven), 0.25f);
    EXPECT_FLOAT_EQ(spacingShare(0.0f, 30.0f, uneven), 0.75f);
    EXPECT_FLOAT_EQ(spacingShare(0.5f, 10.0f, uneven), 0.375f);   // continuity evens it out
    EXPECT_FLOAT_EQ(spacingShare(-1.0f, 10.0f, uneven), 0.5f);
    EXPECT_FLOAT_EQ(spacingShare(0.0f, 0.0f, shared), 0.5f);
}

}  // namespace
}  // namespace player
