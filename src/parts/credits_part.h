// Credits part (orders 34..37): the second dancing figure over grey, its forearm and hand
// restarted by the instrument sync as in the opening part (no leg trigger), and two credits one
// after the other, each a portrait on the left and a caption strip that slides in from the
// right, holds and fades. Ends with a fade over the last rows of order 37.
#pragma once

#include <cstdint>

#include "show/fade.h"

namespace player {

struct ShowState;

// Draws one frame of the part; the driver presents it.
void creditsPart(ShowState& show);

constexpr int32_t kCreditMs = 7000;         // each credit's span; the second starts at 7 s
constexpr int32_t kCreditSlideInMs = 1000;  // slide and fade in
constexpr int32_t kCreditFadeOutMs = 1000;  // the last second of each credit
constexpr int kCredits = 2;
constexpr float kCaptionY = 0.1f;
constexpr float kCaptionWidth = 0.4f;
constexpr float kCaptionHeight = 0.1f;
constexpr int32_t kCreditsFadeOrder = 37;
constexpr int32_t kCreditsFadeAfterRow = 48;

// One credit `msIntoCredit` after it started (0 <= ms < 7000): the opacity of its portrait and
// caption, and the caption's left edge.
struct CreditLook {
    float opacity;
    float captionX;
};
CreditLook creditLook(int32_t msIntoCredit);

// What the closing fade multiplies the frame by at a row of order 37 past row 48.
constexpr float creditsFadeOpacity(int32_t musicRow) {
    return fadeOutOpacity(musicRow - kCreditsFadeAfterRow, 16.0f);
}

}  // namespace player
