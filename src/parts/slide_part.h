// Slide part (orders 14..17): the sliding scene played fast; from 14 s on the whole picture
// slides out to the left and back every four seconds. In the second half of order 17 it
// pre-rolls the chain part and fades to black.
#pragma once

#include <cstdint>

namespace player {

struct ShowState;

// Draws one frame of the part; the driver presents it.
void slidePart(ShowState& show);

constexpr int32_t kSlideStartMs = 14000;
constexpr int32_t kSlideFadeInMs = 500;
constexpr int32_t kSlideFadeOutMs = 500;
constexpr int32_t kSlideLastOrder = 17;
constexpr int32_t kChainPreRollAfterRow = 32;  // the chain part's pre-roll starts with row 33
constexpr int32_t kSlideFadeOutAfterRow = 48;

// The viewport's left edge `elapsedMs` into the part for a picture `width` pixels wide: 0 until
// 14 s, then -sin((t - 14000)/1000 * pi/2) * width truncated towards zero while the sine is
// positive, else 0: out to the left within a second, back within the next, two seconds at rest.
int32_t slideViewportX(int32_t elapsedMs, int32_t width);

}  // namespace player
