// "sceneir.3ds": the slide part's scene, a fast machine played at 125 frames per second and drawn
// unlit with its far distance taken from its size. The machine's loop is 480 frames, eight beats
// of the music, and everything moves on the beat (a beat is 60 frames): pistons pump, lamps
// blink (hide tracks), a pair of mirrored wings flap, gears spin. The key-frame range is the
// whole part, four orders (3840 frames): the machine's tracks loop on their own while the
// camera films it from a new angle in each order, banking with its roll track.
#include <cmath>
#include <numbers>
#include <string>

#include "output_dir.h"
#include "scene_builder.h"
#include "scenes.h"
#include "texture_maps.h"

namespace player::showgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kLastFrame = 480;   // the machine's loop
constexpr uint32_t kBeat = 60;
constexpr uint32_t kOrderFrames = 960;  // 16 beats
constexpr int kOrders = 4;

Track<RotationKeyDesc> spin(Vector axis, int quarterTurns, uint32_t span, Loop loop = Loop::Wrap) {
    std::vector<std::pair<uint32_t, float>> keys;
    const float sign = quarterTurns < 0 ? -1.0f : 1.0f;
    const int n = std::abs(quarterTurns);
    for (int k = 0; k <= n; ++k) keys.emplace_back(span * k / n, sign * k * kPi / 2.0f);
    return hinge(axis, keys, loop);
}

Geometry gear(float radius, float thickness, int teeth) {
    Geometry g = cylinder(radius * 0.8f, radius * 0.8f, thickness, teeth * 2);
    for (int t = 0; t < teeth; ++t) {
        Geometry tooth = box(Vector(radius * 0.14f, radius * 0.12f, thickness * 0.5f));
        tooth.translate(Vector(radius * 0.88f, 0.0f, thickness * 0.5f)).rotateZ(2.0f * kPi * t / teeth);
        g.append(tooth);
    }
    return g;
}

}  // namespace

void writeSlideScene(OutputDir& out) {
    SceneBuilder scene;
    scene.setSegment(0, kOrderFrames * kOrders);
    scene.addMaterial({"CIRCUIT", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kCircuitMap), {}});
    scene.addMaterial({"STEEL", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kMetalMap), {}});
    scene.addMaterial({"CHROME", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kChromeMap), std::string(kChromeMap)});
    scene.addMaterial({"HOT", Fcol(1, 1, 1), Fcol(1.0f, 0.35f, 0.5f), Fcol(1, 1, 1), {}, {}, {}});
    scene.addMaterial({"LIME", Fcol(1, 1, 1), Fcol(0.5f, 1.0f, 0.3f), Fcol(1, 1, 1), {}, {}, {}});
    scene.addMaterial({"HALO", Fcol(0.3f, 0.6f, 1.0f), Fcol(1, 1, 1), Fcol(1, 1, 1), int16_t{70}, {}, {}});

    // The floor: a circuit board disc that turns once per loop (the fog hall before this part
    // has the tiles; the board keeps this part's teal and green its own).
    {
        ObjectDesc floor;
        floor.name = "Korong";
        floor.geometry = cylinder(260.0f, 260.0f, 6.0f, 24);
        // The board laid flat across the disc: texture coordinates from x and y.
        for (size_t i = 0; i < floor.geometry.vertices.size(); ++i)
            floor.geometry.uv[i] = {floor.geometry.vertices[i].x / 130.0f, floor.geometry.vertices[i].y / 130.0f};
        floor.material = "CIRCUIT";
        floor.tracks.position.keys = {vectorKey(0, Vector(0, 0, -6))};
        floor.tracks.rotation = spin(Vector(0, 0, 1), 4, kLastFrame);
        scene.addObject(floor);
    }

    // The core: a circuit ball bouncing on every beat, turning, squashing as it lands.
    {
        ObjectDesc ball;
        ball.name = "Mag";
        ball.geometry = sphere(40.0f, 8, 14);
        ball.material = "CIRCUIT";
        ball.pivot = Vector(0.0f, 0.0f, -40.0f);  // it squashes and turns about its lowest point
        ball.tracks.position.loop = Loop::Closed;
        ball.tracks.scale.loop = Loop::Closed;
        for (uint32_t k = 0; k <= 8; ++k) {
            ball.tracks.position.keys.push_back(vectorKey(k * kBeat, Vector(0, 0, 0), tcb(0.0f, -0.8f, 0.0f)));
            ball.tracks.scale.keys.push_back(vectorKey(k * kBeat, Vector(1.25f, 1.25f, 0.7f)));
            if (k < 8) {
                ball.tracks.position.keys.push_back(vectorKey(k * kBeat + kBeat / 2, Vector(0, 0, 90), eased(0.4f, 0.4f)));
                ball.tracks.scale.keys.push_back(vectorKey(k * kBeat + kBeat / 2, Vector(0.9f, 0.9f, 1.15f)));
            }
        }
        ball.tracks.rotation = spin(Vector(0.3f, 0.2f, 1.0f), 8, kLastFrame);
        scene.addObject(ball);
    }

    // A halo ring round the core's path, glowing (transparent: drawn additively).
    {
        ObjectDesc halo;
        halo.name = "Gloria";
        halo.geometry = torus(80.0f, 5.0f, 24, 6);
        halo.material = "HALO";
        halo.tracks.position.keys = {vectorKey(0, Vector(0, 0, 60))};
        halo.tracks.rotation = spin(Vector(1, 0, 0), -8, kLastFrame);
        scene.addObject(halo);
    }

    // Four pistons round the core, pumping in turn, one per beat.
    for (int p = 0; p < 4; ++p) {
        const float a = p * kPi / 2.0f + kPi / 4.0f;
        const Vector base(170.0f * std::cos(a), 170.0f * std::sin(a), 0.0f);
        ObjectDesc cylinderBody;
        cylinderBody.name = "Henger" + std::to_string(p);
        cylinderBody.geometry = cylinder(22.0f, 22.0f, 50.0f, 12);
        cylinderBody.material = "STEEL";
        cylinderBody.tracks.position.keys = {vectorKey(0, base)};
        const int body = scene.addObject(cylinderBody);
        ObjectDesc rod;
        rod.name = "Dugattyu" + std::to_string(p);
        rod.geometry = cylinder(12.0f, 12.0f, 60.0f, 10);
        Geometry head = box(Vector(20.0f, 20.0f, 8.0f));
        head.translate(Vector(0, 0, 66));
        rod.geometry.append(head);
        rod.material = p % 2 ? "HOT" : "LIME";
        rod.parent = body;
        rod.tracks.position.loop = Loop::Closed;
        for (uint32_t k = 0; k <= 8; ++k) {
            const bool up = (k % 4) == static_cast<uint32_t>(p);
            rod.tracks.position.keys.push_back(vectorKey(k * kBeat, Vector(0, 0, up ? 80.0f : 10.0f), tcb(0.5f, 0.0f, 0.0f)));
        }
        // Each rod's lamp blinks on its beat: hidden except for the first half of that beat.
        ObjectDesc lamp;
        lamp.name = "Jelzo" + std::to_string(p);
        lamp.geometry = sphere(9.0f, 4, 8);
        lamp.material = "HOT";
        lamp.parent = scene.addObject(rod);
        lamp.tracks.position.keys = {vectorKey(0, Vector(0, 0, 84))};
        for (uint32_t k = 0; k < kOrderFrames * kOrders / kBeat; ++k) {  // hide tracks do not loop
            if ((k % 4) != static_cast<uint32_t>(p)) continue;
            // Visible from this beat to its middle: hide at 0, show, hide again.
            if (lamp.tracks.hide.empty()) lamp.tracks.hide.push_back(0);
            lamp.tracks.hide.push_back(k * kBeat);
            lamp.tracks.hide.push_back(k * kBeat + kBeat / 2);
        }
        scene.addObject(lamp);
    }

    // Mirrored wings on an arm that turns: the left wing is stored mirrored.
    const int arm = scene.addDummy("Kar", -1, Vector(0, 0, 0), [&] {
        Tracks t;
        t.position.keys = {vectorKey(0, Vector(0, 0, 150))};
        t.rotation = spin(Vector(0, 0, 1), -4, kLastFrame);
        return t;
    }());
    Geometry wing = box(Vector(60.0f, 14.0f, 3.0f));
    wing.translate(Vector(70.0f, 0.0f, 0.0f));
    Geometry tip = cylinder(0.0f, 14.0f, 30.0f, 6, true);
    tip.rotateY(kPi / 2.0f).translate(Vector(130.0f, 0.0f, 0.0f));
    wing.append(tip);
    for (int side = 0; side < 2; ++side) {
        ObjectDesc w;
        w.name = side == 0 ? "JobbSzarny" : "BalSzarny";
        w.geometry = side == 0 ? wing : wing.mirroredX();
        w.mirrored = side == 1;
        w.material = "CHROME";
        w.parent = arm;
        const float flap = side == 0 ? 1.0f : -1.0f;
        // Flaps on every beat: up, down, up... (about the y axis, opposite on each side).
        std::vector<std::pair<uint32_t, float>> keys;
        for (uint32_t k = 0; k <= 16; ++k) keys.emplace_back(k * kBeat / 2, flap * ((k % 2) ? -0.45f : 0.35f));
        w.tracks.rotation = hinge(Vector(0, 1, 0), keys, Loop::Closed, tcb(0.0f, 0.3f, 0.0f));
        scene.addObject(w);
    }

    // Gears meshing at the rim, one turning each way.
    for (int g = 0; g < 3; ++g) {
        ObjectDesc cog;
        cog.name = "Fogaskerek" + std::to_string(g);
        cog.geometry = gear(45.0f - 8.0f * g, 14.0f, 10 - 2 * g);
        cog.geometry.rotateX(kPi / 2.0f);
        cog.material = g == 1 ? "CIRCUIT" : "STEEL";
        cog.tracks.position.keys = {vectorKey(0, Vector(-90.0f + 82.0f * g, 220.0f, 60.0f + 20.0f * g))};
        cog.tracks.rotation = spin(Vector(0, 1, 0), g % 2 ? 8 : -8, kLastFrame);
        scene.addObject(cog);
    }

    // The camera, a shot per order, each easing into the next over the order's last beat: a
    // wide swoop round the machine banking into its turns; low and close the other way round;
    // high above, looking down on the turning disc; by the gears, drifting across. The last key
    // is the first, for a whole range that closes.
    struct Shot {
        Vector eye, target;
        float fov, roll;
    };
    const auto shotAt = [](int order, float beat) -> Shot {
        const float turn = 2.0f * kPi * beat / 16.0f;
        switch (order) {
        case 0: {
            const float a = turn * 2.0f;
            const float wobble = 0.5f + 0.5f * std::cos(kPi * beat);  // 1 on the beat
            const float r = 330.0f + 90.0f * wobble;
            return {Vector(r * std::cos(a), r * std::sin(a), 90.0f + 130.0f * wobble), Vector(0, 0, 50), 75.0f,
                    12.0f * std::sin(kPi * beat)};
        }
        case 1: {
            const float a = kPi * 0.25f - turn * 0.75f;
            return {Vector(250.0f * std::cos(a), 250.0f * std::sin(a), 35.0f), Vector(0, 0, 80), 85.0f, -8.0f};
        }
        case 2: {
            const float a = kPi + turn * 0.5f;
            return {Vector(120.0f * std::cos(a), 120.0f * std::sin(a), 560.0f), Vector(0, 0, 0), 70.0f, beat * 6.0f};
        }
        default:
            return {Vector(-260.0f + 32.0f * beat, 470.0f, 170.0f - 4.0f * beat), Vector(-40.0f + 8.0f * beat, 200.0f, 70.0f),
                    65.0f, 4.0f};
        }
    };
    Tracks camera, target;
    camera.position.loop = target.position.loop = camera.roll.loop = camera.fov.loop = Loop::Closed;
    for (uint32_t frame = 0; frame <= kOrderFrames * kOrders; frame += kBeat / 2) {
        const int order = static_cast<int>(frame / kOrderFrames) % kOrders;
        const float beat = static_cast<float>(frame % kOrderFrames) / kBeat;
        Shot s = shotAt(order, beat);
        if (beat >= 15.0f && frame < kOrderFrames * kOrders) {
            // Into the next order's opening shot over the last beat.
            const Shot next = shotAt((order + 1) % kOrders, 0.0f);
            const float t = (beat - 15.0f) * (beat - 15.0f) * (3.0f - 2.0f * (beat - 15.0f));
            s = {s.eye + (next.eye - s.eye) * t, s.target + (next.target - s.target) * t, s.fov + (next.fov - s.fov) * t,
                 s.roll + (next.roll - s.roll) * t};
        }
        if (frame == kOrderFrames * kOrders) s = shotAt(0, 0.0f);
        camera.position.keys.push_back(vectorKey(frame, s.eye));
        target.position.keys.push_back(vectorKey(frame, s.target));
        camera.fov.keys.push_back(scalarKey(frame, s.fov));
        camera.roll.keys.push_back(scalarKey(frame, s.roll));
    }
    scene.addCamera("Kamera", camera.position.keys[0].value, target.position.keys[0].value, 0.0f, 28.0f, camera, target);

    Tracks light;
    light.colour.loop = Loop::Closed;
    light.colour.keys = {colourKey(0, Fcol(1, 1, 1)), colourKey(240, Fcol(0.6f, 0.8f, 1.0f)), colourKey(480, Fcol(1, 1, 1))};
    scene.addLight("Reflektor", Vector(200, -200, 300), Fcol(1, 1, 1), light);
    scene.addAmbient(Fcol(0.4f, 0.4f, 0.4f), Tracks{});

    out.write("sceneir.3ds", scene.bytes());
}

}  // namespace player::showgen
