// Trails part: trails of the scene's objects, the star field and the sun sparks.
#include "parts/trails_part.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include "render/scene_renderer.h"
#include "show/fade.h"
#include "show/show_state.h"

namespace player {

namespace {
// Trail heads are brightest; every older point is a little darker, down to 0.005 at the tail.
constexpr float kTrailHeadGrey = 0.5f;
// Subtracted once per step back from the head, so point j is drawn at grey 0.5 - 0.005 j; under
// the additive blending, a darker point adds less light.
constexpr float kTrailGreyStep = 0.005f;
constexpr float kTrailLineWidth = 8.0f;
constexpr float kFirstPartFrame = 200.0f;  // where the pre-roll stopped
constexpr float kMsPerSceneFrame = 65.0f;
constexpr int32_t kZoomMs = 1000;
constexpr int32_t kFlashMs = 300;
constexpr float kSparkSpeed = 0.2f;
constexpr float kSparkDecay = 0.01f;

// Draws one object's kTrailLength points, head first, as a single line strip; the colour set
// before each vertex shades the strip from the head's grey down to the darkest tail.
void drawTrail(const Vector* points) {
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j < kTrailLength; ++j) {
        const float c = kTrailHeadGrey - kTrailGreyStep * static_cast<float>(j);
        glColor3f(c, c, c);
        glVertex3f(points[j].x, points[j].y, points[j].z);
    }
    glEnd();
}

void drawStarField(const ShowState& show) {
    // Undoes the trail state: depth writes return and blending goes, so the stars are drawn opaque
    // and hidden by the scene. starColors must hold a colour for every position.
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, show.parts.starPositions.data());
    glColorPointer(3, GL_FLOAT, 0, show.parts.starColors.data());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(show.parts.starPositions.size()));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}
}  // namespace

void trailsFrame(ShowState& show, float time, bool drawing, float fieldOfView) {
    Scene& scene = *show.foldScene;
    // The scene is placed first, so the node matrices read below belong to this step.
    scene.update(sceneFrame(time, scene));
    scene.activeCamera->fieldOfView = fieldOfView;

    if (drawing) {
        drawScene(scene, true);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDisable(GL_TEXTURE_2D);
        // Trails add light without writing depth, so crossing trails do not cut each other off.
        glDepthMask(GL_FALSE);
        glLineWidth(kTrailLineWidth);
    }

    // The checks at load time guarantee at most one trail per object node.
    const int trailCount = static_cast<int>(scene.objectNodes.size());
    for (int i = 0; i < trailCount; ++i) {
        const Matrix& world = scene.objectNodes[i]->matrix;
        // Elements 12 to 14 are the translation in OpenGL's column-major order: the node's
        // position in the world.
        pushTrailPoint(show.parts.trailPoints, i, Vector(world[12], world[13], world[14]));
        // Trail i holds kTrailLength points from index i * kTrailLength; the head is pushed before
        // drawing, so this frame shows it.
        if (drawing) drawTrail(show.parts.trailPoints.data() + static_cast<size_t>(i) * kTrailLength);
    }

    if (drawing) drawStarField(show);
}

float trailsSceneTime(int32_t elapsedMs) {
    // For example, 650 ms gives 200 + 650 / 65 = frame 210.
    return kFirstPartFrame + static_cast<float>(elapsedMs) / kMsPerSceneFrame;
}

float trailsFieldOfView(int32_t elapsedMs) {
    if (elapsedMs >= kZoomMs) return 90.0f;
    // At 500 ms this is pi/4, whose sine is 0.707, so 170 - 56.6 = 113.4 degrees; at 0 ms it is
    // 170.
    const double quarterTurns = static_cast<double>(elapsedMs) / kZoomMs * (std::numbers::pi / 2.0);
    return static_cast<float>(170.0 - 80.0 * std::sin(quarterTurns));
}

void preRollTrails(ShowState& show) {
    for (int t = 0; t < 200; t += 2) trailsFrame(show, static_cast<float>(t), false, 90.0f);
}

void trailsPart(ShowState& show) {
    const int32_t t = show.parts.trails.clock.elapsed(show.now);
    show.parts.trails.lastElapsed = t;

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    trailsFrame(show, trailsSceneTime(t), true, trailsFieldOfView(t));

    for (ParticleSystem& emitter : show.parts.sunEmitters) {
        emitter.update(kSparkSpeed, kSparkDecay, show.parts.random);
        emitter.draw();
    }

    if (t < kFlashMs) {
        show.flashOverlay.opacity = fadeOutOpacity(t, kFlashMs);
        show.flashOverlay.draw();
    }
}

}  // namespace player
