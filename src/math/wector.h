// Wector: four floats, a matrix row or a homogeneous point.
#pragma once

namespace player {

struct Wector {
    float x, y, z, w;

    Wector() = default;
    constexpr Wector(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Wector&) const = default;
};
static_assert(sizeof(Wector) == 16);

}  // namespace player
