// The millisecond tick source the show's time comes from.
#pragma once

#include <cstdint>

namespace player {

// Milliseconds since the program's clock started; wraps after about 49 days.
uint32_t platformTicks();

}  // namespace player
