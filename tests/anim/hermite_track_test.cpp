// Vector, colour and scalar tracks: tangents, loop modes, evaluation order, and the tracks
// that break the loader's promises (no keys, keys sharing a frame).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "anim/hermite_track.h"

namespace player {

// These overloads let gtest print Vector and Fcol values in failure messages. gtest finds them by
// argument-dependent lookup in namespace player, which is why they sit outside the anonymous
// namespace.
[[maybe_unused]] static void PrintTo(const Vector& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
[[maybe_unused]] static void PrintTo(const Fcol& c, std::ostream* os) {
    *os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

namespace {

// A key is given as a frame, one scalar value and a tension. Continuity, bias and easing keep the
// key type's defaults.
struct KeyDesc {
    int frame;
    float value;
    float tension = 0;
};

// One number per key, spread over the components so that a mix-up between them shows.
template <class V>
V lift(float s);
// For example lift(5) gives (5, 10, -5). A value that landed in the wrong component would then
// fail the comparison.
template <>
Vector lift<Vector>(float s) { return {s, 2 * s, -s}; }
template <>
Fcol lift<Fcol>(float s) { return {s, 2 * s, -s}; }
template <>
float lift<float>(float s) { return s; }

bool nearValue(Vector a, Vector b, float eps) { return nearlyEqual(a, b, eps); }
bool nearValue(Fcol a, Fcol b, float eps) { return nearlyEqual(a, b, eps); }
bool nearValue(float a, float b, float eps) { return std::fabs(a - b) <= eps; }

// There is no Fcol overload; the checks that call this only build Vector and float tracks.
bool finite(Vector v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(float f) { return std::isfinite(f); }

// Keys are pushed in the order given, and keyCount is taken from the vector. prepare runs only
// when there are keys, so an empty track is evaluated unprepared.
template <class V>
HermiteTrack<V> makeTrack(const std::vector<KeyDesc>& keys, uint32_t mode = 0) {
    HermiteTrack<V> track;
    track.flags = mode;
    for (const KeyDesc& s : keys) {
        typename HermiteTrack<V>::Key k;
        k.frame = s.frame;
        k.value = lift<V>(s.value);
        k.tension = s.tension;
        track.keys.push_back(k);
    }
    track.keyCount = static_cast<int32_t>(track.keys.size());
    if (track.keyCount > 0) track.prepare();
    return track;
}

// Each TYPED_TEST below runs once for each of Vector, Fcol and float.
template <class V>
class HermiteTrackTyped : public ::testing::Test {};
using ValueTypes = ::testing::Types<Vector, Fcol, float>;
TYPED_TEST_SUITE(HermiteTrackTyped, ValueTypes);

TYPED_TEST(HermiteTrackTyped, TwoKeysWithoutParametersRunAStraightLine) {
    auto track = makeTrack<TypeParam>({{0, 0}, {10, 10}});
    // Each tangent equals the value change over the whole segment (10), not the change per frame.
    EXPECT_EQ(track.keys[0].outTangent, lift<TypeParam>(10));
    EXPECT_EQ(track.keys[1].inTangent, lift<TypeParam>(10));
    for (float f : {0.0f, 2.5f, 5.0f, 7.5f, 9.0f, 10.0f}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(nearValue(track.evaluate(f), lift<TypeParam>(f), 1e-5f));
    }
    // Frame 5 must match exactly, not just within tolerance.
    EXPECT_EQ(track.evaluate(5.0f), lift<TypeParam>(5));
}

// Worked values: at frame 2.5, s = 0.25 gives 3·0.0625 − 2·0.015625 = 0.15625, times 10 is 1.5625.
// At frame 15, on the 20-frame segment from 10, the result is 10 + 20·0.15625 = 13.125.
TYPED_TEST(HermiteTrackTyped, FullTensionEasesEverySegment) {
    // Tension 1 zeroes every tangent: each segment follows 3s^2 - 2s^3 between its keys.
    auto track = makeTrack<TypeParam>({{0, 0, 1}, {10, 10, 1}, {30, 30, 1}});
    for (const auto& k : track.keys) {
        EXPECT_EQ(k.inTangent, lift<TypeParam>(0));
        EXPECT_EQ(k.outTangent, lift<TypeParam>(0));
    }
    const std::vector<std::pair<float, float>> cases = {
        {2.5f, 1.5625f}, {5, 5}, {10, 10}, {15, 13.125f}, {20, 20}, {25, 26.875f}};
    for (const auto& [frame, value] : cases) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(nearValue(track.evaluate(frame), lift<TypeParam>(value), 1e-5f));
    }
}

TYPED_TEST(HermiteTrackTyped, EmptyTrackYieldsItsEmptyValue) {
    auto track = makeTrack<TypeParam>({});
    for (float f : {-5.0f, 0.0f, 100.0f}) EXPECT_EQ(track.evaluate(f), TypeParam{});
    track.flags = 3;  // a wrapping mode has no span to wrap into
    EXPECT_EQ(track.evaluate(42.0f), TypeParam{});
}

// A track without keys returns its emptyValue, which this test sets to (1, 1, 1) as a scale
// track's owner would.
TEST(HermiteTrack, EmptyScaleTrackYieldsTheValueItsOwnerSets) {
    VectorTrack scale;
    scale.emptyValue = {1, 1, 1};
    EXPECT_EQ(scale.evaluate(7.0f), Vector(1, 1, 1));
}

struct LoopCase {
    std::string name;
    uint32_t mode;
    int firstFrame;  // keys at firstFrame and firstFrame + 100, valued as their frames
    float frame;
    float expected;
};

// Only the low two flag bits pick the mode, so 0x10 clamps like mode 0. A wrapping mode reads
// firstFrame + fmod(frame, span) even inside the span. For example, frame 50 with keys at 10 and
// 110 reads 10 + 50 = 60, and frame 0 reads 10.
TEST(HermiteTrack, LoopModes) {
    const std::vector<LoopCase> cases = {
        {"mode 0, before the first key", 0, 0, -3, 0},
        {"mode 0, on the first key", 0, 0, 0, 0},
        {"mode 0, between", 0, 0, 37.5f, 37.5f},
        {"mode 0, on the last key", 0, 0, 100, 100},
        {"mode 0, past the last key", 0, 0, 250, 100},
        {"mode 2, a span and a half on", 2, 0, 250, 50},
        {"mode 2, negative frames stay before the first key", 2, 0, -30, 0},
        {"mode 2, the last key's frame wraps to the first", 2, 0, 100, 0},
        {"mode 2, span not starting at 0", 2, 10, 50, 60},
        {"mode 2, span not starting at 0, frame 0 maps to the first key", 2, 10, 0, 10},
        {"mode 2, span not starting at 0, past the end", 2, 10, 150, 60},
        {"mode 1 wraps like mode 2", 1, 0, 250, 50},
        {"mode 3 wraps like mode 2", 3, 0, 250, 50},
        {"upper flag bits are not the mode", 0x10, 0, 250, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto track = makeTrack<float>({{c.firstFrame, float(c.firstFrame)},
                                       {c.firstFrame + 100, float(c.firstFrame + 100)}},
                                      c.mode);
        EXPECT_NEAR(track.evaluate(c.frame), c.expected, 1e-4f);
    }
}

TEST(HermiteTrack, ClosedTrackTakesItsEndTangentsFromTheWrapNeighbours) {
    // The last key repeats the first; the spans are 10, 10 and 20 frames.
    const std::vector<KeyDesc> keys = {{0, 0}, {10, 10}, {20, 4}, {40, 0}};
    auto closed = makeTrack<float>(keys, 3);
    // Key 0 sees key 2 before it (20 frames back, across the seam) and key 1 after it.
    EXPECT_FLOAT_EQ(closed.keys[0].inTangent, 4.0f);
    EXPECT_FLOAT_EQ(closed.keys[0].outTangent, 2.0f);
    EXPECT_FLOAT_EQ(closed.keys[3].inTangent, 4.0f);
    EXPECT_FLOAT_EQ(closed.keys[3].outTangent, 2.0f);

    // Open ends instead: both tangents of an end key equal, from the end segment alone.
    auto open = makeTrack<float>(keys, 2);
    EXPECT_FLOAT_EQ(open.keys[0].inTangent, 14.0f);
    EXPECT_FLOAT_EQ(open.keys[0].outTangent, 14.0f);

    // Per frame, the closed track leaves the seam as fast as it arrives.
    const float h = 0.01f;
    // Key 3 arrives with tangent 4 over a 20-frame segment, and key 0 leaves with tangent 2 over a
    // 10-frame segment. Both work out to 0.2 per frame.
    const float arriving = (closed.evaluate(40 - h) - closed.evaluate(40 - 2 * h)) / h;
    const float leaving = (closed.evaluate(2 * h) - closed.evaluate(h)) / h;
    EXPECT_NEAR(arriving, 0.2f, 0.01f);
    EXPECT_NEAR(leaving, 0.2f, 0.01f);
    // Mode 3 wraps frame 45 over the 40-frame span to frame 5, and frame 40 wraps to frame 0, the
    // first key's value.
    EXPECT_FLOAT_EQ(closed.evaluate(45), closed.evaluate(5));
    EXPECT_EQ(closed.evaluate(40), 0.0f);
}

// Evaluation keeps a search cursor between calls. These orders jump backwards, repeat frames, land
// on key frames and wrap past the end and below zero. Each result must match exactly that of a
// freshly built track.
TEST(HermiteTrack, EvaluationOrderDoesNotMatter) {
    auto build = [] {
        VectorTrack t;
        t.flags = 2;
        const int frames[] = {0, 20, 40, 55, 80};
        for (int i = 0; i < 5; ++i) {
            VectorKey k;
            k.frame = frames[i];
            k.value = {float(i * i), float(10 - 3 * i), float(i % 2)};
            k.tension = 0.1f * i;
            k.continuity = -0.3f + 0.2f * i;
            k.bias = 0.5f - 0.25f * i;
            k.easeFrom = i == 1 ? 0.4f : 0.0f;
            k.easeTo = i == 3 ? 0.7f : 0.0f;
            t.keys.push_back(k);
        }
        t.keyCount = 5;
        t.prepare();
        return t;
    };
    const std::vector<std::vector<float>> orders = {
        {50, 10, 60}, {79.5f, 0.5f, 79.5f, 20, 20}, {150, -5, 235, 41, 40}};
    for (const auto& order : orders) {
        VectorTrack reused = build();
        for (float f : order) {
            SCOPED_TRACE(f);
            VectorTrack fresh = build();
            EXPECT_EQ(reused.evaluate(f), fresh.evaluate(f));
        }
    }
}

// A single key gives a zero-length span, so even the wrapping modes return the key's value at any
// frame.
TEST(HermiteTrack, SingleKeyHoldsItsValueInEveryMode) {
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(mode);
        auto track = makeTrack<Vector>({{15, 3}}, mode);
        for (float f : {-100.0f, 0.0f, 15.0f, 15.5f, 1e6f}) EXPECT_EQ(track.evaluate(f), lift<Vector>(3));
    }
}

TEST(HermiteTrack, KeysSharingAFrameStayFinite) {
    // Key 2 has no room on either side: its spacing ratio falls back to the even split.
    auto track = makeTrack<float>({{0, 0}, {10, 1}, {10, 2}, {10, 3}, {20, 4}});
    for (const auto& k : track.keys) EXPECT_TRUE(finite(k.inTangent) && finite(k.outTangent));
    // Both neighbours of key 2 share its frame, so the spacing ratio falls back to the even split.
    // Its tangents are then the plain average ((2 − 1) + (3 − 2)) / 2 = 1.
    EXPECT_FLOAT_EQ(track.keys[2].inTangent, 1.0f);
    EXPECT_FLOAT_EQ(track.keys[2].outTangent, 1.0f);

    struct Case {
        float frame, expected;
    };
    // Just before 10 the track is near key 1's value, 1. From frame 10 on, the last of the three
    // keys on that frame starts the segment, so the value is 3.
    for (const Case& c : std::vector<Case>{{9.999f, 1}, {10, 3}, {10.001f, 3}, {20, 4}}) {
        SCOPED_TRACE(c.frame);
        const float v = track.evaluate(c.frame);
        EXPECT_TRUE(finite(v));
        EXPECT_NEAR(v, c.expected, 0.01f);  // a zero-length segment is a step to the later key
    }
    // Every quarter frame from before the first key to past the last must give a finite value.
    for (float f = -1; f < 22; f += 0.25f) EXPECT_TRUE(finite(track.evaluate(f))) << f;
}

// Both keys sit on frame 5, so there is no span to wrap into. The wrapping modes then behave like
// a clamp: the first key's value up to frame 5, and the later key's value after it.
TEST(HermiteTrack, WrappedTrackWithoutSpanIsNotWrapped) {
    for (uint32_t mode : {1u, 2u, 3u}) {
        SCOPED_TRACE(mode);
        auto track = makeTrack<Vector>({{5, 1}, {5, 2}}, mode);
        EXPECT_TRUE(finite(track.keys[0].outTangent) && finite(track.keys[1].inTangent));
        EXPECT_EQ(track.evaluate(0), lift<Vector>(1));
        EXPECT_EQ(track.evaluate(5), lift<Vector>(1));  // at or before the first key
        EXPECT_EQ(track.evaluate(5.5f), lift<Vector>(2));
        EXPECT_EQ(track.evaluate(100), lift<Vector>(2));
        auto three = makeTrack<Vector>({{5, 1}, {5, 2}, {5, 3}}, mode);
        for (const auto& k : three.keys) EXPECT_TRUE(finite(k.inTangent) && finite(k.outTangent));
        EXPECT_EQ(three.evaluate(100), lift<Vector>(3));
    }
}

}  // namespace
}  // namespace player
