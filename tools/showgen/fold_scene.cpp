// "fold.3ds": the trails part's scene. Small worlds circle a sun on tilted orbits, moons circle
// two of them, and a few sparks fly figure-of-eight paths through the system; the show draws a
// fading trail behind every object node, yellow sparks streaming from the sun's vertices (x 3.3)
// and a sphere of stars at distance 1000 around it all.
//
// The show plays the scene from frame 200 at 1000/65 frames per second and wraps at the last
// frame, 300; every path closes on itself over those 300 frames (a whole number of turns per
// object), so the trails never jump. At most 50 object nodes: the show keeps 50 trails.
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
constexpr uint32_t kLastFrame = 300;

float deg(float d) { return d * kPi / 180.0f; }

struct Orbit {
    float a, b;          // semi-axes
    float tilt, turn;    // inclination about x, then orientation about z (degrees)
    int turns;           // revolutions in 300 frames (1, 2 or 3)
    float phase;         // starting angle (degrees)
};

Vector orbitPoint(const Orbit& o, float angle) {
    Vector p(o.a * std::cos(angle), o.b * std::sin(angle), 0.0f);
    const float ct = std::cos(deg(o.tilt)), st = std::sin(deg(o.tilt));
    p = Vector(p.x, p.y * ct - p.z * st, p.y * st + p.z * ct);
    const float cz = std::cos(deg(o.turn)), sz = std::sin(deg(o.turn));
    return Vector(p.x * cz - p.y * sz, p.x * sz + p.y * cz, p.z);
}

// Keys on the orbit at frames that divide 300 evenly, closing the loop.
Track<VectorKeyDesc> orbitTrack(const Orbit& o) {
    // 12 keys per turn for one turn, 10 for two, 10 for three: 25, 15 and 10 frames apart.
    const int perTurn = o.turns == 1 ? 12 : 10;
    const int count = perTurn * o.turns;
    Track<VectorKeyDesc> t;
    t.loop = Loop::Closed;
    for (int k = 0; k <= count; ++k) {
        const float angle = deg(o.phase) + 2.0f * kPi * static_cast<float>(k % count) / perTurn;
        t.keys.push_back(vectorKey(static_cast<uint32_t>(k * static_cast<int>(kLastFrame) / count), orbitPoint(o, angle)));
    }
    return t;
}

// A continuous spin about an axis: quarter turns, wrapping at the last frame.
Track<RotationKeyDesc> spin(Vector axis, int quarterTurns, uint32_t span) {
    std::vector<std::pair<uint32_t, float>> keys;
    for (int k = 0; k <= quarterTurns; ++k) keys.emplace_back(span * k / quarterTurns, k * kPi / 2.0f);
    return hinge(axis, keys, Loop::Wrap);
}

}  // namespace

void writeFoldScene(OutputDir& out) {
    SceneBuilder scene;
    scene.setSegment(0, kLastFrame);
    scene.addMaterial({"SUN", Fcol(1, 1, 1), Fcol(1, 0.8f, 0.3f), Fcol(1, 1, 1), {}, std::string(kLavaMap), {}});
    scene.addMaterial({"EARTH", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kPlanetMap), {}});
    scene.addMaterial({"STONE", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kMarbleMapName), {}});
    scene.addMaterial({"STEEL", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kMetalMap), {}});
    scene.addMaterial({"CHROME", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kChromeMap),
                       std::string(kChromeMap)});
    scene.addMaterial({"ICE", Fcol(0.5f, 0.6f, 0.8f), Fcol(0.6f, 0.8f, 1.0f), Fcol(1, 1, 1), {}, {}, {}});
    scene.addMaterial({"RUST", Fcol(0.5f, 0.3f, 0.2f), Fcol(0.9f, 0.45f, 0.25f), Fcol(1, 1, 1), {}, {}, {}});
    scene.addMaterial({"SPARK", Fcol(1, 1, 1), Fcol(0.6f, 0.9f, 1.0f), Fcol(1, 1, 1), int16_t{60}, {}, {}});

    // The sun: a modest sphere (68 vertices) at the origin, turning slowly. The show draws it
    // unlit, so its texture is its colour.
    {
        ObjectDesc sun;
        sun.name = "Sun";
        sun.geometry = sphere(18.0f, 7, 10);
        sun.material = "SUN";
        sun.tracks.rotation = spin(Vector(0, 0, 1), 4, kLastFrame);
        scene.addObject(sun);
    }

    // Worlds on tilted orbits.
    const struct {
        const char* name;
        const char* material;
        float radius;
        Orbit orbit;
    } worlds[] = {
        {"Mercur", "RUST", 5.0f, {85, 80, 8, 0, 3, 0}},      {"Venus", "STONE", 7.0f, {110, 105, -12, 40, 2, 90}},
        {"Terra", "EARTH", 9.0f, {150, 140, 5, 10, 1, 200}},  {"Mars", "RUST", 6.0f, {175, 165, 18, 70, 1, 30}},
        {"Jupiter", "STONE", 13.0f, {215, 200, -6, 120, 1, 130}}, {"Comet", "ICE", 4.0f, {230, 90, 35, 160, 1, 300}},
        {"Probe", "STEEL", 4.0f, {125, 125, 70, 0, 2, 45}},   {"Mirror", "CHROME", 6.0f, {190, 150, -40, 200, 1, 250}},
    };
    for (const auto& w : worlds) {
        ObjectDesc o;
        o.name = w.name;
        o.geometry = std::string(w.name) == "Probe" ? box(Vector(4, 4, 7)) : sphere(w.radius * 1.4f, 6, 10);
        o.material = w.material;
        o.tracks.position = orbitTrack(w.orbit);
        o.tracks.rotation = spin(Vector(0.2f, 0.0f, 1.0f), 8, kLastFrame);
        if (std::string(w.name) == "Comet") {
            // The comet blinks out behind the sun and back.
            o.tracks.hide = {120, 150, 250, 262};
        }
        scene.addObject(o);
    }

    // Two worlds with moons: a dummy carries each system round the sun, the planet and its moons
    // turn inside it, so the moons' trails curl into loops.
    const struct {
        const char* name;
        Orbit orbit;
        float planetRadius;
        int moons;
    } systems[] = {{"Saturn", {260, 250, 10, 80, 1, 60}, 11.0f, 3}, {"Uranus", {140, 130, -25, 300, 1, 160}, 8.0f, 2}};
    for (const auto& s : systems) {
        Tracks carrier;
        carrier.position = orbitTrack(s.orbit);
        carrier.rotation = spin(Vector(0, 0, 1), 4 * 3, kLastFrame);  // three turns: the moons circle
        const int system = scene.addDummy(std::string(s.name) + "Rendszer", -1, Vector(0, 0, 0), carrier);
        ObjectDesc planet;
        planet.name = s.name;
        planet.geometry = sphere(s.planetRadius, 6, 10);
        if (std::string(s.name) == "Saturn") planet.geometry.append(torus(s.planetRadius * 1.8f, 1.5f, 16, 3));
        planet.material = "STONE";
        planet.parent = system;
        scene.addObject(planet);
        for (int m = 0; m < s.moons; ++m) {
            ObjectDesc moon;
            moon.name = std::string(s.name) + "Hold" + std::to_string(m + 1);
            moon.geometry = sphere(2.5f, 4, 6);
            moon.material = m % 2 ? "ICE" : "STEEL";
            moon.parent = system;
            const float angle = 2.0f * kPi * m / s.moons;
            const float r = s.planetRadius * 2.6f + 7.0f * m;
            moon.tracks.position.keys = {vectorKey(0, Vector(r * std::cos(angle), r * std::sin(angle), 4.0f * m - 4.0f))};
            scene.addObject(moon);
        }
    }

    // Sparks on figure-of-eight paths through the whole system, glowing (additive).
    for (int i = 0; i < 6; ++i) {
        ObjectDesc spark;
        spark.name = "Szikra" + std::to_string(i + 1);
        spark.geometry = box(Vector(2.5f, 2.5f, 2.5f));
        spark.material = "SPARK";
        Track<VectorKeyDesc> path;
        path.loop = Loop::Closed;
        const float phase = 2.0f * kPi * i / 6;
        for (int k = 0; k <= 24; ++k) {
            const float a = 2.0f * kPi * (k % 24) / 24.0f;
            const Vector p(240.0f * std::sin(a + phase), 120.0f * std::sin(2.0f * a + phase),
                           70.0f * std::sin(3.0f * a + phase * 2.0f));
            // Tension and bias vary along the path, so each spark surges and lingers.
            path.keys.push_back(vectorKey(static_cast<uint32_t>(k * kLastFrame / 24), p,
                                          tcb(0.2f * std::sin(a * 2.0f), 0.0f, 0.3f * std::cos(a))));
        }
        spark.tracks.position = path;
        spark.tracks.rotation = spin(Vector(1, 1, 0), 12, kLastFrame);
        spark.tracks.scale.loop = Loop::Closed;
        spark.tracks.scale.keys = {vectorKey(0, Vector(1, 1, 1)), vectorKey(75, Vector(1.6f, 1.6f, 1.6f)),
                                   vectorKey(150, Vector(1, 1, 1)), vectorKey(225, Vector(0.7f, 0.7f, 0.7f)),
                                   vectorKey(300, Vector(1, 1, 1))};
        scene.addObject(spark);
    }

    // The camera circles the system once over the loop, rising and sinking; its field of view
    // breathes (the show sets its own field of view when it draws).
    Tracks camera, target;
    camera.position.loop = Loop::Closed;
    for (int k = 0; k <= 12; ++k) {
        const float a = 2.0f * kPi * (k % 12) / 12.0f;
        camera.position.keys.push_back(vectorKey(static_cast<uint32_t>(k * 25),
                                                 Vector(300.0f * std::cos(a), 300.0f * std::sin(a), 110.0f + 60.0f * std::sin(2.0f * a))));
    }
    camera.fov.loop = Loop::Closed;
    camera.fov.keys = {scalarKey(0, 70.0f), scalarKey(100, 85.0f, eased(0.5f, 0.5f)), scalarKey(200, 60.0f),
                       scalarKey(300, 70.0f)};
    target.position.loop = Loop::Closed;
    target.position.keys = {vectorKey(0, Vector(0, 0, 0)), vectorKey(150, Vector(20, -10, 10)), vectorKey(300, Vector(0, 0, 0))};
    scene.addCamera("Kamera", camera.position.keys[0].value, Vector(0, 0, 0), 0.0f, 28.0f, camera, target);

    // Sunlight from the sun itself, flickering warm, and a faint blue ambient.
    Tracks sunlight;
    sunlight.colour.loop = Loop::Closed;
    sunlight.colour.keys = {colourKey(0, Fcol(1.0f, 0.9f, 0.7f)), colourKey(50, Fcol(1.0f, 0.75f, 0.45f)),
                            colourKey(120, Fcol(1.0f, 0.95f, 0.8f)), colourKey(200, Fcol(0.95f, 0.7f, 0.4f)),
                            colourKey(300, Fcol(1.0f, 0.9f, 0.7f))};
    scene.addLight("Napfeny", Vector(0, 0, 0), Fcol(1.0f, 0.9f, 0.7f), sunlight);
    Tracks ambient;
    ambient.colour.keys = {colourKey(0, Fcol(0.12f, 0.14f, 0.22f))};
    scene.addAmbient(Fcol(0.12f, 0.14f, 0.22f), ambient);

    out.write("fold.3ds", scene.bytes());
}

}  // namespace player::showgen
