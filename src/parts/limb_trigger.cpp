// The limb trigger shared by the opening and credits parts.
#include "parts/limb_trigger.h"

#include "scene/scene.h"
#include "show/show_state.h"

namespace player {

void limbTrigger(ShowState& show, Scene& figure, float frame) {
    if (show.syncCount == show.parts.lastSyncCount) return;
    show.parts.lastSyncCount = show.syncCount;
    figure.nodes[static_cast<size_t>(show.alkarIndex)]->frameOffset = frame;
    if (show.syncCount % 2 != 0) figure.nodes[static_cast<size_t>(show.kezfejIndex)]->frameOffset = frame;
}

}  // namespace player
