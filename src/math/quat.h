// Quat: rotation quaternion (x, y, z vector part, w scalar part, stored last).
#pragma once

#include "math/matrix.h"
#include "math/vector.h"

namespace player {

struct Quat {
    float x, y, z, w;

    Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // angle in radians; the axis is taken as given (not normalised).
    void fromAngleAxis(float angle, Vector axis);
    // Rescales to unit length. A zero quaternion becomes the identity rather than NaN.
    void normalize();
    // Hamilton product this * other: toMatrix(a * b) == toMatrix(b) x toMatrix(a).
    Quat multiply(Quat b) const;
    constexpr float dot(Quat b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    Matrix toMatrix() const;

    float length() const;
    constexpr float squaredLength() const { return x * x + y * y + z * z + w * w; }
    constexpr Quat operator+(Quat b) const { return {x + b.x, y + b.y, z + b.z, w + b.w}; }
    constexpr Quat operator-(Quat b) const { return {x - b.x, y - b.y, z - b.z, w - b.w}; }
    constexpr Quat operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr bool operator==(const Quat&) const = default;

    // Spherical interpolation without short-arc correction; t is not clamped.
    static Quat slerp(Quat a, Quat b, float t);
    // Cubic Bezier on the sphere by de Casteljau with slerp.
    static Quat bezierSlerp(Quat q0, Quat c0, Quat c1, Quat q1, float t);
};
static_assert(sizeof(Quat) == 16);

bool nearlyEqual(Quat a, Quat b, float eps);

}  // namespace player
