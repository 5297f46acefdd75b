// Quat: construction from angle and axis, product order, normalisation, slerp branches and
// the Bezier curve on the sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/quat.h"

namespace player {

// Declared in namespace player so that googletest finds these printers by argument-dependent
// lookup and prints failed values as components instead of raw bytes.
[[maybe_unused]] static void PrintTo(const Quat& q, std::ostream* os) {
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
[[maybe_unused]] static void PrintTo(const Vector& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float radians(float degrees) { return degrees * kPi / 180.0f; }

// Passes the axis through unnormalised, so callers with an oblique axis normalise it themselves.
Quat angleAxis(float degrees, Vector axis) {
    Quat q;
    q.fromAngleAxis(radians(degrees), axis);
    return q;
}

// (0, 0, sin(a/2), cos(a/2)) written out, independent of fromAngleAxis.
Quat aboutZ(double degrees) {
    // h is half the angle in radians (degrees * pi / 360). It is worked in double and then
    // rounded, so the expected values do not share the float steps of the code under test.
    const double h = degrees * std::numbers::pi / 360.0;
    return {0, 0, static_cast<float>(std::sin(h)), static_cast<float>(std::cos(h))};
}

TEST(Quat, FromAngleAxis) {
    for (Vector axis : {Vector(0, 0, 1), Vector(1, 2, 3), Vector(0, 0, 0)}) {
        // Starts from 9s so that a fromAngleAxis that leaves any component unwritten would fail.
        // Angle 0 has to give the identity for every axis, the zero axis included.
        Quat q(9, 9, 9, 9);
        q.fromAngleAxis(0.0f, axis);
        EXPECT_EQ(q, Quat(0, 0, 0, 1));
    }
    EXPECT_EQ(Quat(0, 0, 0, 1).toMatrix(), identityMatrix());

    const Quat half = angleAxis(180.0f, {0, 0, 1});
    EXPECT_EQ(half.x, 0.0f);
    EXPECT_EQ(half.y, 0.0f);
    EXPECT_EQ(half.z, 1.0f);
    // cos(pi / 2) in float is a few 1e-8 rather than exactly 0, hence a tolerance for w only.
    EXPECT_NEAR(half.w, 0.0f, 1e-7f);
    EXPECT_TRUE(nearlyEqual(half.toMatrix().transformPoint({1, 0, 0}), Vector(-1, 0, 0), 1e-6f));

    // The axis is taken as given: a longer axis scales the vector part.
    const Quat longAxis = angleAxis(90.0f, {0, 0, 2});
    // sin(45 degrees) is about 0.7071, so z is about 1.414 rather than 0.7071.
    EXPECT_NEAR(longAxis.z, 2.0f * std::sin(kPi / 4), 1e-6f);
}

TEST(Quat, RotationMatricesTurnPointsTheRightWay) {
    struct Case {
        std::string name;
        Quat q;
        Vector in, out;
    };
    const std::vector<Case> cases = {
        {"z 90: x to y", angleAxis(90, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}},
        {"x 90: y to z", angleAxis(90, {1, 0, 0}), {0, 1, 0}, {0, 0, 1}},
        {"y 90: z to x", angleAxis(90, {0, 1, 0}), {0, 0, 1}, {1, 0, 0}},
        {"y 90: x to -z", angleAxis(90, {0, 1, 0}), {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix m = c.q.toMatrix();
        EXPECT_TRUE(nearlyEqual(m.transformPoint(c.in), c.out, 1e-6f));
        // Elements 3, 7, 11 and 12 to 14 are column 3 and the translation row. A rotation matrix
        // made from a quaternion leaves them zero and element 15 one.
        for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(m[i], 0.0f);
        EXPECT_EQ(m[15], 1.0f);
    }
}

TEST(Quat, ProductAppliesTheRightOperandFirst) {
    const Quat x90 = angleAxis(90, {1, 0, 0});
    const Quat y90 = angleAxis(90, {0, 1, 0});
    const Quat z30 = angleAxis(30, {0, 0, 1});
    const Quat oblique = angleAxis(-70, normalised({1, -2, 0.5f}));
    struct Case {
        Quat a, b;
    };
    for (const auto& c : std::vector<Case>{{x90, y90}, {y90, x90}, {z30, oblique}, {oblique, x90}}) {
        const Matrix product = c.a.multiply(c.b).toMatrix();
        // a.multiply(b) matches b's matrix times a's matrix, and with the left-first matrix
        // product that means b's rotation acts first.
        EXPECT_TRUE(nearlyEqual(product, c.b.toMatrix() * c.a.toMatrix(), 1e-6f));
    }
    EXPECT_FALSE(nearlyEqual(x90.multiply(y90), y90.multiply(x90), 1e-3f));

    // y first takes x to -z, then x takes -z to y.
    const Vector p = x90.multiply(y90).toMatrix().transformPoint({1, 0, 0});
    EXPECT_TRUE(nearlyEqual(p, Vector(0, 1, 0), 1e-6f));
}

TEST(Quat, NormalizeRescalesAndTakesZeroToIdentity) {
    struct Case {
        std::string name;
        Quat in, out;
    };
    const std::vector<Case> cases = {
        {"3-4", {0, 0, 3, 4}, {0, 0, 0.6f, 0.8f}},
        {"all ones", {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"already unit", {0, 1, 0, 0}, {0, 1, 0, 0}},
        {"zero", {0, 0, 0, 0}, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Quat q = c.in;
        q.normalize();
        // The 3-4 case has length 5, which gives 0.6 and 0.8. The zero quaternion becomes the
        // identity instead of being divided by a zero length.
        EXPECT_TRUE(nearlyEqual(q, c.out, 1e-7f)) << ::testing::PrintToString(q);
    }
    Quat tiny(1e-25f, 0, 0, 1e-25f);  // its squares underflow to zero in float
    tiny.normalize();
    EXPECT_EQ(tiny, Quat(0, 0, 0, 1));
}

struct SlerpCase {
    std::string name;
    Quat a, b;
    float t;
    Quat expected;
    float eps;  // 0: bit-exact
};

TEST(Quat, SlerpBranches) {
    const Quat id(0, 0, 0, 1);
    const Quat z90 = aboutZ(90);
    const Quat q = angleAxis(40, normalised({1, 1, 0}));
    // -q is the same rotation with the opposite sign. Slerp toward it shows which sign slerp
    // follows.
    const Quat minusQ = q * -1.0f;
    const Quat tiny = aboutZ(0.5);  // cos of the half angle above 0.9999: linear branch
    const std::vector<SlerpCase> cases = {
        {"spherical, t = 0", id, z90, 0.0f, id, 0},
        {"spherical, t = 1", id, z90, 1.0f, z90, 0},
        {"spherical, halfway is 45 degrees", id, z90, 0.5f, aboutZ(45), 1e-6f},
        {"t = -1/3 extrapolates to -30 degrees", id, z90, -1.0f / 3.0f, aboutZ(-30), 1e-6f},
        {"t = 2 extrapolates to 180 degrees", id, z90, 2.0f, aboutZ(180), 1e-6f},
        {"no short arc: halfway to -q(90 z) is -135 degrees, not 45", id, z90 * -1.0f, 0.5f, aboutZ(-135), 1e-6f},
        {"same quaternion, linear", q, q, 0.3f, q, 0},
        {"same quaternion, t outside 0..1", q, q, -4.0f, q, 0},
        {"q to -q passes through zero", q, minusQ, 0.5f, Quat(0, 0, 0, 0), 0},
        {"q to -q at a quarter", q, minusQ, 0.25f, q * 0.5f, 1e-7f},
        {"close pair blends linearly, unnormalised", id, tiny, 0.5f, id + (tiny - id) * 0.5f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Quat r = Quat::slerp(c.a, c.b, c.t);
        // An eps of 0 asks for bit-for-bit equality: the ends, and the linear results whose
        // arithmetic the expected values repeat step by step.
        if (c.eps == 0)
            EXPECT_EQ(r, c.expected);
        else
            EXPECT_TRUE(nearlyEqual(r, c.expected, c.eps)) << ::testing::PrintToString(r);
    }
}

TEST(Quat, BezierSlerpStartsAndEndsAtItsKeys) {
    const Quat q0 = angleAxis(30, normalised({1, 1, 0}));
    const Quat c0 = angleAxis(60, normalised({0, 1, 0}));
    const Quat c1 = angleAxis(120, normalised({1, 0, 1}));
    const Quat q1 = angleAxis(100, normalised({0, 1, 1}));
    EXPECT_EQ(Quat::bezierSlerp(q0, c0, c1, q1, 0.0f), q0);
    // t = 0 has to give q0 exactly. t = 1 only has to come close, because the curve's
    // interpolation steps round.
    EXPECT_TRUE(nearlyEqual(Quat::bezierSlerp(q0, c0, c1, q1, 1.0f), q1, 1e-6f));
}

TEST(Quat, BezierSlerpWithControlsAtTheEndsStaysOnTheGreatCircle) {
    const Quat q0 = angleAxis(30, normalised({1, 1, 0}));
    const Quat q1 = angleAxis(100, normalised({0, 1, 1}));
    // Orthonormal basis (q0, u) of the plane through q0 and q1.
    const Quat along = q1 - q0 * q0.dot(q1);
    const Quat u = along * (1.0f / along.length());
    // Assumes that q0 and q1 are unit length, which holds because angleAxis was given normalised
    // axes.
    const float arc = std::acos(q0.dot(q1));
    for (float t : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f}) {
        SCOPED_TRACE(t);
        const Quat r = Quat::bezierSlerp(q0, q0, q1, q1, t);
        const float a = r.dot(q0), b = r.dot(u);
        // What remains after removing r's parts along q0 and u lies outside the plane. It must be
        // near zero for r to lie on the great circle.
        const Quat offPlane = r - q0 * a - u * b;
        EXPECT_LT(offPlane.length(), 1e-6f);
        EXPECT_NEAR(r.length(), 1.0f, 1e-6f);
        // De Casteljau over an arc with its controls on the ends runs as t^2 (3 - 2t):
        // same path as slerp, different speed.
        EXPECT_NEAR(std::atan2(b, a), arc * t * t * (3 - 2 * t), 1e-5f);
    }
    // At t = 0.25 slerp has gone a quarter of the arc, but this curve has gone 0.0625 * 2.5 =
    // 0.156 of it, so the two differ.
    EXPECT_FALSE(nearlyEqual(Quat::bezierSlerp(q0, q0, q1, q1, 0.25f), Quat::slerp(q0, q1, 0.25f), 1e-3f));
}

}  // namespace
}  // namespace player
