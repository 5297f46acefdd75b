// Opening part: the dancing figure, its bands and its fades.
#include "parts/opening_part.h"

#include <GL/gl.h>

#include <cmath>

#include "parts/limb_trigger.h"
#include "render/scene_renderer.h"
#include "show/fade.h"
#include "show/show_state.h"

namespace player {

namespace {
constexpr float kThinBandHeight = 0.005f;
constexpr double kBandMsPerRadian = 500.0;
}  // namespace

// Both c and s stay in [0, 0.1] and share the angle t/500. At t = 0, c = 0.1 and s = 0.05, which
// gives wideY 0.3, wideHeight 0.15 and thinY 0.5.
OpeningBands openingBands(int32_t elapsedMs) {
    const double a = static_cast<double>(elapsedMs) / kBandMsPerRadian;
    const float c = static_cast<float>(0.05 * (std::cos(a) + 1.0));
    const float s = static_cast<float>(0.05 * (std::sin(a) + 1.0));
    return {0.2f + c, 0.1f + s, 0.4f + c};
}

void openingPart(ShowState& show) {
    Scene& figure = *show.testScene;
    const int32_t t = show.parts.opening.clock.elapsed(show.now);

    glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The bands go first and write no depth, so the figure covers them.
    const OpeningBands bands = openingBands(t);
    show.bandOverlay.place(0.0f, bands.wideY, 1.0f, bands.wideHeight);
    show.bandOverlay.draw();
    show.bandOverlay.place(0.0f, bands.thinY, 1.0f, kThinBandHeight);
    show.bandOverlay.draw();

    // Worked out before either trigger so that a restarted limb gets this frame as its offset.
    const float frame = sceneFrame(static_cast<double>(t) / kFigureMsPerFrame, figure);
    if (show.musicOrder >= kLegTriggerFirstOrder) {
        const int32_t beat = legBeat(show.musicRow);
        // Fires on any change of the eighth: row 7 to 8 goes from beat 0 to 1, and a drop back to
        // a lower row does the same.
        if (beat != show.parts.opening.lastBeat) {
            show.parts.opening.lastBeat = beat;
            figure.nodes[static_cast<size_t>(show.labfejIndex)]->frameOffset = frame;
        }
    }
    limbTrigger(show, figure, frame);

    // Runs after both triggers, so a restart set on this frame already shows in it.
    figure.update(frame);
    drawScene(figure, true);

    // The fog and credits parts also use fadeOverlay, so it is set to the whole screen here on
    // every frame.
    show.fadeOverlay.place(0.0f, 0.0f, 1.0f, 1.0f);
    if (t < kOpeningFadeInMs) {
        show.fadeOverlay.opacity = fadeInOpacity(t, kOpeningFadeInMs);
        show.fadeOverlay.draw();
    }
    if (show.musicOrder == kOpeningFadeOutOrder && show.musicRow > kOpeningFadeOutAfterRow) {
        show.fadeOverlay.opacity = fadeOutOpacity(show.parts.opening.fade.elapsed(show.now), kOpeningFadeOutMs);
        show.fadeOverlay.draw();
    }
}

}  // namespace player
