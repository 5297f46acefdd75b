// Chain part: vertex sparks, delay-line rotations and the lines between consecutive meshes.
#include "parts/chain_part.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/quat.h"
#include "render/scene_renderer.h"
#include "show/fade.h"
#include "show/show_state.h"

namespace player {

namespace {
constexpr float kFogStart = 500.0f;
constexpr float kFogEnd = 740.0f;
constexpr double kMsPerFrame = 8.0;
constexpr float kMsPerRadian = 500.0f;       // the angle: one turn in about 3.14 s
constexpr float kAxisMsPerRadian = 4000.0f;  // the axis turns slowly in the x-y plane
constexpr float kSparkSpeed = 0.2f;
constexpr float kSparkDecay = 0.02f;
constexpr float kLineWidth = 4.0f;

void lineVertex(Vector p) { glVertex3f(p.x, p.y, p.z); }

// The points ParticleSystem::draw sends for one emitter, without its begin and end: all the
// emitters' sparks go out as one batch under one setting of its state (additive, no depth
// writes), which looks the same and spares the rasteriser a draw call per vertex of the scene.
void sparkPoints(const ParticleSystem& emitter) {
    for (const Particle& p : emitter.particles) {
        if (p.life <= 0.0f) continue;
        glColor3f(p.life * p.color.r, p.life * p.color.g, p.life * p.color.b);
        glVertex3f(p.position.x, p.position.y, p.position.z);
    }
}
}  // namespace

int32_t chainViewportX(int32_t elapsedMs, int32_t width) {
    if (elapsedMs >= kChainSlideInMs) return 0;
    const double s = std::sin(static_cast<double>(elapsedMs) / 1000.0 * (std::numbers::pi / 2.0));
    return static_cast<int32_t>(static_cast<double>(width) * (1.0 - s));
}

void chainPart(ShowState& show, bool drawing) {
    Scene& scene = *show.csapScene;

    // Pre-roll calls leave the clock unstarted and read its unset tick: their time is the tick
    // count plus one. The first drawing call starts it from 0.
    const int32_t t = drawing ? show.parts.chain.clock.elapsed(show.now) : show.parts.chain.clock.rawElapsed(show.now);

    if (drawing) {
        const ViewportSize size = sceneViewportSize(scene);
        glViewport(chainViewportX(t, size.width), 0, size.width, size.height);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Leaves texturing on with the picture's texture bound and its last texture coordinate
        // (1, 1) current: the sparks and lines below are tinted by that texel.
        show.xPicture.draw();
        glEnable(GL_FOG);
        glFogf(GL_FOG_END, kFogEnd);
        glFogf(GL_FOG_START, kFogStart);
        glFogi(GL_FOG_MODE, GL_LINEAR);
    }

    // Places the meshes and loads the camera; the surfaces themselves are never drawn.
    scene.update(sceneFrame(static_cast<double>(t) / kMsPerFrame, scene));
    drawScene(scene, false);

    // Every entry moves one place down the line; only the first M (one per mesh) are read.
    std::vector<float>& angles = show.parts.angleHistory;
    std::vector<float>& axes = show.parts.axisHistory;
    if (!angles.empty()) {
        std::copy_backward(angles.begin(), angles.end() - 1, angles.end());
        std::copy_backward(axes.begin(), axes.end() - 1, axes.end());
        angles[0] = static_cast<float>(t) / kMsPerRadian;
        axes[0] = static_cast<float>(t) / kAxisMsPerRadian;
    }

    // The load-time checks guarantee that node i is mesh i's node and has a rotation key, and
    // the start-up made one emitter per vertex, in mesh order then vertex order.
    const size_t meshCount = scene.meshes.size();
    size_t emitter = 0;
    if (drawing) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDepthMask(GL_FALSE);
        glBegin(GL_POINTS);
    }
    for (size_t i = 0; i < meshCount; ++i) {
        const Mesh& mesh = *scene.meshes[i];
        SceneObject& node = *scene.nodes[i];
        Quat q;
        q.fromAngleAxis(angles[i], Vector(std::sin(axes[i]), std::cos(axes[i]), 0.0f));
        // Taken by the node at the next update, one frame later.
        node.rotationTrack.keys[0].rotation = q;

        for (int j = 0; j < mesh.vertexCount; ++j) {
            ParticleSystem& e = show.parts.chainEmitters[emitter++];
            e.position = node.matrix.transformPoint(mesh.vertices[static_cast<size_t>(j)]);
            e.color = Fcol(1.0f, 1.0f, 1.0f);
            e.update(kSparkSpeed, kSparkDecay, show.parts.random);
            if (drawing) sparkPoints(e);
        }
    }

    if (!drawing) return;
    glEnd();
    glDepthMask(GL_TRUE);

    // Added to the frame like the sparks, and under the picture's texel like them.
    glLineWidth(kLineWidth);
    glBegin(GL_LINES);
    glColor3f(0.2f, 0.2f, 0.7f);
    for (size_t i = 1; i < meshCount; ++i) {
        const Mesh& mesh = *scene.meshes[i];
        const Mesh& previous = *scene.meshes[i - 1];
        const Matrix& world = scene.nodes[i]->matrix;
        const Matrix& previousWorld = scene.nodes[i - 1]->matrix;
        const int shared = std::min(mesh.vertexCount, previous.vertexCount);
        for (int j = 0; j < shared; ++j) {
            lineVertex(world.transformPoint(mesh.vertices[static_cast<size_t>(j)]));
            lineVertex(previousWorld.transformPoint(previous.vertices[static_cast<size_t>(j)]));
        }
    }
    glEnd();
    glDisable(GL_FOG);

    if (t < kChainFadeInMs) {
        show.fadeOverlay.opacity = fadeInOpacity(t, kChainFadeInMs);
        show.fadeOverlay.draw();
    }
}

}  // namespace player
