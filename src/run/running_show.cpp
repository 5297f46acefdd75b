// The frame step shared by every driver: inputs into the show state, then one timeline part.
#include "run/running_show.h"

#include "parts/chain_part.h"
#include "parts/closing_titles.h"
#include "parts/credits_part.h"
#include "parts/fog_part.h"
#include "parts/opening_part.h"
#include "parts/slide_part.h"
#include "parts/sprites_part.h"
#include "parts/trails_part.h"
#include "show/show_state.h"

namespace player {

RunningShow::RunningShow(std::unique_ptr<ShowState> show) : show_(std::move(show)) {}
RunningShow::~RunningShow() = default;
RunningShow::RunningShow(RunningShow&&) noexcept = default;
RunningShow& RunningShow::operator=(RunningShow&&) noexcept = default;

// Read straight from the show state, so restoring a snapshot taken before the end makes the show
// running again.
bool RunningShow::ended() const { return show_->quitRequested; }

// Once quitRequested is set, the inputs are not copied and nothing is drawn; the reply repeats the
// last part that drew.
ShowFrame RunningShow::advance(const FrameTime& time) {
    ShowState& show = *show_;
    if (show.quitRequested) return {part_, false, true};
    show.now = time.now;
    show.musicOrder = musicOrderOf(time.musicPosition);
    show.musicRow = musicRowOf(time.musicPosition);
    show.syncCount = time.syncCount;

    // Kept in part_ so calls after the end still name the part that drew the final frame; before
    // any frame it reports ClosingTitles.
    part_ = timelinePart(show.musicOrder);
    switch (part_) {
        case DemoPartId::Opening: openingPart(show); break;
        case DemoPartId::Fog: fogPart(show); break;
        case DemoPartId::Slide: slidePart(show); break;
        case DemoPartId::Chain: chainPart(show, true); break;
        case DemoPartId::Trails: trailsPart(show); break;
        case DemoPartId::Sprites: spritesPart(show); break;
        case DemoPartId::Credits: creditsPart(show); break;
        case DemoPartId::ClosingTitles: closingTitles(show); break;
    }
    // On the frame that sets quitRequested both present and ended are true: that last frame is
    // still presented once.
    return {part_, true, show.quitRequested};
}

}  // namespace player
