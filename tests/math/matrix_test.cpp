// Matrix: product order, point transforms, scale rows and the two inverses.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/quat.h"

namespace player {
namespace {

// Copies the values into elements 0, 1, 2 and on in list order, so a 16-value list gives four rows
// of four with the translation in the fourth row; every call in this file passes all 16.
Matrix fromRows(std::initializer_list<float> v) {
    Matrix m;
    int i = 0;
    for (float f : v) m[i++] = f;
    return m;
}

// 90 degrees about z: x goes to y, y goes to -x.
Matrix rotZ90() { return fromRows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); }

// True only when none of the 16 elements is infinite or NaN; used to show a singular inverse
// without relying on any one element's value.
bool allFinite(const Matrix& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i])) return false;
    return true;
}

TEST(MatrixLayout, TranslationSitsInElements12To14AndIdentityIsComplete) {
    Matrix m;
    for (int i = 0; i < 16; ++i) m[i] = 7.0f;  // identity() must overwrite every element
    m.identity();
    // i % 5 == 0 picks elements 0, 5, 10 and 15, which are the diagonal when the 16 elements are
    // laid out as four rows of four.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;

    const Matrix t = translationMatrix({1, 2, 3});
    EXPECT_EQ(t[12], 1.0f);
    EXPECT_EQ(t[13], 2.0f);
    EXPECT_EQ(t[14], 3.0f);
    EXPECT_EQ(t[15], 1.0f);
    // at(row, column) reads element row * 4 + column, so at(3, 1) is element 13, the translation's
    // y.
    EXPECT_EQ(t.at(3, 1), t[13]);

    Matrix r = rotZ90();
    r.setTranslation({4, 5, 6});
    // setTranslation writes only row 3, so rotZ90 with (4, 5, 6) equals rotZ90 followed by a pure
    // translation under the left-first product.
    EXPECT_EQ(r, rotZ90() * translationMatrix({4, 5, 6}));  // rows 0-2 kept
}

struct ProductCase {
    std::string name;
    Matrix a, b;
    Vector point, expected;
};

TEST(MatrixProduct, LeftOperandActsFirst) {
    const Matrix t = translationMatrix({1, 0, 0});
    const Matrix r = rotZ90();
    Matrix s2;
    s2.identity();
    s2.scaleRows({2, 2, 2});
    // Each expected point is b applied to a's result: translate then rotate sends the origin to
    // (1, 0, 0), then x to y gives (0, 1, 0).
    const std::vector<ProductCase> cases = {
        {"translate then rotate, origin", t, r, {0, 0, 0}, {0, 1, 0}},
        {"rotate then translate, origin", r, t, {0, 0, 0}, {1, 0, 0}},
        {"translate then rotate, x axis", t, r, {1, 0, 0}, {0, 2, 0}},
        {"rotate then translate, x axis", r, t, {1, 0, 0}, {1, 1, 0}},
        {"scale then translate", s2, t, {1, 1, 1}, {3, 2, 2}},
        {"translate then scale", t, s2, {1, 1, 1}, {4, 2, 2}},
        {"rotation squared", r, r, {1, 0, 0}, {-1, 0, 0}},
        {"translation squared", translationMatrix({1, 2, 3}), translationMatrix({1, 2, 3}), {0, 0, 0}, {2, 4, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix ab = c.a * c.b;
        EXPECT_EQ(ab.transformPoint(c.point), c.expected);
        // Checks the rule for each case without hand-worked numbers: a * b on a point is a first,
        // then b.
        EXPECT_EQ(ab.transformPoint(c.point), c.b.transformPoint(c.a.transformPoint(c.point)));
    }
}

TEST(MatrixProduct, ProductWithItselfIsTheSquare) {
    // For example, element (0, 1) is row 0 (1, 2, 0, 0) times column 1 (2, 1, 0, -1), which is 2 +
    // 2 = 4.
    const Matrix m = fromRows({1, 2, 0, 0, 0, 1, 3, 0, 4, 0, 1, 0, 1, -1, 2, 1});
    // Worked out by hand: element (i, j) is row i of m times column j of m.
    EXPECT_EQ(m * m, fromRows({1, 4, 6, 0, 12, 1, 6, 0, 8, 8, 1, 0, 10, 0, 1, 1}));
}

// A perspective-like matrix: column 3 is (0, 0, -1, 0), as a projection's is.
Matrix projective() {
    // Element 11 is -1, so w comes out as -z, the way a perspective projection divides by depth.
    return fromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, -1.5f, -1, 0, 0, -2, 0});
}

TEST(MatrixProduct, ProjectiveRightOperandKeepsAllFourColumns) {
    const Matrix world = rotZ90() * translationMatrix({0, 0, -5});
    // Column 3 of the product has to be computed like the other three columns. If it were taken as
    // (0, 0, 0, 1), direct.w would be 1, not 2.
    const Matrix clip = world * projective();
    const Vector p(1, 2, 3);
    const Wector direct = clip.transformHomogeneous(p);
    const Wector stepwise = projective().transformHomogeneous(world.transformPoint(p));
    EXPECT_FLOAT_EQ(direct.x, stepwise.x);
    EXPECT_FLOAT_EQ(direct.y, stepwise.y);
    EXPECT_FLOAT_EQ(direct.z, stepwise.z);
    EXPECT_FLOAT_EQ(direct.w, stepwise.w);
    EXPECT_FLOAT_EQ(direct.w, 2.0f);  // -(z - 5) with z = 3
}

TEST(MatrixTransform, PointIgnoresColumn3AndDirectionIgnoresTranslation) {
    const Matrix p = projective();
    Matrix affinePart = p;
    // Replaces column 3 with (0, 0, 0, 1), leaving the 3x3 block and row 3 as they were.
    affinePart.at(0, 3) = affinePart.at(1, 3) = affinePart.at(2, 3) = 0.0f;
    affinePart.at(3, 3) = 1.0f;
    const Vector v(1, -2, 4);
    EXPECT_EQ(p.transformPoint(v), affinePart.transformPoint(v));
    // x = 2 * 1, y = 3 * -2, z = -1.5 * 4 plus the -2 of row 3, which is -8.
    EXPECT_EQ(p.transformPoint(v), Vector(2, -6, -8));  // no division by w = -4

    Matrix m = rotZ90();
    m.setTranslation({10, 20, 30});
    // A direction gets the 3x3 block only: x turns to y and the (10, 20, 30) row is not added.
    EXPECT_EQ(m.transformDirection({1, 0, 0}), Vector(0, 1, 0));
    EXPECT_EQ(m.transformPoint({1, 0, 0}), Vector(10, 21, 30));
    const Wector h = m.transformHomogeneous({1, 0, 0});
    // Column 3 of this matrix is (0, 0, 0, 1), so the homogeneous result is the point with w = 1.
    EXPECT_EQ(h, Wector(10, 21, 30, 1));
}

TEST(MatrixScaleRows, ScaleActsBeforeTheMatrix) {
    Matrix t = translationMatrix({5, 6, 7});
    // scaleRows multiplies row 0 by 2, row 1 by 1 and row 2 by 1, and leaves row 3 as it is.
    t.scaleRows({2, 1, 1});
    Matrix expected = translationMatrix({5, 6, 7});
    expected[0] = 2.0f;
    EXPECT_EQ(t, expected);  // element 0 doubled, the translation row kept

    Matrix m = rotZ90();
    m.setTranslation({1, 2, 3});
    Matrix scaled = m;
    scaled.scaleRows({2, 3, 4});
    Matrix diag;
    diag.identity();
    diag[0] = 2;
    diag[5] = 3;
    diag[10] = 4;
    // Scaling the rows is diag(sx, sy, sz) placed before the matrix, so a point is scaled first
    // and then transformed.
    EXPECT_EQ(scaled, diag * m);
    // (1, 1, 1) scaled by (2, 3, 4) is (2, 3, 4), which m then rotates and translates.
    EXPECT_EQ(scaled.transformPoint({1, 1, 1}), m.transformPoint({2, 3, 4}));
}

// A transform whose 3x3 block is a rotation times a uniform scale.
Matrix rotationScaleTranslation(float angle, Vector axis, float scale, Vector t) {
    Quat q;
    // The axis is normalised here because fromAngleAxis uses the axis as it is given, and a longer
    // axis would scale the block.
    q.fromAngleAxis(angle, normalised(axis));
    Matrix m = q.toMatrix();
    // Uniform scale keeps every row of the block the same length, which is the case where the
    // rigid inverse is exact.
    m.scaleRows({scale, scale, scale});
    m.setTranslation(t);
    return m;
}

struct InverseCase {
    std::string name;
    Matrix m;
};

TEST(MatrixInverse, BothInversesAreExactForRotationWithUniformScale) {
    const std::vector<InverseCase> cases = {
        {"identity", identityMatrix()},
        {"translation", translationMatrix({3, -4, 5})},
        {"z 90, scale 2, translated", rotationScaleTranslation(1.5707964f, {0, 0, 1}, 2.0f, {3, -4, 5})},
        {"oblique axis, scale 0.5", rotationScaleTranslation(0.87f, {1, 2, 3}, 0.5f, {1, -2, 0.5f})},
        {"oblique axis, scale 3", rotationScaleTranslation(-2.2f, {-1, 0.5f, 2}, 3.0f, {-10, 7, 2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix affine = c.m.inverse();
        const Matrix rigid = c.m.rigidInverse();
        EXPECT_TRUE(nearlyEqual(c.m * affine, identityMatrix(), 1e-5f));
        EXPECT_TRUE(nearlyEqual(affine * c.m, identityMatrix(), 1e-5f));
        EXPECT_TRUE(nearlyEqual(c.m * rigid, identityMatrix(), 1e-5f));
        EXPECT_TRUE(nearlyEqual(rigid * c.m, identityMatrix(), 1e-5f));
        // Elements 3, 7 and 11 are column 3 above the corner. Both inverses have to keep that
        // column (0, 0, 0, 1), or they would not be affine.
        for (int i : {3, 7, 11}) {
            EXPECT_EQ(affine[i], 0.0f);
            EXPECT_EQ(rigid[i], 0.0f);
        }
        EXPECT_EQ(affine[15], 1.0f);
        EXPECT_EQ(rigid[15], 1.0f);
    }
}

TEST(MatrixInverse, PowerOfTwoScaleGivesExactElements) {
    // Rows (0,2,0), (-2,0,0), (0,0,2): the inverse block is the transpose over 4.
    Matrix m = fromRows({0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 3, -4, 5, 1});
    // The block inverse is the transpose over 4. The translation row is -t times that block: (-3,
    // 4, -5) gives x = 4 * 0.5 = 2, y = -3 * -0.5 = 1.5 and z = -5 * 0.5 = -2.5. Powers of two
    // keep every value exact, so EXPECT_EQ holds.
    const Matrix expected = fromRows({0, -0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.5f, 0, 2, 1.5f, -2.5f, 1});
    EXPECT_EQ(m.inverse(), expected);
    EXPECT_EQ(m.rigidInverse(), expected);
}

TEST(MatrixInverse, RigidInverseOfNonUniformScaleIsWhatTheFormulaGives) {
    // diag(2, 1, 1) x rotZ90, translated: rows (0,2,0), (-1,0,0), (0,0,1).
    Matrix m = fromRows({0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    // Transposed block, row 0 over 4 (its squared length), rows 1 and 2 over 1;
    // row 3 = -t x that block.
    const Matrix formula = fromRows({0, -0.25f, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, -4, 0.25f, -3, 1});
    EXPECT_EQ(m.rigidInverse(), formula);
    // With rows of different lengths the rigid formula is not an inverse, so rigidInverse only
    // applies to rotation with uniform scale.
    EXPECT_FALSE(nearlyEqual(m * m.rigidInverse(), identityMatrix(), 1e-3f));

    const Matrix exact = fromRows({0, -1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 1, 0, -1, 1, -3, 1});
    EXPECT_EQ(m.inverse(), exact);
    // All the values are powers of two or small integers, so the general inverse times m gives
    // exactly the identity.
    EXPECT_EQ(m * m.inverse(), identityMatrix());
}

TEST(MatrixInverse, AffineInverseHandlesShearAndSingularBlocksGoNonFinite) {
    Matrix shear = fromRows({1, 0.5f, 0, 0, 0.25f, 2, 0, 0, 0.1f, -0.3f, 1.5f, 0, 4, 5, 6, 1});
    EXPECT_TRUE(nearlyEqual(shear * shear.inverse(), identityMatrix(), 1e-5f));
    EXPECT_TRUE(nearlyEqual(shear.inverse() * shear, identityMatrix(), 1e-5f));

    Matrix flat = identityMatrix();
    // Row 2 times 0 makes the 3x3 block singular. inverse() reports no failure; the only sign is
    // non-finite elements.
    flat.scaleRows({1, 1, 0});
    EXPECT_FALSE(allFinite(flat.inverse()));
}

}  // namespace
}  // namespace player
