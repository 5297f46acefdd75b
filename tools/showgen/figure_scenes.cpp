// The two dancing figures: "test.3ds" (the opening part) and "csajmasik.3ds" (the credits part).
//
// Both share one node layout, so the show finds the forearm ("ALKAR"), hand ("KEZFEJ") and foot
// ("LABFEJ") at the same indices in both: a hip dummy, the torso, the head, the arms and the
// legs, the figure's right side first. The show draws them white and outlined, so what tells
// them apart is their build and their dance.
//
// Timing: the show plays them at 1000/28 frames per second looping over the whole key-frame
// range, 137 frames = 8 beats of the music (3.84 s). The body loops on its own (closed loop
// tracks); the forearm, hand and foot hold a rest pose and play one gesture from their first
// key, because the show restarts them on musical events: the forearm on every clap of
// instrument 47 (every 8 rows, 34 frames), the hand on every second clap, the foot every 8 rows.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "output_dir.h"
#include "scene_builder.h"
#include "scenes.h"

namespace player::showgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kLoopFrames = 137;  // 8 beats at 125 BPM, 1000/28 frames per second

float deg(float degrees) { return degrees * kPi / 180.0f; }

// Frame of beat k (0..8) of the loop, or of half beats with k in halves.
uint32_t beat(float k) { return static_cast<uint32_t>(std::lround(k * kLoopFrames / 8.0f)); }

const Vector kX(1.0f, 0.0f, 0.0f), kY(0.0f, 1.0f, 0.0f), kZ(0.0f, 0.0f, 1.0f);

// Build: sizes of the body parts and how each part is shaped.
struct Build {
    float hipHeight;     // hip joint height above the floor
    float torsoHeight;   // hips to neck
    float shoulderX;     // shoulder joint distance from the middle
    float hipX;          // hip joint distance from the middle
    float upperArm, forearm, thigh, shin;
    float limbRadius;
    bool feminine;       // slimmer waist, skirt, hair
};

// A limb part hanging down from its joint: a tapered tube with a ball at the joint.
Geometry limb(float length, float r0, float r1) {
    Geometry g = cylinder(r1, r0, length, 8);
    g.translate(Vector(0.0f, 0.0f, -length));
    g.append(sphere(r0 * 1.05f, 4, 8));
    return g;
}

Geometry torsoGeometry(const Build& b) {
    const float h = b.torsoHeight;
    std::vector<std::pair<float, float>> profile;
    if (b.feminine) {
        // Skirt flaring from the waist, a narrow waist, the chest, the shoulders.
        profile = {{0.0f, -14.0f}, {17.0f, -14.0f}, {10.0f, -2.0f}, {7.0f, 0.3f * h},
                   {10.0f, 0.65f * h}, {9.0f, 0.9f * h}, {4.0f, h}, {0.0f, h}};
    } else {
        profile = {{0.0f, -8.0f}, {9.0f, -8.0f}, {10.0f, 0.0f}, {9.0f, 0.35f * h},
                   {12.0f, 0.75f * h}, {11.0f, 0.92f * h}, {5.0f, h}, {0.0f, h}};
    }
    Geometry g = lathe(profile, 10);
    // Flatter front to back.
    g.scale(Vector(1.0f, b.feminine ? 0.7f : 0.62f, 1.0f));
    // Shoulder pads: the arms join here.
    for (int side = -1; side <= 1; side += 2) {
        Geometry pad = sphere(b.limbRadius * 1.5f, 4, 8);
        pad.translate(Vector(side * b.shoulderX, 0.0f, h - 6.0f));
        g.append(pad);
    }
    return g;
}

Geometry headGeometry(const Build& b) {
    Geometry g = cylinder(3.5f, 3.0f, 6.0f, 8);
    Geometry skull = ellipsoid(Vector(7.0f, 8.0f, 9.5f), 6, 10);
    skull.translate(Vector(0.0f, 0.0f, 14.0f));
    g.append(skull);
    // A nose, so the head shows where it faces.
    Geometry nose = box(Vector(1.2f, 2.0f, 2.0f));
    nose.translate(Vector(0.0f, -8.0f, 13.0f));
    g.append(nose);
    if (b.feminine) {
        // A bun of hair at the back of the head.
        Geometry bun = sphere(5.0f, 5, 8);
        bun.translate(Vector(0.0f, 8.0f, 19.0f));
        g.append(bun);
    } else {
        // A visor band round the eyes.
        Geometry visor = torus(7.6f, 1.2f, 12, 4);
        visor.scale(Vector(1.0f, 1.12f, 1.0f)).translate(Vector(0.0f, 0.0f, 15.0f));
        g.append(visor);
    }
    return g;
}

Geometry handGeometry(const Build& b) {
    Geometry palm = box(Vector(1.5f, b.feminine ? 2.6f : 3.2f, 3.8f));
    palm.translate(Vector(0.0f, 0.0f, -4.0f));
    Geometry thumb = box(Vector(1.0f, 1.0f, 2.2f));
    thumb.rotateX(deg(-30.0f)).translate(Vector(0.0f, -3.4f, -2.5f));
    palm.append(thumb);
    palm.append(sphere(b.limbRadius * 0.7f, 3, 6));
    return palm;
}

Geometry footGeometry(const Build& b) {
    // From the ankle forward (-y) to the toes.
    Geometry foot = box(Vector(b.feminine ? 2.6f : 3.4f, 6.0f, 2.0f));
    foot.translate(Vector(0.0f, -4.0f, -2.2f));
    foot.append(sphere(b.limbRadius * 0.8f, 3, 6));
    return foot;
}

// How the figure dances: angles in degrees, right-handed in the file's frame.
struct Dance {
    // Hips: sway (x), bounce depth, twist about z.
    float sway, bounce, twist;
    // Torso lean about y, head nod about x, head tilt about y.
    float lean, nod, tilt;
    // Arm poses: right and left upper arm raised sideways (about y), forward swing (about x).
    float rightRaise, leftRaise, armSwing;
    // Forearm rest bend and gesture peak (about y, outward), hand wave, foot tap.
    float forearmRest, forearmPeak, handWave, footTap;
    // Knee bend at the bottom of a bounce.
    float knee;
    bool stepTouch;  // legs bend one at a time (side steps) instead of together
};

// A closed loop of per-half-beat keys: f(k) gives the value at half beat k (0..16); the last
// key repeats the first so the loop closes.
Track<VectorKeySpec> loopedPositions(const std::function<Vector(int)>& f) {
    Track<VectorKeySpec> t;
    t.loop = Loop::Closed;
    for (int k = 0; k <= 16; ++k) t.keys.push_back(vectorKey(beat(k * 0.5f), f(k % 16)));
    return t;
}

Track<RotationKeySpec> loopedHinge(Vector axis, const std::function<float(int)>& degreesAt, int halfBeatsPerKey = 1) {
    std::vector<std::pair<uint32_t, float>> keys;
    for (int k = 0; k <= 16; k += halfBeatsPerKey) keys.emplace_back(beat(k * 0.5f), deg(degreesAt(k % 16)));
    return hinge(axis, keys, Loop::Closed);
}

std::vector<uint8_t> figureScene(const Build& b, const Dance& d, bool secondFigure) {
    SceneBuilder scene;
    scene.setSegment(0, kLoopFrames);
    MaterialSpec skin{"FIGURA", Fcol(0.6f, 0.6f, 0.6f), Fcol(0.85f, 0.85f, 0.85f), Fcol(1.0f, 1.0f, 1.0f), {}, {}, {}};
    scene.addMaterial(skin);

    const auto object = [&](const std::string& name, Geometry g, int parent, Vector joint, Tracks tracks,
                            bool mirrored = false, Vector pivot = Vector(0.0f, 0.0f, 0.0f)) {
        ObjectSpec o;
        o.name = name;
        o.geometry = std::move(g);
        o.material = "FIGURA";
        o.parent = parent;
        o.pivot = pivot;
        o.mirrored = mirrored;
        o.tracks = std::move(tracks);
        if (o.tracks.position.keys.empty()) o.tracks.position.keys.push_back(vectorKey(0, joint));
        return scene.addObject(o);
    };

    // Hips: a dummy with a pivot, bouncing on every beat and swaying over two.
    Tracks hips;
    hips.position = loopedPositions([&](int k) {
        const float x = d.sway * std::sin(k * kPi / 4.0f);
        const float z = b.hipHeight - ((k % 2) ? d.bounce : 0.0f);
        return Vector(x, 0.0f, z);
    });
    hips.rotation = loopedHinge(kZ, [&](int k) { return d.twist * std::sin(k * kPi / 4.0f); }, 2);
    const int hipNode = scene.addDummy("CSIPO", -1, Vector(0.0f, 0.0f, 2.0f), hips);

    Tracks torso;
    torso.rotation = loopedHinge(kY, [&](int k) { return d.lean * std::sin(k * kPi / 4.0f + kPi / 2.0f); }, 2);
    const int torsoNode = object("TORZS", torsoGeometry(b), hipNode, Vector(0.0f, 0.0f, 0.0f), torso);

    Tracks head;
    head.rotation = loopedHinge(secondFigure ? kY : kX, [&](int k) {
        return secondFigure ? d.tilt * std::sin(k * kPi / 4.0f) : ((k % 2) ? d.nod : 0.0f);
    });
    object("FEJ", headGeometry(b), torsoNode, Vector(0.0f, 0.0f, b.torsoHeight), head, false, Vector(0.0f, 0.0f, 0.5f));

    // Arms: right (at -x) then left (mirrored, at +x). Outward is +y-rotation on the right and
    // -y-rotation on the left.
    for (int side = 0; side < 2; ++side) {
        const float out = side == 0 ? 1.0f : -1.0f;
        const std::string prefix = side == 0 ? "JOBB_" : "BAL_";
        const Vector shoulder(-out * b.shoulderX, 0.0f, b.torsoHeight - 6.0f);
        Tracks upper;
        const float raise = side == 0 ? d.rightRaise : d.leftRaise;
        upper.rotation = loopedHinge(kY, [&](int k) {
            // The raised arm pumps a little on every beat, the other swings wider over two.
            return out * (raise + ((k % 2) ? 8.0f : 0.0f) + d.armSwing * 0.3f * std::sin(k * kPi / 4.0f + side * kPi));
        });
        Geometry upperGeometry = limb(b.upperArm, b.limbRadius, b.limbRadius * 0.85f);
        const int upperNode = object(prefix + "FELKAR", side == 0 ? upperGeometry : upperGeometry.mirroredX(), torsoNode,
                                     shoulder, upper, side == 1);

        // The forearm's gesture: from the rest bend up to the peak and back, eased in and out.
        Tracks fore;
        if (side == 0) {
            fore.rotation = hinge(kY, {{0, deg(d.forearmRest)},
                                       {5, deg(d.forearmPeak)},
                                       {10, deg(d.forearmPeak - 15.0f)},
                                       {20, deg(d.forearmRest)}},
                                  Loop::Clamp, eased(0.3f, 0.3f));
        } else {
            // The left forearm is not restarted by the show: it follows the loop.
            fore.rotation = loopedHinge(kY, [&](int k) { return -(d.forearmRest + ((k % 4) == 1 ? 25.0f : 0.0f)); });
        }
        Geometry foreGeometry = limb(b.forearm, b.limbRadius * 0.85f, b.limbRadius * 0.7f);
        const int foreNode = object(prefix + "ALKAR", side == 0 ? foreGeometry : foreGeometry.mirroredX(), upperNode,
                                    Vector(0.0f, 0.0f, -b.upperArm), fore, side == 1);

        Tracks hand;
        if (side == 0) {
            hand.rotation = hinge(secondFigure ? kZ : kX, {{0, 0.0f},
                                                           {7, deg(d.handWave)},
                                                           {14, deg(-d.handWave)},
                                                           {21, deg(d.handWave * 0.6f)},
                                                           {28, 0.0f}},
                                  Loop::Clamp, tcb(0.0f, 0.0f, 0.0f));
        }
        Geometry handG = handGeometry(b);
        object(prefix + "KEZFEJ", side == 0 ? handG : handG.mirroredX(), foreNode, Vector(0.0f, 0.0f, -b.forearm), hand,
               side == 1);
    }

    // Legs: right (at -x) then left.
    for (int side = 0; side < 2; ++side) {
        const float out = side == 0 ? 1.0f : -1.0f;
        const std::string prefix = side == 0 ? "JOBB_" : "BAL_";
        // Which half beats bend this leg: both on every bounce, or one leg per beat.
        const auto bent = [&](int k) {
            if (!d.stepTouch) return (k % 2) == 1;
            return (k % 4) == (side == 0 ? 1 : 3);
        };
        Tracks thigh;
        thigh.rotation = loopedHinge(kX, [&](int k) { return bent(k) ? -d.knee : 0.0f; });
        Geometry thighG = limb(b.thigh, b.limbRadius * 1.2f, b.limbRadius);
        const int thighNode = object(prefix + "COMB", side == 0 ? thighG : thighG.mirroredX(), hipNode,
                                     Vector(-out * b.hipX, 0.0f, -4.0f), thigh, side == 1);
        Tracks shin;
        shin.rotation = loopedHinge(kX, [&](int k) { return bent(k) ? d.knee * 2.0f : 0.0f; });
        Geometry shinG = limb(b.shin, b.limbRadius, b.limbRadius * 0.75f);
        const int shinNode = object(prefix + "LABSZAR", side == 0 ? shinG : shinG.mirroredX(), thighNode,
                                    Vector(0.0f, 0.0f, -b.thigh), shin, side == 1);
        Tracks foot;
        if (side == 0 && !secondFigure) {
            // A tap: toes up and down, then rest (restarted every 8 rows by the opening part).
            foot.rotation = hinge(kX, {{0, 0.0f}, {5, deg(-d.footTap)}, {11, 0.0f}}, Loop::Clamp);
        } else {
            // Ankles follow the knees so the feet stay flat; the second figure's right foot
            // taps inside the loop (the credits part never restarts it).
            foot.rotation = loopedHinge(kX, [&](int k) {
                const float flat = bent(k) ? -d.knee : 0.0f;
                const bool tap = secondFigure && side == 0 && (k % 8) == 6;
                return flat - (tap ? d.footTap : 0.0f);
            });
        }
        Geometry footG = footGeometry(b);
        object(prefix + "LABFEJ", side == 0 ? footG : footG.mirroredX(), shinNode, Vector(0.0f, 0.0f, -b.shin), foot,
               side == 1);
    }

    // Camera: an easy arc in front of the figure with a touch of roll.
    Tracks camera, target;
    const float radius = 235.0f, height = secondFigure ? 40.0f : 62.0f;
    camera.position.loop = Loop::Closed;
    for (int k = 0; k <= 4; ++k) {
        const float a = deg((secondFigure ? 14.0f : 10.0f) * std::sin(k * kPi / 2.0f) - 90.0f);
        camera.position.keys.push_back(vectorKey(beat(k * 2.0f), Vector(radius * std::cos(a), radius * std::sin(a), height)));
    }
    camera.roll.loop = Loop::Closed;
    camera.roll.keys = {scalarKey(0, 0.0f), scalarKey(beat(2), 2.0f), scalarKey(beat(6), -2.0f), scalarKey(kLoopFrames, 0.0f)};
    camera.fov.keys = {scalarKey(0, 48.0f)};
    target.position.keys = {vectorKey(0, Vector(0.0f, 0.0f, b.hipHeight))};
    scene.addCamera("KAMERA", camera.position.keys[0].value, target.position.keys[0].value, 0.0f, 50.0f, camera, target);

    // A light with a slowly changing colour and the ambient light: the show draws the figures
    // unlit, but the scenes stay complete for any other use.
    Tracks lamp;
    lamp.colour.loop = Loop::Closed;
    lamp.colour.keys = {colourKey(0, Fcol(1.0f, 0.95f, 0.9f)), colourKey(beat(4), Fcol(0.9f, 0.95f, 1.0f)),
                        colourKey(kLoopFrames, Fcol(1.0f, 0.95f, 0.9f))};
    scene.addLight("LAMPA", Vector(-120.0f, -200.0f, 200.0f), Fcol(1.0f, 0.95f, 0.9f), lamp);
    scene.addAmbient(Fcol(0.3f, 0.3f, 0.3f), Tracks{});
    return scene.bytes();
}

}  // namespace

void writeFigureScenes(OutputDir& out) {
    // The opening dancer: square-shouldered, both knees bouncing on every beat, the right fist
    // punching up on the claps.
    const Build dancer{52.0f, 34.0f, 13.0f, 6.0f, 18.0f, 16.0f, 23.0f, 22.0f, 3.8f, false};
    const Dance pump{3.0f, 3.5f, 12.0f, 5.0f, 10.0f, 0.0f, 75.0f, 15.0f, 30.0f,
                     25.0f, 140.0f, 35.0f, 30.0f, 22.0f, false};
    out.write("test.3ds", figureScene(dancer, pump, false));

    // The credits dancer: slimmer, in a skirt, stepping side to side with the head tilting, the
    // right hand waving over her head.
    const Build stepper{50.0f, 32.0f, 11.0f, 5.0f, 17.0f, 15.0f, 22.0f, 22.0f, 3.0f, true};
    const Dance wave{6.0f, 2.0f, 20.0f, 8.0f, 0.0f, 10.0f, 150.0f, 40.0f, 20.0f,
                     50.0f, 110.0f, 45.0f, 20.0f, 18.0f, true};
    out.write("csajmasik.3ds", figureScene(stepper, wave, true));
}

}  // namespace player::showgen
