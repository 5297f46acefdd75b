// The closing titles (orders 38 and above): the last pictures, the flashes on the music, the
// fade to white and then black, and the end of the show at order 42 row 49.
#pragma once

#include <cstdint>

#include "show/timeline.h"

namespace player {

constexpr int32_t kTitlesOrder = 39;      // the first caption joins the background
constexpr int32_t kSecondTitleOrder = 40;  // the second caption, with a white flash
constexpr int32_t kBeatFlashOrder = 41;    // flashes every eight rows from kBeatFlashRow
constexpr int32_t kBeatFlashRow = 48;
constexpr int32_t kTitleFlashMs = 200;
// The last order and row, where the titles end the show, are the timeline's (show/timeline.h).

struct ShowState;

// Draws one frame of the titles (the driver presents it). Sets show.quitRequested on the frame
// that ends the show; that frame is still presented, and the driver then gives the display its
// mode back.
void closingTitles(ShowState& show);

}  // namespace player
