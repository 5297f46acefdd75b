// Reads of the 3DS format's compound values, converted to the program's Y-up frame.
#pragma once

#include "math/fcol.h"
#include "math/vector.h"
#include "scene/byte_cursor.h"

namespace player {

// The file's Z-up point (x, y, z) in the program's Y-up frame: (x, z, y). Every point,
// direction and matrix row the reader stores goes through here.
inline Vector filePoint(float x, float y, float z) { return Vector(x, z, y); }

inline bool readPoint(ByteCursor& c, Vector& out) {
    float x, y, z;
    if (!c.readF32(x) || !c.readF32(y) || !c.readF32(z)) return false;
    out = filePoint(x, y, z);
    return true;
}

// A point as the first 12 bytes of a checked record.
template <size_t kBytes>
inline Vector recordPoint(const Record<kBytes>& r) {
    return filePoint(r.template f32<0>(), r.template f32<4>(), r.template f32<8>());
}

// Colours are not swapped.
inline bool readColor(ByteCursor& c, Fcol& out) {
    float r, g, b;
    if (!c.readF32(r) || !c.readF32(g) || !c.readF32(b)) return false;
    out = Fcol(r, g, b);
    return true;
}

}  // namespace player
