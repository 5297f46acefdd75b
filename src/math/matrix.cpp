// Matrix operations: product and the two inverses.
#include "math/matrix.h"

#include <cmath>

namespace player {

Matrix& Matrix::identity() {
    row[0] = Wector(1, 0, 0, 0);
    row[1] = Wector(0, 1, 0, 0);
    row[2] = Wector(0, 0, 1, 0);
    row[3] = Wector(0, 0, 0, 1);
    return *this;
}

Matrix& Matrix::translation(Vector t) {
    identity();
    setTranslation(t);
    return *this;
}

// Row 0 of the 3x3 is scaled by s.x, row 1 by s.y and row 2 by s.z; row 3 and column 3 are left as
// they are.
void Matrix::scaleRows(Vector s) {
    for (int c = 0; c < 3; ++c) {
        at(0, c) *= s.x;
        at(1, c) *= s.y;
        at(2, c) *= s.z;
    }
}

Matrix Matrix::operator*(const Matrix& b) const {
    Matrix c;
    // Entry (i, j) is row i of this matrix dotted with column j of b, over all four terms.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            c.at(i, j) = at(i, 0) * b.at(0, j) + at(i, 1) * b.at(1, j) + at(i, 2) * b.at(2, j) +
                         at(i, 3) * b.at(3, j);
    return c;
}

Matrix Matrix::rigidInverse() const {
    Matrix l;
    l.identity();
    // Row i of l is column i of this matrix divided by the squared length d of row i. For a
    // rotation scaled by 2, d is 4 for every row, so l is the transpose over 4, the exact inverse.
    for (int i = 0; i < 3; ++i) {
        const float d = at(i, 0) * at(i, 0) + at(i, 1) * at(i, 1) + at(i, 2) * at(i, 2);
        const float r = 1.0f / d;
        for (int j = 0; j < 3; ++j) l.at(i, j) = at(j, i) * r;
    }
    const Vector t(at(3, 0), at(3, 1), at(3, 2));
    Matrix m;
    // The product m * l puts -t times l into row 3, the inverse's translation.
    m.translation(-t);
    return m * l;
}

Matrix Matrix::inverse() const {
    const float a00 = at(0, 0), a01 = at(0, 1), a02 = at(0, 2);
    const float a10 = at(1, 0), a11 = at(1, 1), a12 = at(1, 2);
    const float a20 = at(2, 0), a21 = at(2, 1), a22 = at(2, 2);
    // Expands along row 0; the bracketed terms are the cofactors that become column 0 of m.
    const float det = a00 * (a11 * a22 - a12 * a21) + a01 * (a12 * a20 - a10 * a22) +
                      a02 * (a10 * a21 - a11 * a20);
    // A determinant of 0 makes r infinite, which fills m with infinities or NaNs.
    const float r = 1.0f / det;
    Matrix m;
    m.at(0, 0) = (a11 * a22 - a12 * a21) * r;
    m.at(0, 1) = (a02 * a21 - a01 * a22) * r;
    m.at(0, 2) = (a01 * a12 - a02 * a11) * r;
    m.at(1, 0) = (a12 * a20 - a10 * a22) * r;
    m.at(1, 1) = (a00 * a22 - a02 * a20) * r;
    m.at(1, 2) = (a02 * a10 - a00 * a12) * r;
    m.at(2, 0) = (a10 * a21 - a11 * a20) * r;
    m.at(2, 1) = (a01 * a20 - a00 * a21) * r;
    m.at(2, 2) = (a00 * a11 - a01 * a10) * r;
    // This matrix's fourth column is not read; the result's is set to 0, 0, 0, 1.
    m.at(0, 3) = m.at(1, 3) = m.at(2, 3) = 0.0f;
    const Vector t(at(3, 0), at(3, 1), at(3, 2));
    const Vector it = m.transformDirection(t);
    m.row[3] = Wector(-it.x, -it.y, -it.z, 1.0f);
    return m;
}

bool Matrix::operator==(const Matrix& o) const {
    // Exact float comparison; nearlyEqual below allows a tolerance per entry.
    for (int i = 0; i < 16; ++i)
        if ((*this)[i] != o[i]) return false;
    return true;
}

Matrix identityMatrix() {
    Matrix m;
    return m.identity();
}

Matrix translationMatrix(Vector t) {
    Matrix m;
    return m.translation(t);
}

bool nearlyEqual(const Matrix& a, const Matrix& b, float eps) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > eps) return false;
    return true;
}

}  // namespace player
