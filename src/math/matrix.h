// Matrix: 4x4 floats, row vectors. A point p maps to (p, 1) x M; rows 0-2 are the images of
// the axes, row 3 (elements 12-14) the translation; A x B applies A first. The 16 floats in
// index order are exactly what glLoadMatrixf expects for the same transform.
#pragma once

#include "math/vector.h"
#include "math/wector.h"

namespace player {

struct Matrix {
    Wector row[4];

    Matrix() = default;  // unset: initialise with identity() or translation()

    float* data() { return &row[0].x; }
    const float* data() const { return &row[0].x; }
    float& operator[](int i) { return data()[i]; }
    float operator[](int i) const { return data()[i]; }
    float& at(int r, int c) { return data()[4 * r + c]; }
    float at(int r, int c) const { return data()[4 * r + c]; }

    Matrix& identity();
    Matrix& translation(Vector t);
    void setTranslation(Vector t) { row[3] = Wector(t.x, t.y, t.z, 1.0f); }
    // diag(s) x M: the scale acts before M; row 3 and column 3 unchanged.
    void scaleRows(Vector s);

    Matrix operator*(const Matrix& b) const;

    Vector transformPoint(Vector p) const {
        return {p.x * at(0, 0) + p.y * at(1, 0) + p.z * at(2, 0) + at(3, 0),
                p.x * at(0, 1) + p.y * at(1, 1) + p.z * at(2, 1) + at(3, 1),
                p.x * at(0, 2) + p.y * at(1, 2) + p.z * at(2, 2) + at(3, 2)};
    }
    Vector transformDirection(Vector d) const {
        return {d.x * at(0, 0) + d.y * at(1, 0) + d.z * at(2, 0),
                d.x * at(0, 1) + d.y * at(1, 1) + d.z * at(2, 1),
                d.x * at(0, 2) + d.y * at(1, 2) + d.z * at(2, 2)};
    }
    Wector transformHomogeneous(Vector p) const {
        return {p.x * at(0, 0) + p.y * at(1, 0) + p.z * at(2, 0) + at(3, 0),
                p.x * at(0, 1) + p.y * at(1, 1) + p.z * at(2, 1) + at(3, 1),
                p.x * at(0, 2) + p.y * at(1, 2) + p.z * at(2, 2) + at(3, 2),
                p.x * at(0, 3) + p.y * at(1, 3) + p.z * at(2, 3) + at(3, 3)};
    }

    // Transposed 3x3 block with row i divided by the squared length of row i, then the
    // translation undone: exact for rotation with uniform scale.
    Matrix rigidInverse() const;
    // Adjugate / determinant of the 3x3 block, translation -t x A^-1.
    Matrix inverse() const;

    bool operator==(const Matrix& o) const;
};
static_assert(sizeof(Matrix) == 64, "a Matrix goes to glLoadMatrixf as it is");

Matrix identityMatrix();
Matrix translationMatrix(Vector t);
bool nearlyEqual(const Matrix& a, const Matrix& b, float eps);

}  // namespace player
