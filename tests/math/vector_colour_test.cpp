// Vector and Fcol: the operations other code leans on, and the colour clamp's one-sided bound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/fcol.h"
#include "math/vector.h"

namespace player {

// In namespace player so googletest finds these printers by argument-dependent lookup and prints
// failed values as components.
[[maybe_unused]] static void PrintTo(const Vector& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
[[maybe_unused]] static void PrintTo(const Fcol& c, std::ostream* os) {
    *os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

namespace {

TEST(Vector, ProductsFollowTheRightHandRule) {
    struct Case {
        Vector a, b, cross;
        float dot;
    };
    // The last case worked out: cross is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3), and dot
    // is 4 + 10 + 18 = 32.
    const std::vector<Case> cases = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 0},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}, 32},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cross(c.a, c.b), c.cross);
        EXPECT_EQ(dot(c.a, c.b), c.dot);
    }
}

TEST(Vector, InPlaceOperationsChangeTheLeftOperandAndYieldIt) {
    Vector v(1, 2, 3);
    Vector& r = (v += Vector(1, 1, 1));
    // The compound operators return a reference to v itself, not a copy, so they can be chained.
    EXPECT_EQ(&r, &v);
    EXPECT_EQ(v, Vector(2, 3, 4));
    v *= 0.5f;
    EXPECT_EQ(v, Vector(1, 1.5f, 2));
    v /= 4.0f;
    EXPECT_EQ(v, Vector(0.25f, 0.375f, 0.5f));
    EXPECT_EQ(-v, Vector(-0.25f, -0.375f, -0.5f));
    v.set(9, 8, 7);
    EXPECT_EQ(v, Vector(9, 8, 7));
}

TEST(Vector, NormaliseGivesUnitLengthAndZeroGoesNonFinite) {
    Vector v(3, 4, 0);
    EXPECT_EQ(v.length(), 5.0f);
    EXPECT_EQ(v.squaredLength(), 25.0f);
    Vector& r = v.normalise();
    EXPECT_EQ(&r, &v);
    EXPECT_TRUE(nearlyEqual(v, Vector(0.6f, 0.8f, 0), 1e-7f));

    // Vertices that belong to no face have a zero normal; nothing that is drawn reads it.
    Vector zero(0, 0, 0);
    zero.normalise();
    EXPECT_FALSE(std::isfinite(zero.x));

    Vector d(1, 2, 3);
    // Division does not guard against zero, so dividing by 0 gives non-finite components.
    d /= 0.0f;
    EXPECT_FALSE(std::isfinite(d.x));
}

TEST(Fcol, ClampHasAnUpperBoundOnly) {
    struct Case {
        std::string name;
        Fcol in, out;
    };
    // Only values above 1 are clamped. Negative values, such as those from subtracting lights,
    // come through unchanged.
    const std::vector<Case> cases = {
        {"in range", {0.25f, 0.5f, 1.0f}, {0.25f, 0.5f, 1.0f}},
        {"over one", {1.5f, 1.0000001f, 40.0f}, {1.0f, 1.0f, 1.0f}},
        {"negative stays", {-0.5f, -2.0f, 0.0f}, {-0.5f, -2.0f, 0.0f}},
        {"mixed", {-0.5f, 1.5f, 0.75f}, {-0.5f, 1.0f, 0.75f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fcol f = c.in;
        f.clamp();
        EXPECT_EQ(f, c.out);
    }
}

TEST(Fcol, ModulationAndSums) {
    const Fcol light(0.5f, 1.0f, 2.0f);
    const Fcol material(0.5f, 0.25f, 0.75f);
    // modulate multiplies component by component: 0.5 * 0.5, 1 * 0.25 and 2 * 0.75. Nothing is
    // clamped, so 1.5 stays.
    EXPECT_EQ(light.modulate(material), Fcol(0.25f, 0.25f, 1.5f));
    Fcol acc = light;
    acc.modulateBy(material);
    EXPECT_EQ(acc, light.modulate(material));
    acc += Fcol(0.75f, 0, 0);
    EXPECT_EQ(acc, Fcol(1.0f, 0.25f, 1.5f));
    EXPECT_EQ(acc - Fcol(1, 0.25f, 0.5f), Fcol(0, 0, 1));
    EXPECT_EQ(acc * 2.0f, Fcol(2.0f, 0.5f, 3.0f));
    acc *= 0.5f;
    // Halving gives (0.5, 0.125, 0.75), all at most 1, so clamp leaves the values and returns the
    // colour for comparison.
    EXPECT_EQ(acc.clamp(), Fcol(0.5f, 0.125f, 0.75f));
}

}  // namespace
}  // namespace player
