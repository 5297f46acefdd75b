// Frame timing of a capture: the virtual clock's (run/virtual_clock.h), and what a captured
// frame records of it.
#pragma once

#include <cstdint>

#include "run/virtual_clock.h"

namespace player {

// One drawn frame of a capture and the music state it shows.
struct CaptureFrame {
    int64_t index = 0;   // 0 = the first frame
    uint32_t ms = 0;     // frameMs(index)
    int order = 0;       // music position at the frame's first sample
    int row = 0;
    int syncCount = 0;   // sync-instrument notes at or before that sample
};

}  // namespace player
