// Trails part (orders 22..25): the trails scene with the fading trails of its objects, the star
// field and the sparks of the "Sun" mesh, opening with a zoom and a white flash.
#pragma once

#include <cstdint>

namespace player {

struct ShowState;

// Draws one frame of the part; the driver presents it.
void trailsPart(ShowState& show);

// One step of the trails scene at `time` (scene frames before wrapping): the scene is placed,
// the active camera gets `fieldOfView` (degrees), and every object node's trail takes its new
// head. With drawing off nothing is drawn and no GL state changes (the start-up pre-roll);
// with drawing on the scene, the trails and the star field are drawn into the frame.
void trailsFrame(ShowState& show, float time, bool drawing, float fieldOfView);

// The scene time (see trailsFrame) `elapsedMs` into the part: frame 200, where the pre-roll
// stopped, then one frame every 65 ms. The sprites part goes on with it past the part's end.
float trailsSceneTime(int32_t elapsedMs);

// The camera's field of view, in degrees, `elapsedMs` into the part: 170 zooming to 90 over
// the first second.
float trailsFieldOfView(int32_t elapsedMs);

// The start-up pre-roll: 100 undrawn steps two frames apart (t = 0, 2, .., 198), so that the
// trails are complete when the part starts at frame 200.
void preRollTrails(ShowState& show);

}  // namespace player
