// One frame of the show, independent of where time and music come from: a driver (the real-time
// player, the capture mode, a test) sets the frame's tick, music position and sync count, then
// runs the part the timeline selects. The part draws and presents one complete frame.
#pragma once

#include <cstdint>

#include "show/timeline.h"

namespace player {

struct ShowState;

// Copies one frame's inputs into the show state: `now` in milliseconds, the music position as
// order | row << 16 (all ones while nothing plays: order 65535, row -1) and the sync count.
void beginFrame(ShowState& show, uint32_t now, uint32_t musicPosition, int32_t syncCount);

// Runs the one part whose timeline range holds show.musicOrder and returns which it was.
// Afterwards show.quitRequested says whether the show has ended.
DemoPartId runFrame(ShowState& show);

}  // namespace player
