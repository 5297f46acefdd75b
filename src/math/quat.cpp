// Quaternion operations.
#include "math/quat.h"

#include <cmath>

namespace player {

// The half angle goes into both terms, and the axis is not normalised, so its length scales the
// vector part: angle pi about (0, 0, 1) gives w = cos(pi/2), about 0, and z = 1.
void Quat::fromAngleAxis(float angle, Vector axis) {
    const float h = angle * 0.5f;
    const float s = static_cast<float>(std::sin(static_cast<double>(h)));
    w = static_cast<float>(std::cos(static_cast<double>(h)));
    x = s * axis.x;
    y = s * axis.y;
    z = s * axis.z;
}

float Quat::length() const { return std::sqrt(x * x + y * y + z * z + w * w); }

void Quat::normalize() {
    // Root and reciprocal in double; only the factor is rounded to float.
    const double len = std::sqrt(static_cast<double>(squaredLength()));
    if (len == 0.0) {  // a zero axis: no rotation is the only sensible reading
        *this = Quat(0, 0, 0, 1);
        return;
    }
    // The reciprocal is taken in double and rounded to float once, then applied to all four parts.
    const float k = static_cast<float>(1.0 / len);
    x *= k;
    y *= k;
    z *= k;
    w *= k;
}

Quat Quat::multiply(Quat b) const {
    const Quat& a = *this;
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Follows the row-vector layout of Matrix, so each row is the image of an axis, and the
// translation row is zero. The result is a pure rotation only for a unit quaternion; the identity
// (0, 0, 0, 1) gives the identity matrix.
Matrix Quat::toMatrix() const {
    Matrix m;
    m.row[0] = Wector(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0);
    m.row[1] = Wector(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0);
    m.row[2] = Wector(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0);
    m.row[3] = Wector(0, 0, 0, 1);
    return m;
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    const float cosTheta = a.dot(b);
    // Near |cos| = 1, sinTheta is close to zero. These cases, parallel or opposite, fall through
    // to the straight blend below. For a == b, cos = 1, so the result is a.
    if (std::fabs(static_cast<double>(cosTheta)) < 0.9999) {
        // The trigonometry runs in double; theta and the two weights are rounded to float.
        const float theta = static_cast<float>(std::acos(static_cast<double>(cosTheta)));
        const double th = theta;
        const double sinTheta = std::sin(th);
        const float wa = static_cast<float>(std::sin((1.0 - t) * th) / sinTheta);
        const float wb = static_cast<float>(std::sin(t * th) / sinTheta);
        return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    }
    // Neither branch renormalises its result.
    return a + (b - a) * t;
}

// Three slerps, then two, then one. At t = 0 each slerp returns its first argument (wa = 1, wb =
// 0), giving q0; at t = 1 it gives q1.
Quat Quat::bezierSlerp(Quat q0, Quat c0, Quat c1, Quat q1, float t) {
    const Quat p = slerp(q0, c0, t);
    const Quat q = slerp(c0, c1, t);
    const Quat r = slerp(c1, q1, t);
    const Quat p2 = slerp(p, q, t);
    const Quat q2 = slerp(q, r, t);
    return slerp(p2, q2, t);
}

// Compares component by component, so q and -q, the same rotation, are unequal.
bool nearlyEqual(Quat a, Quat b, float eps) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps &&
           std::fabs(a.w - b.w) <= eps;
}

}  // namespace player
