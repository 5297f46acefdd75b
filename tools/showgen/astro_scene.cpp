// "astro0.3ds": a planet with a moon, a ring and a station, lit by a spotlight from its sun. The
// show loads and prepares it (far distance 20000) but no part draws it; it is complete all the
// same: camera, key-frame segment, looping animation, a spotlight with its target node.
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
constexpr uint32_t kLastFrame = 400;

}  // namespace

void writeAstroScene(OutputDir& out) {
    SceneBuilder scene;
    scene.setSegment(0, kLastFrame);
    scene.addMaterial({"PLANET", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kPlanetMap), {}});
    scene.addMaterial({"MOON", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kMarbleMapName), {}});
    scene.addMaterial({"RING", Fcol(0.6f, 0.55f, 0.5f), Fcol(0.9f, 0.8f, 0.6f), Fcol(1, 1, 1), int16_t{40}, {}, {}});
    scene.addMaterial({"HULL", Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, std::string(kMetalMap), std::string(kChromeMap)});

    ObjectDesc planet;
    planet.name = "Bolygo";
    planet.geometry = sphere(1200.0f, 12, 24);
    planet.material = "PLANET";
    std::vector<std::pair<uint32_t, float>> day;
    for (int k = 0; k <= 4; ++k) day.emplace_back(static_cast<uint32_t>(k * 100), k * kPi / 2.0f);
    planet.tracks.rotation = hinge(Vector(0.0f, 0.4f, 1.0f), day, Loop::Wrap);
    const int planetNode = scene.addObject(planet);

    ObjectDesc ring;
    ring.name = "Gyuru";
    ring.geometry = torus(2000.0f, 90.0f, 48, 4);
    ring.geometry.scale(Vector(1.0f, 1.0f, 0.15f));
    ring.material = "RING";
    ring.parent = planetNode;
    scene.addObject(ring);

    // The moon's orbit: a dummy turning once per loop carries it.
    Tracks orbit;
    std::vector<std::pair<uint32_t, float>> month;
    for (int k = 0; k <= 4; ++k) month.emplace_back(static_cast<uint32_t>(k * 100), -k * kPi / 2.0f);
    orbit.rotation = hinge(Vector(0, 0, 1), month, Loop::Wrap);
    const int orbitNode = scene.addDummy("Palya", -1, Vector(0, 0, 0), orbit);
    ObjectDesc moon;
    moon.name = "Hold";
    moon.geometry = sphere(300.0f, 8, 14);
    moon.material = "MOON";
    moon.parent = orbitNode;
    moon.tracks.position.keys = {vectorKey(0, Vector(4200.0f, 0.0f, 600.0f))};
    scene.addObject(moon);

    // A station drifting past, appearing when it comes round the planet.
    ObjectDesc station;
    station.name = "Allomas";
    station.geometry = cylinder(60.0f, 60.0f, 400.0f, 10);
    station.geometry.translate(Vector(0, 0, -200));
    Geometry panels = box(Vector(400.0f, 8.0f, 90.0f));
    station.geometry.append(panels);
    station.material = "HULL";
    station.tracks.position.loop = Loop::Closed;
    station.tracks.position.keys = {vectorKey(0, Vector(-2600, -1800, 900)), vectorKey(200, Vector(2600, -1500, 400)),
                                    vectorKey(400, Vector(-2600, -1800, 900))};
    station.tracks.rotation = hinge(Vector(1, 0, 0), {{0, 0.0f}, {200, kPi}, {400, 2.0f * kPi}}, Loop::Wrap);
    station.tracks.hide = {180, 230};
    scene.addObject(station);

    Tracks camera, target;
    camera.position.loop = Loop::Closed;
    camera.position.keys = {vectorKey(0, Vector(0, -7000, 1500)), vectorKey(200, Vector(3000, -6000, 2500)),
                            vectorKey(400, Vector(0, -7000, 1500))};
    camera.fov.keys = {scalarKey(0, 46.0f)};
    camera.roll.keys = {scalarKey(0, 5.0f)};
    scene.addCamera("Kamera", camera.position.keys[0].value, Vector(0, 0, 0), 5.0f, 50.0f, camera, Tracks{});

    // Sunlight as a spotlight aimed at the planet, its colour warming over the loop.
    Tracks sun;
    sun.colour.loop = Loop::Closed;
    sun.colour.keys = {colourKey(0, Fcol(1.0f, 1.0f, 0.95f)), colourKey(200, Fcol(1.0f, 0.85f, 0.7f)),
                       colourKey(400, Fcol(1.0f, 1.0f, 0.95f))};
    scene.addSpotlight("Nap", Vector(-9000, -6000, 4000), Vector(0, 0, 0), Fcol(1.0f, 1.0f, 0.95f), 20.0f, 30.0f, sun, Tracks{});
    scene.addAmbient(Fcol(0.05f, 0.05f, 0.1f), Tracks{});

    out.write("astro0.3ds", scene.bytes());
}

}  // namespace player::showgen
