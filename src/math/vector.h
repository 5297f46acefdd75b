// Vector: three packed floats for points, directions and normals (arrays go to GL as they are).
#pragma once

#include <cmath>

namespace player {

struct Vector {
    float x, y, z;

    Vector() = default;  // components unset: always written before use
    constexpr Vector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr void set(float x_, float y_, float z_) { x = x_; y = y_; z = z_; }

    constexpr Vector operator+(Vector b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr Vector operator-(Vector b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr Vector operator-() const { return {-x, -y, -z}; }
    constexpr Vector operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector& operator+=(Vector b) { x += b.x; y += b.y; z += b.z; return *this; }
    constexpr Vector& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // One reciprocal, three multiplications.
    constexpr Vector& operator/=(float s) { const float r = 1.0f / s; x *= r; y *= r; z *= r; return *this; }
    constexpr bool operator==(const Vector&) const = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float squaredLength() const { return x * x + y * y + z * z; }
    // In place; a zero vector becomes non-finite (callers never rely on it).
    Vector& normalise() { const float r = 1.0f / length(); x *= r; y *= r; z *= r; return *this; }
};
static_assert(sizeof(Vector) == 12, "Vector arrays are handed to GL as packed triples");

constexpr float dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vector cross(Vector a, Vector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vector normalised(Vector v) { return v.normalise(); }

inline bool nearlyEqual(Vector a, Vector b, float eps) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

}  // namespace player
