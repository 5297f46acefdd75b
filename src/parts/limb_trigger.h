// The limb trigger of the two dancing figures: the instrument sync restarts the forearm's
// animation on every note and the hand's on every second one. The opening part and the credits
// part share it, and share the sync count it last saw.
#pragma once

namespace player {

class Scene;
struct ShowState;

// The figures play at 1000/28 frames per second: the scene frame is fmod(t / 28, lastFrame).
constexpr double kFigureMsPerFrame = 28.0;

// When show.syncCount differs from show.parts.lastSyncCount: remembers it, and restarts the node at
// show.alkarIndex of `figure` at `frame` (its frameOffset), and for an odd count the node at
// show.kezfejIndex too. Any number of syncs between two frames count as one event, judged by
// the count reached. Both figures share the node layout of the opening figure, where the
// indices were found.
void limbTrigger(ShowState& show, Scene& figure, float frame);

}  // namespace player
