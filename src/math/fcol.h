// Fcol: an RGB colour of three floats, nominally 0..1 (sums may exceed 1 until clamped).
#pragma once

#include <cmath>

namespace player {

struct Fcol {
    float r, g, b;

    Fcol() = default;
    constexpr Fcol(float r_, float g_, float b_) : r(r_), g(g_), b(b_) {}

    constexpr void set(float r_, float g_, float b_) { r = r_; g = g_; b = b_; }

    constexpr Fcol operator+(Fcol o) const { return {r + o.r, g + o.g, b + o.b}; }
    constexpr Fcol operator-(Fcol o) const { return {r - o.r, g - o.g, b - o.b}; }
    constexpr Fcol operator*(float s) const { return {r * s, g * s, b * s}; }
    // Component-wise product (modulation).
    constexpr Fcol modulate(Fcol o) const { return {r * o.r, g * o.g, b * o.b}; }
    constexpr Fcol& operator+=(Fcol o) { r += o.r; g += o.g; b += o.b; return *this; }
    constexpr Fcol& modulateBy(Fcol o) { r *= o.r; g *= o.g; b *= o.b; return *this; }
    constexpr Fcol& operator*=(float s) { r *= s; g *= s; b *= s; return *this; }
    constexpr bool operator==(const Fcol&) const = default;

    // Upper bound only: negative components stay as they are.
    constexpr Fcol& clamp() {
        if (r > 1.0f) r = 1.0f;
        if (g > 1.0f) g = 1.0f;
        if (b > 1.0f) b = 1.0f;
        return *this;
    }
};
static_assert(sizeof(Fcol) == 12);

inline bool nearlyEqual(Fcol a, Fcol b, float eps) {
    return std::fabs(a.r - b.r) <= eps && std::fabs(a.g - b.g) <= eps && std::fabs(a.b - b.b) <= eps;
}

}  // namespace player
