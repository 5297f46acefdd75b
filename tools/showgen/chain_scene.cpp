// "csap.3ds": the chain part's scene. Eight closed shapes stand in a row that runs from near
// the camera into the fog (the part fogs from 500 to 740 units). The part never draws their
// surfaces: every vertex carries a spark emitter, and lines join vertex j of each shape to
// vertex j of the one before it. So all shapes are grids of the same 8 x 4 vertices with the
// same (u, v) at each index, and the lines between neighbours read as one morphing chain.
//
// Layout the part relies on: the first eight nodes are the shapes' nodes in mesh order, each
// with one rotation key (the part writes each frame's rotation into it).
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "output_dir.h"
#include "scene_builder.h"
#include "scenes.h"

namespace player::showgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kLastFrame = 480;     // the shapes' bobbing loop: 8 beats at the part's 125 frames per second
constexpr uint32_t kPartFrames = 3840;   // the part's four orders: the camera's range
constexpr int kColumns = 8, kRows = 4;

using Shape = std::function<Vector(float, float)>;

Vector ringPoint(float u, float v, float major, float minor, float wobble) {
    const float a = 2.0f * kPi * u, b = 2.0f * kPi * v;
    const float r = major + minor * std::cos(b) + wobble * std::cos(3.0f * a);
    return Vector(r * std::cos(a), r * std::sin(a), minor * std::sin(b));
}

}  // namespace

void writeChainScene(OutputDir& out) {
    SceneBuilder scene;
    scene.setSegment(0, kPartFrames);

    const Shape shapes[] = {
        // A ball (the grid's rows as latitudes, kept off the poles).
        [](float u, float v) {
            const float lat = kPi * (v + 0.125f) - kPi / 2.0f, lon = 2.0f * kPi * u;
            return Vector(30.0f * std::cos(lat) * std::cos(lon), 30.0f * std::cos(lat) * std::sin(lon), 30.0f * std::sin(lat));
        },
        [](float u, float v) { return ringPoint(u, v, 26.0f, 10.0f, 0.0f); },
        [](float u, float v) { return ringPoint(u, v, 24.0f, 14.0f, 6.0f); },
        // A twisted band.
        [](float u, float v) {
            const float a = 2.0f * kPi * u, b = 2.0f * kPi * v + a * 1.5f;
            const float r = 28.0f + 9.0f * std::cos(b);
            return Vector(r * std::cos(a), r * std::sin(a), 18.0f * std::sin(b));
        },
        // A star: the ring's radius pulled in and out four times.
        [](float u, float v) {
            const Vector p = ringPoint(u, v, 30.0f, 8.0f, 0.0f);
            const float k = 1.0f + 0.35f * std::cos(8.0f * kPi * u);
            return Vector(p.x * k, p.y * k, p.z);
        },
        // A cube-like rounded box.
        [](float u, float v) {
            const float lat = kPi * (v + 0.125f) - kPi / 2.0f, lon = 2.0f * kPi * u + kPi / 8.0f;
            const auto squash = [](float c) { return std::copysign(std::pow(std::fabs(c), 0.3f), c); };
            return Vector(28.0f * squash(std::cos(lat) * std::cos(lon)), 28.0f * squash(std::cos(lat) * std::sin(lon)),
                          28.0f * squash(std::sin(lat)));
        },
        // A tall spindle.
        [](float u, float v) {
            const float lat = kPi * (v + 0.125f) - kPi / 2.0f, lon = 2.0f * kPi * u;
            return Vector(16.0f * std::cos(lat) * std::cos(lon), 16.0f * std::cos(lat) * std::sin(lon), 42.0f * std::sin(lat));
        },
        [](float u, float v) { return ringPoint(u, v, 34.0f, 6.0f, 4.0f); },
    };

    const Fcol colours[] = {{1.0f, 0.4f, 0.3f}, {1.0f, 0.7f, 0.2f}, {0.9f, 1.0f, 0.3f}, {0.3f, 1.0f, 0.5f},
                            {0.2f, 0.9f, 1.0f}, {0.3f, 0.5f, 1.0f}, {0.7f, 0.3f, 1.0f}, {1.0f, 0.3f, 0.8f}};
    for (int i = 0; i < 8; ++i)
        scene.addMaterial({"CSAP" + std::to_string(i), colours[i] * 0.5f, colours[i], Fcol(1, 1, 1), {}, {}, {}});

    // The row: from 460 units in front of the camera to about 700, bending a little.
    for (int i = 0; i < 8; ++i) {
        ObjectDesc link;
        link.name = "Szem" + std::to_string(i);
        link.geometry = wrappedGrid(kColumns, kRows, shapes[i]);
        link.geometry.scale(Vector(1.3f, 1.3f, 1.3f));
        link.material = "CSAP" + std::to_string(i);
        const Vector place(-210.0f + 68.0f * i, -110.0f + 33.0f * i, 40.0f * std::sin(i * 0.8f));
        // Each shape bobs on a closed loop, a little out of step with its neighbours.
        link.tracks.position.loop = Loop::Closed;
        for (int k = 0; k <= 4; ++k) {
            const float a = k * kPi / 2.0f + i * 0.7f;
            link.tracks.position.keys.push_back(
                vectorKey(static_cast<uint32_t>(k * kLastFrame / 4), place + Vector(0.0f, 0.0f, 12.0f * std::sin(a))));
        }
        link.tracks.rotation.keys = {rotationKey(0, 0.0f, Vector(0.0f, 0.0f, 1.0f))};
        scene.addObject(link);
    }

    // The camera drifts round the row over the part, a new angle with every order (960
    // frames): from the front, out to the right and up, low along the row from its near end,
    // high in front, then from below, and back. From every place on the way each shape stays
    // nearer than the fog's end (740 units), so none of the row is lost.
    struct Shot {
        uint32_t frame;
        Vector eye, target;
        float roll;
    };
    const Shot shots[] = {
        {0, Vector(0.0f, -560.0f, 60.0f), Vector(0.0f, 20.0f, 0.0f), 0.0f},
        {480, Vector(40.0f, -550.0f, 100.0f), Vector(10.0f, 20.0f, 0.0f), 0.0f},
        {960, Vector(160.0f, -540.0f, 120.0f), Vector(40.0f, 20.0f, 0.0f), -5.0f},
        {1440, Vector(260.0f, -470.0f, 30.0f), Vector(60.0f, 30.0f, 10.0f), -8.0f},
        {1920, Vector(300.0f, -420.0f, 60.0f), Vector(60.0f, 30.0f, 0.0f), -8.0f},
        {2400, Vector(320.0f, -390.0f, 140.0f), Vector(40.0f, 20.0f, 0.0f), -3.0f},
        {2880, Vector(100.0f, -540.0f, 170.0f), Vector(20.0f, 20.0f, 0.0f), 4.0f},
        {3360, Vector(60.0f, -540.0f, -30.0f), Vector(20.0f, 20.0f, 20.0f), 0.0f},
        {kPartFrames, Vector(0.0f, -560.0f, 60.0f), Vector(0.0f, 20.0f, 0.0f), 0.0f},
    };
    Tracks camera, target;
    camera.position.loop = target.position.loop = camera.roll.loop = Loop::Closed;
    for (const Shot& shot : shots) {
        camera.position.keys.push_back(vectorKey(shot.frame, shot.eye));
        target.position.keys.push_back(vectorKey(shot.frame, shot.target));
        camera.roll.keys.push_back(scalarKey(shot.frame, shot.roll));
    }
    camera.fov.keys = {scalarKey(0, 63.0f)};
    scene.addCamera("Kamera", camera.position.keys[0].value, target.position.keys[0].value, 0.0f, 35.0f, camera, target);

    Tracks lamp;
    lamp.colour.loop = Loop::Closed;
    lamp.colour.keys = {colourKey(0, Fcol(0.8f, 0.8f, 1.0f)), colourKey(kLastFrame / 2, Fcol(1.0f, 0.8f, 0.8f)),
                        colourKey(kLastFrame, Fcol(0.8f, 0.8f, 1.0f))};
    scene.addLight("Lampa", Vector(0.0f, -300.0f, 300.0f), Fcol(0.8f, 0.8f, 1.0f), lamp);

    out.write("csap.3ds", scene.bytes());
}

}  // namespace player::showgen
