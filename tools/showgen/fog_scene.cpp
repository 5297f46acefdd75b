// "tarcssa.3ds": the fog part's scene, a hall in black fog (500 to 2000 units from the camera).
//
// Nodes 0 to 9 are ten jewels in a row across the hall, each with a single position key on the
// plane y = 0 of the file (z = 0 in the player's frame): the show shoots them away one after
// another by raising that key's z, so they fly off along the hall into the fog. Frame 0 is the
// still picture of orders 10 and 11; from order 12 the show plays the scene with an eased start
// up to 66.7 frames per second and never wraps the frame, so every moving track loops on its
// own (wrap, repeat or closed loops) except the camera's, which plays once over the two
// animated orders (frames 0 to 1024) and holds its last shot.
//
// The scene is drawn unlit: textures, the chrome reflection and the fog give it its depth.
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
constexpr uint32_t kLastFrame = 600;

// Texture coordinates repeated `times` across a mesh (the renderer repeats textures).
Geometry tiled(Geometry g, float times) {
    for (auto& [u, v] : g.uv) {
        u *= times;
        v *= times;
    }
    return g;
}

// A faceted jewel: a double cone of `sides` facets.
Geometry jewel(float radius, float height, int sides) {
    return lathe({{0.0f, -height}, {radius, 0.0f}, {radius * 0.6f, height * 0.35f}, {0.0f, height * 0.45f}}, sides);
}

}  // namespace

void writeFogScene(OutputDir& out) {
    SceneBuilder scene;
    scene.setSegment(0, kLastFrame);
    // The marble map is named in upper case, as old scene files do; the file on disk is lower
    // case, so this relies on the player's case-insensitive lookup.
    scene.addMaterial({"CHROME", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kChromeMap), std::string(kChromeMap)});
    scene.addMaterial({"GOLD", Fcol(1, 1, 1), Fcol(1, 0.8f, 0.4f), Fcol(1, 1, 1), {}, std::string(kLavaMap), std::string(kChromeMap)});
    scene.addMaterial({"MARBLE", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kMarbleMapName), {}});
    scene.addMaterial({"FLOOR", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kTilesMap), {}});
    scene.addMaterial({"STEEL", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kMetalMap), std::string(kChromeMap)});
    scene.addMaterial({"GLOW", Fcol(0.2f, 0.17f, 0.3f), Fcol(1, 1, 1), Fcol(1, 1, 1), int16_t{50}, {}, {}});
    scene.addMaterial({"EMBER", Fcol(1, 1, 1), Fcol(1.0f, 0.45f, 0.15f), Fcol(1, 1, 1), {}, {}, {}});

    // Nodes 0-9: the jewels, a gentle wave across the hall at y = 0.
    for (int i = 0; i < 10; ++i) {
        ObjectDesc j;
        j.name = "Ekko" + std::to_string(i);
        j.geometry = jewel(21.0f, 36.0f, 6 + (i % 3) * 2);
        j.material = i % 2 ? "GOLD" : "CHROME";
        const float x = -225.0f + 50.0f * i;
        const float z = 55.0f + 22.0f * std::sin(i * 0.9f);
        j.tracks.position.keys = {vectorKey(0, Vector(x, 0.0f, z))};
        // Spinning about the vertical axis, each at its own rate, wrapping (open ends).
        std::vector<std::pair<uint32_t, float>> turns;
        const int quarter = 2 + i % 3;
        for (int k = 0; k <= 8; ++k) turns.emplace_back(static_cast<uint32_t>(k * 75), (i % 2 ? -1.0f : 1.0f) * k * kPi / quarter);
        j.tracks.rotation = hinge(Vector(0.15f * (i % 3 - 1), 0.0f, 1.0f), turns, Loop::Wrap);
        // Breathing, repeated from its start.
        j.tracks.scale.loop = Loop::Repeat;
        const uint32_t period = 100 + 20 * (i % 4);
        j.tracks.scale.keys = {vectorKey(0, Vector(1, 1, 1)), vectorKey(period / 2, Vector(1.25f, 1.25f, 0.85f), tcb(0.3f, 0.0f, 0.0f)),
                               vectorKey(period, Vector(1, 1, 1))};
        scene.addObject(j);
    }

    // The hall: a tiled floor and two rows of marble pillars receding into the fog.
    {
        ObjectDesc floor;
        floor.name = "Padlo";
        floor.geometry = tiled(plane(700.0f, 1400.0f, 10, 20), 10.0f);
        floor.material = "FLOOR";
        floor.tracks.position.keys = {vectorKey(0, Vector(0.0f, 900.0f, 0.0f))};
        scene.addObject(floor);
    }
    for (int i = 0; i < 8; ++i) {
        ObjectDesc pillar;
        pillar.name = "Oszlop" + std::to_string(i);
        pillar.geometry = tiled(cylinder(22.0f, 18.0f, 260.0f, 10), 2.0f);
        Geometry capital = box(Vector(30.0f, 30.0f, 8.0f));
        capital.translate(Vector(0.0f, 0.0f, 262.0f));
        pillar.geometry.append(capital);
        pillar.material = "MARBLE";
        const float side = (i % 2) ? 1.0f : -1.0f;
        pillar.tracks.position.keys = {vectorKey(0, Vector(side * 330.0f, -250.0f + 420.0f * (i / 2), 0.0f))};
        scene.addObject(pillar);
    }

    // A great ring standing behind the jewels, turning; a dummy carries embers round it.
    {
        ObjectDesc ring;
        ring.name = "Gyuru";
        ring.geometry = torus(170.0f, 12.0f, 32, 8);
        ring.geometry.rotateX(kPi / 2.0f);
        ring.material = "STEEL";
        ring.tracks.position.keys = {vectorKey(0, Vector(0.0f, 420.0f, 190.0f))};
        std::vector<std::pair<uint32_t, float>> turns;
        for (int k = 0; k <= 4; ++k) turns.emplace_back(static_cast<uint32_t>(k * 150), k * kPi / 2.0f);
        ring.tracks.rotation = hinge(Vector(0, 1, 0), turns, Loop::Wrap);
        const int ringNode = scene.addObject(ring);

        Tracks carrier;
        std::vector<std::pair<uint32_t, float>> around;
        for (int k = 0; k <= 8; ++k) around.emplace_back(static_cast<uint32_t>(k * 75), -k * kPi / 2.0f);
        carrier.rotation = hinge(Vector(0, 1, 0), around, Loop::Wrap);
        const int spinner = scene.addDummy("Forgo", ringNode, Vector(0.0f, 0.0f, 0.0f), carrier);
        for (int e = 0; e < 4; ++e) {
            ObjectDesc ember;
            ember.name = "Parazs" + std::to_string(e);
            ember.geometry = box(Vector(8, 8, 8));
            ember.material = "EMBER";
            ember.parent = spinner;
            const float a = e * kPi / 2.0f;
            ember.tracks.position.keys = {vectorKey(0, Vector(200.0f * std::cos(a), 0.0f, 200.0f * std::sin(a)))};
            ember.tracks.rotation = hinge(Vector(1, 1, 1), {{0, 0.0f}, {50, kPi / 2}, {100, kPi}}, Loop::Wrap);
            scene.addObject(ember);
        }
        // A shaft of light down through the ring (transparent: drawn additively).
        ObjectDesc shaft;
        shaft.name = "Fenycsova";
        shaft.geometry = cylinder(25.0f, 90.0f, 420.0f, 12, false);
        shaft.geometry.rotateX(kPi).translate(Vector(0.0f, 0.0f, 420.0f));
        shaft.material = "GLOW";
        shaft.tracks.position.keys = {vectorKey(0, Vector(0.0f, 420.0f, -20.0f))};
        shaft.tracks.scale.loop = Loop::Closed;
        shaft.tracks.scale.keys = {vectorKey(0, Vector(1, 1, 1)), vectorKey(150, Vector(1.3f, 1.3f, 1.0f)),
                                   vectorKey(300, Vector(1, 1, 1)), vectorKey(450, Vector(0.8f, 0.8f, 1.0f)),
                                   vectorKey(600, Vector(1, 1, 1))};
        scene.addObject(shaft);
    }

    // Camera: frame 0 looks down the hall at the row of jewels (the still picture). Animated, it
    // swings out to the left end of the row and glides along it to the right end through
    // order 12 (frame 480), then rises behind the middle of the hall in time for the shots
    // (frame 647, row 17 of order 13) and follows them slowly in towards the fog.
    Tracks camera, target;
    camera.position.keys = {vectorKey(0, Vector(0.0f, -470.0f, 80.0f)), vectorKey(90, Vector(-340.0f, -170.0f, 70.0f)),
                            vectorKey(480, Vector(310.0f, -175.0f, 100.0f)), vectorKey(640, Vector(0.0f, -560.0f, 190.0f)),
                            vectorKey(1024, Vector(0.0f, -430.0f, 150.0f))};
    camera.roll.keys = {scalarKey(0, 0.0f), scalarKey(90, 6.0f), scalarKey(480, -6.0f), scalarKey(640, 0.0f)};
    camera.fov.keys = {scalarKey(0, 63.0f), scalarKey(90, 55.0f), scalarKey(480, 55.0f), scalarKey(640, 66.0f),
                       scalarKey(1024, 60.0f)};
    target.position.keys = {vectorKey(0, Vector(0.0f, 120.0f, 90.0f)), vectorKey(90, Vector(-250.0f, 0.0f, 60.0f)),
                            vectorKey(480, Vector(260.0f, 20.0f, 60.0f)), vectorKey(640, Vector(0.0f, 260.0f, 80.0f)),
                            vectorKey(1024, Vector(0.0f, 420.0f, 100.0f))};
    scene.addCamera("Kamera", camera.position.keys[0].value, target.position.keys[0].value, 0.0f, 35.0f, camera, target);

    // A lamp over the hall whose colour cycles (the show draws the hall unlit; the lamp keeps the
    // scene whole for any lit use).
    Tracks lamp;
    lamp.colour.loop = Loop::Closed;
    lamp.colour.keys = {colourKey(0, Fcol(0.9f, 0.8f, 1.0f)), colourKey(300, Fcol(1.0f, 0.6f, 0.4f)),
                        colourKey(600, Fcol(0.9f, 0.8f, 1.0f))};
    scene.addLight("Lampa", Vector(0.0f, 100.0f, 400.0f), Fcol(0.9f, 0.8f, 1.0f), lamp);
    scene.addAmbient(Fcol(0.2f, 0.2f, 0.25f), Tracks{});

    out.write("tarcssa.3ds", scene.bytes());
}

}  // namespace player::showgen
