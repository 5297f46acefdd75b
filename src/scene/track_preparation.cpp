// Track preparation for animation, without any drawing state.
#include "scene/track_preparation.h"

#include "scene/scene.h"

namespace player {

namespace {

// prepare() sets lastKey to keyCount - 1, which starts at -1: a prepared track is recognised.
template <class Track>
void prepareOnce(Track& track) {
    if (track.keyCount >= 1 && track.lastKey != track.keyCount - 1) track.prepare();
}

}  // namespace

void prepareTracks(SceneObject& node) {
    prepareOnce(node.scaleTrack);
    prepareOnce(node.positionTrack);
    prepareOnce(node.rotationTrack);
    prepareOnce(node.colorTrack);
    prepareOnce(node.rollTrack);
    prepareOnce(node.fovTrack);
    prepareOnce(node.falloffTrack);
    prepareOnce(node.hotspotTrack);
    prepareOnce(node.hideTrack);
}

void prepareTracks(Scene& scene) {
    for (SceneObject* node : scene.nodes) {
        node->matrix.identity();
        prepareTracks(*node);
    }
}

}  // namespace player
