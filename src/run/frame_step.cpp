// The frame step shared by every driver: inputs into the show state, then one timeline part.
#include "run/frame_step.h"

#include "parts/chain_part.h"
#include "parts/closing_titles.h"
#include "parts/credits_part.h"
#include "parts/fog_part.h"
#include "parts/opening_part.h"
#include "parts/slide_part.h"
#include "parts/sprites_part.h"
#include "parts/trails_part.h"
#include "platform/music/music_position.h"
#include "show/show_state.h"

namespace player {

// Parts read these four fields, so this runs before runFrame each frame; the packed position is
// split by musicOrderOf and musicRowOf, so the not-playing value reaches the show as those
// functions decode it.
void beginFrame(ShowState& show, uint32_t now, uint32_t musicPosition, int32_t syncCount) {
    show.now = now;
    show.musicOrder = musicOrderOf(musicPosition);
    show.musicRow = musicRowOf(musicPosition);
    show.syncCount = syncCount;
}

// Exactly one part runs per frame, chosen by timelinePart from the order set in beginFrame; a part
// that ends the show does so by setting show.quitRequested.
DemoPartId runFrame(ShowState& show) {
    const DemoPartId part = timelinePart(show.musicOrder);
    switch (part) {
        case DemoPartId::Opening: openingPart(show); break;
        case DemoPartId::Fog: fogPart(show); break;
        case DemoPartId::Slide: slidePart(show); break;
        case DemoPartId::Chain: chainPart(show, true); break;
        case DemoPartId::Trails: trailsPart(show); break;
        case DemoPartId::Sprites: spritesPart(show); break;
        case DemoPartId::Credits: creditsPart(show); break;
        case DemoPartId::ClosingTitles: closingTitles(show); break;
    }
    return part;
}

}  // namespace player
