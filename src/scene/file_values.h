// Reads of the 3DS format's compound values, converted to the program's Y-up frame.
#pragma once

#include "math/fcol.h"
#include "math/vector.h"
#include "scene/byte_cursor.h"

namespace player {

// A file point (x, y, z) is stored as (x, z, y).
inline bool readPoint(ByteCursor& c, Vector& out) {
    float x, y, z;
    if (!c.readF32(x) || !c.readF32(y) || !c.readF32(z)) return false;
    out = Vector(x, z, y);
    return true;
}

// Colours are not swapped.
inline bool readColor(ByteCursor& c, Fcol& out) {
    float r, g, b;
    if (!c.readF32(r) || !c.readF32(g) || !c.readF32(b)) return false;
    out = Fcol(r, g, b);
    return true;
}

}  // namespace player
