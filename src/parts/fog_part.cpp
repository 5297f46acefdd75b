// Fog part: the fogged scene, its frozen start, its eased animation and its shots.
#include "parts/fog_part.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include "render/scene_renderer.h"
#include "show/fade.h"
#include "show/show_state.h"

namespace player {

namespace {
constexpr float kFogStart = 500.0f;
constexpr float kFogEnd = 2000.0f;
constexpr double kEaseMs = 10000.0;
constexpr double kMsPerFrame = 15.0;
constexpr float kShotMsPerUnit = 20.0f;
constexpr float kShotSpacing = 7.0f;  // in units of u: 140 ms between two nodes
}  // namespace

float fogAnimationFrame(int32_t elapsedMs) {
    const double t = elapsedMs < 0 ? 0.0 : static_cast<double>(elapsedMs);
    const double ramp = std::sin(std::fmin(t / kEaseMs, 1.0) * (std::numbers::pi / 2.0));
    return static_cast<float>(t / kMsPerFrame * ramp);
}

float fogShotDepth(int32_t shotMs, int i) {
    const float u = static_cast<float>(shotMs) / kShotMsPerUnit - kShotSpacing * static_cast<float>(i);
    return u > 0.0f ? u * u : -1.0f;
}

void fogPart(ShowState& show) {
    Scene& scene = *show.tarcssaScene;

    // The fog colour stays OpenGL's default, black.
    glEnable(GL_FOG);
    glFogf(GL_FOG_END, kFogEnd);
    glFogf(GL_FOG_START, kFogStart);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (show.musicOrder < kFogAnimationOrder) {
        scene.update(0.0f);
        drawScene(scene, true);
        if (show.musicOrder == kFogFreezeFadeOrder && show.musicRow > kFogFreezeFadeAfterRow) {
            show.fadeOverlay.opacity =
                fadeOutOpacity(show.parts.fog.freezeFade.elapsed(show.now), kFogFreezeFadeMs);
            show.fadeOverlay.draw();
        }
    } else {
        const int32_t t = show.parts.fog.animation.elapsed(show.now);
        if (show.musicOrder == kFogShotOrder && show.musicRow > kFogShotAfterRow) {
            // The shot moves the first key of each position track: that key's value is what the
            // track gives up to its frame (and at every frame when it is the only key). The
            // load-time checks guarantee the ten nodes and their keys.
            const int32_t shotMs = show.parts.fog.shot.elapsed(show.now);
            for (int i = 0; i < kFogShotNodes; ++i) {
                const float z = fogShotDepth(shotMs, i);
                if (z < 0.0f) break;  // later nodes start later still
                scene.nodes[static_cast<size_t>(kFogShotNodes - 1 - i)]->positionTrack.keys[0].value.z = z;
            }
        }
        scene.update(fogAnimationFrame(t));
        drawScene(scene, true);
        if (t < kFogFlashMs) {
            show.flashOverlay.opacity = fadeOutOpacity(t, kFogFlashMs);
            show.flashOverlay.draw();
        }
    }

    glDisable(GL_FOG);
}

}  // namespace player
