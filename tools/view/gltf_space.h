// From the program's frame to glTF's: the up axis turned, z negated (the program's frame is
// left-handed, glTF's right-handed), and the file's units scaled. Rotations become unit
// quaternions of glTF's column-vector convention.
#pragma once

#include <array>

#include "math/matrix.h"
#include "math/vector.h"
#include "view/view_settings.h"

namespace player {

struct GltfSpace {
    Matrix turn;         // upAxisTurn(up)
    float scale = 1.0f;  // applied to world positions only

    // A direction or a point in a node's own frame: z negated.
    static Vector local(Vector v) { return Vector(v.x, v.y, -v.z); }
    // A point of the program's world in glTF's world.
    Vector world(Vector p) const { return local(turn.transformPoint(p)) * scale; }
    Vector worldDirection(Vector d) const { return local(turn.transformDirection(d)); }
    // The rotation part `r` (row vectors, orthonormal) of a node's local matrix as a glTF
    // quaternion (x, y, z, w); `top` turns it to the up axis too (a node without parent).
    std::array<float, 4> rotation(const Matrix& r, bool top) const;
};

// The unit quaternion (x, y, z, w) of a rotation given by its three column vectors' images of
// the x, y and z axes (a right-handed orthonormal basis).
std::array<float, 4> quaternionOfBasis(Vector x, Vector y, Vector z);

}  // namespace player
