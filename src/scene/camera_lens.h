// Camera lens (millimetres) to field of view (degrees).
#pragma once

namespace player {

// The table's field of view for the stock lenses (15, 20, 24, 28, 35, 50, 85, 135, 200 mm,
// compared exactly), 15 / lens x 160 for any other.
float lensToFieldOfView(float lens);

}  // namespace player
