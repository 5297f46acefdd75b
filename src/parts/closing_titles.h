// The closing titles (orders 38 and above): the last pictures, the flashes on the music, the
// fade to white and then black, and the end of the show at order 42 row 49.
#pragma once

#include <cstdint>

namespace player {

constexpr int32_t kTitlesOrder = 39;      // the first caption joins the background
constexpr int32_t kSecondTitleOrder = 40;  // the second caption, with a white flash
constexpr int32_t kBeatFlashOrder = 41;    // flashes every eight rows from row 48
constexpr int32_t kLastOrder = 42;         // white fading to black, then the end
constexpr int32_t kLastRow = 48;           // the show ends on the first row after it
constexpr int32_t kTitleFlashMs = 200;

struct ShowState;

// Draws one frame of the titles (the driver presents it). Sets show.quitRequested on the frame
// that ends the show; that frame is still presented, and the driver then gives the display its
// mode back.
void closingTitles(ShowState& show);

}  // namespace player
