// The show parts of the timeline. Each draws one complete frame from the show state (time,
// music position, sync count, assets) and presents it through ShowState::present.
#pragma once

namespace player {

struct ShowState;

void openingPart(ShowState& show);                // orders 0..9
void fogPart(ShowState& show);                    // orders 10..13
void slidePart(ShowState& show);                  // orders 14..17
void chainPart(ShowState& show, bool drawing);    // orders 18..21 (drawing on); pre-rolled by slidePart
void trailsPart(ShowState& show);                 // orders 22..25
void spritesPart(ShowState& show);                // orders 26..33
void creditsPart(ShowState& show);                // orders 34..37
void closingTitles(ShowState& show);              // orders 38 and above

}  // namespace player
