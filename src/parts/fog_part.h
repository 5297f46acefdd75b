// Fog part (orders 10..13): the fogged scene, frozen at frame 0 for orders 10 and 11 (ending in
// a fade to black), then animated from a standing start behind a white flash, and from the
// middle of order 13 ten of its objects shot away along z one after another.
#pragma once

#include <cstdint>

namespace player {

struct ShowState;

// Draws one frame of the part; the driver presents it.
void fogPart(ShowState& show);

constexpr int32_t kFogAnimationOrder = 12;     // orders before it show the frozen frame
constexpr int32_t kFogFreezeFadeOrder = 11;
constexpr int32_t kFogFreezeFadeAfterRow = 48;
constexpr int32_t kFogFreezeFadeMs = 1000;
constexpr int32_t kFogFlashMs = 100;
constexpr int32_t kFogShotOrder = 13;
constexpr int32_t kFogShotAfterRow = 16;       // the shots start with row 17
constexpr int kFogShotNodes = 10;              // nodes 9 down to 0, one every 140 ms

// The scene frame `elapsedMs` after the animation started: (t/15) * sin(min(t/10000, 1) * pi/2),
// at rest first and at 1000/15 frames per second from ten seconds on. Not wrapped: the tracks
// decide what frames past their last key give. Negative times count as 0.
float fogAnimationFrame(int32_t elapsedMs);

// The z that the shots give node 9 - i's first position key `shotMs` after the first shot:
// u^2 with u = shotMs/20 - 7i, or nothing yet (a negative value) while u <= 0.
float fogShotDepth(int32_t shotMs, int i);

}  // namespace player
