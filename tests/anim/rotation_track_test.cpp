// Rotation track: accumulation of relative keys, Bezier controls (open and closed ends),
// evaluation order, and tracks without keys or with keys sharing a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "anim/rotation_track.h"

namespace player {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct RotDesc {
    int frame;
    float degrees;  // relative to the previous key, as the loader stores it
    Vector axis = {0, 0, 1};
};

RotationTrack makeTrack(const std::vector<RotDesc>& keys, uint32_t mode = 0) {
    RotationTrack track;
    track.flags = mode;
    for (const RotDesc& s : keys) {
        RotationKey k;
        k.frame = s.frame;
        k.axis = s.axis;
        k.angle = s.degrees * kPi / 180.0f;
        k.rotation.fromAngleAxis(k.angle, k.axis);
        k.rotation.normalize();
        track.keys.push_back(k);
    }
    track.keyCount = static_cast<int32_t>(track.keys.size());
    if (track.keyCount > 0) track.prepare();
    return track;
}

// The rotation matrix about z written out: x goes to (cos, sin).
Matrix aboutZ(double degrees) {
    const float c = static_cast<float>(std::cos(degrees * std::numbers::pi / 180.0));
    const float s = static_cast<float>(std::sin(degrees * std::numbers::pi / 180.0));
    Matrix m = identityMatrix();
    m.at(0, 0) = c;
    m.at(0, 1) = s;
    m.at(1, 0) = -s;
    m.at(1, 1) = c;
    return m;
}

// Signed rotation angle about z of a quaternion with no x and y part, in degrees.
double zDegrees(Quat q) { return 2.0 * std::atan2(q.z, q.w) * 180.0 / std::numbers::pi; }

bool allFinite(const Matrix& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i])) return false;
    return true;
}
bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

TEST(RotationTrack, RelativeKeysAccumulate) {
    auto track = makeTrack({{0, 0}, {10, 90}, {20, 90}});
    EXPECT_TRUE(nearlyEqual(track.keys[2].rotation, Quat(0, 0, 1, 0), 1e-6f));
    struct Case {
        float frame;
        double degrees;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {5, 45}, {10, 90}, {15, 135}, {20, 180}, {30, 180}, {-4, 0}}) {
        SCOPED_TRACE(c.frame);
        EXPECT_TRUE(nearlyEqual(track.evaluate(c.frame), aboutZ(c.degrees), 1e-5f));
    }
}

TEST(RotationTrack, AccumulationKeepsTheKeysOwnRotationOnTheLeft) {
    // 90 about x, then a relative 90 about y: the new key is rel * prev, so prev acts first.
    auto track = makeTrack({{0, 90, {1, 0, 0}}, {10, 90, {0, 1, 0}}});
    Quat x90, y90;
    x90.fromAngleAxis(kPi / 2, {1, 0, 0});
    y90.fromAngleAxis(kPi / 2, {0, 1, 0});
    EXPECT_TRUE(nearlyEqual(track.keys[1].rotation, y90.multiply(x90), 1e-6f));
    // y goes to z under x90, and z goes to x under y90.
    EXPECT_TRUE(nearlyEqual(track.evaluate(10).transformPoint({0, 1, 0}), Vector(1, 0, 0), 1e-6f));
}

TEST(RotationTrack, SingleKeyHoldsItsRotationEvenWhenClosed) {
    for (uint32_t mode : {0u, 3u}) {
        SCOPED_TRACE(mode);
        auto track = makeTrack({{12, 40, {1, 0, 0}}}, mode);
        const Matrix expected = track.keys[0].rotation.toMatrix();
        for (float f : {-100.0f, 0.0f, 12.0f, 12.5f, 1000.0f}) {
            const Matrix m = track.evaluate(f);
            EXPECT_TRUE(allFinite(m)) << f;
            EXPECT_EQ(m, expected) << f;
        }
    }
}

TEST(RotationTrack, ClosedTrackTakesItsEndControlsFromTheWrapNeighbours) {
    // Absolute rotations 0, 30, -30, 0 degrees about z: the last key repeats the first.
    const std::vector<RotDesc> keys = {{0, 0}, {10, 30}, {20, -60}, {30, 30}};
    auto closed = makeTrack(keys, 3);
    // Key 0 sees -30 (key 2) behind it and +30 (key 1) ahead: a curve through it at a steady
    // turn, so its controls sit a third of a segment either side.
    EXPECT_NEAR(zDegrees(closed.keys[0].inControl), -10.0, 1e-3);
    EXPECT_NEAR(zDegrees(closed.keys[0].outControl), 10.0, 1e-3);
    EXPECT_NEAR(zDegrees(closed.keys[3].inControl), -10.0, 1e-3);
    EXPECT_NEAR(zDegrees(closed.keys[3].outControl), 10.0, 1e-3);

    // Open ends aim both controls at the neighbouring key.
    auto open = makeTrack(keys, 2);
    EXPECT_NEAR(zDegrees(open.keys[0].inControl), 10.0, 1e-3);
    EXPECT_NEAR(zDegrees(open.keys[0].outControl), 10.0, 1e-3);
    EXPECT_NEAR(zDegrees(open.keys[3].inControl), -10.0, 1e-3);
    EXPECT_NEAR(zDegrees(open.keys[3].outControl), -10.0, 1e-3);

    EXPECT_TRUE(nearlyEqual(closed.evaluate(35), closed.evaluate(5), 1e-6f));
    EXPECT_TRUE(nearlyEqual(closed.evaluate(30), aboutZ(0), 1e-6f));
    EXPECT_TRUE(nearlyEqual(closed.evaluate(-5), aboutZ(0), 1e-6f));  // before the first key
}

TEST(RotationTrack, EvaluationOrderDoesNotMatter) {
    auto build = [] {
        RotationTrack t;
        t.flags = 2;
        const int frames[] = {0, 20, 40, 55, 80};
        const Vector axes[] = {{1, 0, 0}, {0, 1, 0}, {0.6f, 0, 0.8f}, {0, 0, 1}, {0, 0.8f, -0.6f}};
        for (int i = 0; i < 5; ++i) {
            RotationKey k;
            k.frame = frames[i];
            k.axis = axes[i];
            k.angle = 0.4f + 0.3f * i;
            k.rotation.fromAngleAxis(k.angle, k.axis);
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
        RotationTrack reused = build();
        for (float f : order) {
            SCOPED_TRACE(f);
            RotationTrack fresh = build();
            EXPECT_EQ(reused.evaluate(f), fresh.evaluate(f));
        }
    }
}

TEST(RotationTrack, ReplacedKeyRotationIsReadAtTheNextEvaluation) {
    auto track = makeTrack({{0, 0}, {10, 90}});
    track.keys[0].rotation.fromAngleAxis(kPi, {0, 0, 1});
    EXPECT_TRUE(nearlyEqual(track.evaluate(-1), aboutZ(180), 1e-6f));
}

TEST(RotationTrack, EmptyTrackYieldsTheIdentity) {
    for (uint32_t mode : {0u, 3u}) {
        RotationTrack track;
        track.flags = mode;
        EXPECT_EQ(track.evaluate(0), identityMatrix());
        EXPECT_EQ(track.evaluate(55.5f), identityMatrix());
    }
}

TEST(RotationTrack, KeysSharingAFrameStayFinite) {
    for (uint32_t mode : {0u, 3u}) {
        SCOPED_TRACE(mode);
        auto track = makeTrack({{0, 0}, {10, 45}, {10, 45}, {10, 45}, {20, 45}}, mode);
        for (const auto& k : track.keys) EXPECT_TRUE(finite(k.inControl) && finite(k.outControl));
        for (float f = -1; f < 22; f += 0.25f) EXPECT_TRUE(allFinite(track.evaluate(f))) << f;
        // A zero-length segment is a step to the later key.
        EXPECT_TRUE(nearlyEqual(track.evaluate(10), aboutZ(135), 1e-5f));

        auto flat = makeTrack({{5, 10}, {5, 20}, {5, 30}}, mode);  // no span to wrap into
        for (const auto& k : flat.keys) EXPECT_TRUE(finite(k.inControl) && finite(k.outControl));
        EXPECT_TRUE(nearlyEqual(flat.evaluate(100), aboutZ(60), 1e-5f));
        EXPECT_TRUE(nearlyEqual(flat.evaluate(0), aboutZ(10), 1e-5f));
    }
}

}  // namespace
}  // namespace player
