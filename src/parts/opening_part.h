// Opening part (orders 0..9): the dancing figure over a grey background with two breathing
// bands. Its limbs restart on music events: forearm and hand on the instrument sync (see
// limb_trigger.h), the leg on every eighth row from order 2. Fades in over five seconds and
// out to black in the second half of order 9.
#pragma once

#include <cstdint>

namespace player {

struct ShowState;

// Draws one frame of the part; the driver presents it.
void openingPart(ShowState& show);

constexpr int32_t kOpeningFadeInMs = 5000;
constexpr int32_t kOpeningFadeOutMs = 1500;
constexpr int32_t kOpeningFadeOutOrder = 9;
constexpr int32_t kOpeningFadeOutAfterRow = 32;  // the fade starts with row 33
constexpr int32_t kLegTriggerFirstOrder = 2;

// The leg restarts whenever this changes: the row's eighth (the row divided by 8, rounded down).
constexpr int32_t legBeat(int32_t musicRow) { return musicRow >> 3; }

// Where the two grey bands lie `elapsedMs` into the part, as screen fractions.
struct OpeningBands {
    float wideY, wideHeight;  // bottom moves between 0.2 and 0.3, height between 0.1 and 0.2
    float thinY;              // between 0.4 and 0.5; the thin band is 0.005 high
};
OpeningBands openingBands(int32_t elapsedMs);

}  // namespace player
