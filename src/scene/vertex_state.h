// Per-vertex drawing state of a mesh node: when the vertex was last lit, and its colour.
#pragma once

#include <cstdint>

#include "math/fcol.h"

namespace player {

struct VertexState {
    int32_t frameStamp = 0;  // frame in which the vertex last belonged to a visible face; frames start at 1
    Fcol color{0.0f, 0.0f, 0.0f};  // lit colour
};

}  // namespace player
