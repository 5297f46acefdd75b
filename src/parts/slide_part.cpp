// Slide part: the fast scene, the sliding viewport, the chain part's pre-roll and the fades.
#include "parts/slide_part.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include "parts/chain_part.h"
#include "render/scene_renderer.h"
#include "show/fade.h"
#include "show/show_state.h"

namespace player {

namespace {
constexpr double kMsPerFrame = 8.0;  // 125 frames per second
}  // namespace

int32_t slideViewportX(int32_t elapsedMs, int32_t width) {
    if (elapsedMs <= kSlideStartMs) return 0;
    // Double precision, so that the sine's peaks are exactly 1 and the picture leaves fully.
    const double s = std::sin(static_cast<double>(elapsedMs - kSlideStartMs) / 1000.0 * (std::numbers::pi / 2.0));
    if (s <= 0.0) return 0;
    return static_cast<int32_t>(-s * static_cast<double>(width));
}

void slidePart(ShowState& show) {
    Scene& scene = *show.sceneirScene;
    const int32_t t = show.parts.slide.clock.elapsed(show.now);

    const ViewportSize size = sceneViewportSize(scene);
    glViewport(slideViewportX(t, size.width), 0, size.width, size.height);

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.update(sceneFrame(static_cast<double>(t) / kMsPerFrame, scene));
    drawScene(scene, true);

    if (show.musicOrder == kSlideLastOrder && show.musicRow > kChainPreRollAfterRow) chainPart(show, false);

    show.fadeOverlay.place(0.0f, 0.0f, 1.0f, 1.0f);
    if (show.musicOrder == kSlideLastOrder && show.musicRow > kSlideFadeOutAfterRow) {
        show.fadeOverlay.opacity = fadeOutOpacity(show.parts.slide.fade.elapsed(show.now), kSlideFadeOutMs);
        show.fadeOverlay.draw();
    }
    if (t < kSlideFadeInMs) {
        show.fadeOverlay.opacity = fadeInOpacity(t, kSlideFadeInMs);
        show.fadeOverlay.draw();
    }
}

}  // namespace player
