// Chain part (orders 18..21): every vertex of the chain scene's meshes carries a spark emitter,
// and blue lines join each vertex to the same vertex of the previous mesh. Each mesh takes its
// rotation from a delay line, so a turn of the first passes to the next one drawn frame later.
// Over the background picture, in fog, sliding in from the right during the first second.
//
// With drawing off (the slide part's pre-roll in the second half of order 17) it draws nothing
// and leaves the viewport alone, but advances the sparks, the delay lines and the rotations, and
// loads the scene's camera matrices.
#pragma once

#include <cstdint>

namespace player {

struct ShowState;

// Draws one frame of the part (the driver presents it); see above for drawing off.
void chainPart(ShowState& show, bool drawing);

constexpr int32_t kChainSlideInMs = 1000;
constexpr int32_t kChainFadeInMs = 1000;

// The viewport's left edge `elapsedMs` into the part for a picture `width` pixels wide:
// width * (1 - sin(t/1000 * pi/2)) truncated towards zero during the first second, then 0.
int32_t chainViewportX(int32_t elapsedMs, int32_t width);

}  // namespace player
