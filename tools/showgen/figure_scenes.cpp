// The two dancing figures: "test.3ds" (the opening part) and "csajmasik.3ds" (the credits part).
//
// Both share one node layout, so the show finds the forearm ("ALKAR"), hand ("KEZFEJ") and foot
// ("LABFEJ") at the same indices in both: a hip dummy, the torso, the head, the arms and the
// legs, the figure's right side first. The show draws them white and outlined, so what tells
// them apart is their build, their dance and the camera that films them.
//
// Timing: the show plays them at 1000/28 frames per second from the start of their part and
// loops over the whole key-frame range, so each figure's range is as long as its part and the
// routine never repeats: the opening's ten orders (76.8 s, 2743 frames), the credits' four
// (30.72 s). A beat (four rows of the music, 0.48 s) is 120/7 frames; a new move starts with
// every second order (32 beats). The forearm, hand and foot of the right side hold a rest pose
// and play one gesture from their first key, because the show restarts them on musical events:
// the forearm on every clap of instrument 47 (every 8 rows), the hand on every second clap, the
// opening's foot every 8 rows; they ride on top of the routine as accents.
#include <cmath>
#include <algorithm>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "output_dir.h"
#include "raster.h"
#include "scene_builder.h"
#include "scenes.h"
#include "texture_maps.h"

namespace player::showgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kFramesPerBeat = 480.0 / 28.0;  // 0.48 s at 28 ms a frame
constexpr int kBeatsPerOrder = 16;
constexpr int kBeatsPerSection = 32;             // a move lasts two orders

float deg(float degrees) { return degrees * kPi / 180.0f; }

// Frame of beat `b` from the start of the part (fractions allowed).
uint32_t beatFrame(double b) { return static_cast<uint32_t>(std::lround(b * kFramesPerBeat)); }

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

// One moment of a routine: angles in degrees, right-handed in the file's frame (the figure faces
// -y, its right side is at -x, z is up); lengths in scene units.
struct Pose {
    Vector travel{0.0f, 0.0f, 0.0f};  // hips off their place on the floor; z lifts them (a jump)
    float turn = 0.0f;                // the whole body about z
    float bow = 0.0f, side = 0.0f, twist = 0.0f;  // torso: forward, towards the figure's left, about z
    float nod = 0.0f, tilt = 0.0f, look = 0.0f;   // head: down, sideways, about z
    float raise[2] = {10.0f, 10.0f};  // upper arms out sideways (right, left): 90 level, 170 overhead
    float reach[2] = {0.0f, 0.0f};    // upper arms forward
    float elbow = 25.0f;              // left forearm bend (the right one is the show's to move)
    float knee[2] = {0.0f, 0.0f};     // knee bends, the foot kept flat
    float lift[2] = {0.0f, 0.0f};     // thighs forward beyond the knee bend (negative: back)
    float spread[2] = {0.0f, 0.0f};   // legs out sideways
    float point = 0.0f;               // the right toes pointing down (the credits dancer's tap)
};

Pose mixPoses(const Pose& a, const Pose& b, float t) {
    const auto m = [t](float x, float y) { return x + (y - x) * t; };
    Pose p;
    p.travel = a.travel + (b.travel - a.travel) * t;
    p.turn = m(a.turn, b.turn);
    p.bow = m(a.bow, b.bow);
    p.side = m(a.side, b.side);
    p.twist = m(a.twist, b.twist);
    p.nod = m(a.nod, b.nod);
    p.tilt = m(a.tilt, b.tilt);
    p.look = m(a.look, b.look);
    for (int i = 0; i < 2; ++i) {
        p.raise[i] = m(a.raise[i], b.raise[i]);
        p.reach[i] = m(a.reach[i], b.reach[i]);
        p.knee[i] = m(a.knee[i], b.knee[i]);
        p.lift[i] = m(a.lift[i], b.lift[i]);
        p.spread[i] = m(a.spread[i], b.spread[i]);
    }
    p.elbow = m(a.elbow, b.elbow);
    p.point = m(a.point, b.point);
    return p;
}

float smooth01(double x) {
    const float t = static_cast<float>(std::clamp(x, 0.0, 1.0));
    return t * t * (3.0f - 2.0f * t);
}

// 1 on every beat falling to 0 half way to the next: where the weight sinks.
float onBeat(double b) { return static_cast<float>(0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * b)); }

// A pulse of width `w` beats centred on `at`, eased: 0 outside, 1 at the centre.
float pulse(double b, double at, double w) { return 1.0f - smooth01(std::fabs(b - at) / (w * 0.5)); }

float wave(double b, double period, double phase = 0.0) {
    return static_cast<float>(std::sin(2.0 * std::numbers::pi * (b / period + phase)));
}

// A move: the pose `b` beats into its section (0..32).
using Move = std::function<Pose(double)>;

// A routine: one move per section, each blending out of the one before over its first two
// beats so the figure never jumps between poses.
Pose routinePose(const std::vector<Move>& moves, double b) {
    const int section = std::clamp(static_cast<int>(b / kBeatsPerSection), 0, static_cast<int>(moves.size()) - 1);
    const double local = b - section * kBeatsPerSection;
    Pose p = moves[static_cast<size_t>(section)](local);
    if (section > 0 && local < 2.0)
        p = mixPoses(moves[static_cast<size_t>(section) - 1](local + kBeatsPerSection), p, smooth01(local / 2.0));
    return p;
}

// The opening dancer's routine, orders 0-9: five moves.
std::vector<Move> openingRoutine() {
    return {
        // Orders 0-1, under the fade-in: head bowed and still, then looking up and letting the
        // weight rock from foot to foot, the swing growing.
        [](double b) {
            Pose p;
            const float grow = smooth01((b - 4.0) / 12.0);
            p.nod = 25.0f * (1.0f - smooth01((b - 2.0) / 4.0));
            p.travel = Vector(5.0f * grow * wave(b, 4.0), 0.0f, 0.0f);
            p.side = -4.0f * grow * wave(b, 4.0);
            p.tilt = 6.0f * grow * wave(b, 4.0, 0.1);
            const float dip = grow * onBeat(b);
            p.knee[0] = p.knee[1] = 4.0f + 14.0f * dip;
            p.reach[0] = 20.0f * grow * wave(b, 4.0);
            p.reach[1] = -p.reach[0];
            p.raise[0] = p.raise[1] = 10.0f + 8.0f * dip;
            p.twist = 8.0f * grow * wave(b, 4.0);
            return p;
        },
        // Orders 2-3: side steps travelling across the stage, one knee up with each beat, the
        // arms pumping against the legs.
        [](double b) {
            Pose p;
            const int leg = static_cast<int>(std::floor(b)) % 2;  // right leg on even beats
            const double into = b - std::floor(b);
            const float up = static_cast<float>(std::sin(std::numbers::pi * into));
            p.travel = Vector(-28.0f * wave(b, 16.0), -10.0f * wave(b, 16.0, 0.25), 0.0f);
            p.knee[leg] = 30.0f * up;
            p.lift[leg] = 25.0f * up;
            p.knee[1 - leg] = 8.0f * onBeat(b);
            p.reach[leg] = -30.0f * up;
            p.reach[1 - leg] = 40.0f * up;
            p.raise[0] = p.raise[1] = 25.0f;
            p.twist = (leg == 0 ? -12.0f : 12.0f) * up;
            p.turn = 25.0f * wave(b, 16.0);  // facing where she goes
            p.tilt = 8.0f * wave(b, 2.0, 0.25);
            p.nod = 6.0f * onBeat(b);
            return p;
        },
        // Orders 4-5: turns. Each bar of eight beats: a full turn to the right with the arms
        // opening, a pose, a full turn back to the left, a pose; the knees keep the beat.
        [](double b) {
            Pose p;
            const double bar = std::fmod(b, 8.0);
            const float out = smooth01(bar / 1.0) * (1.0f - smooth01((bar - 7.0) / 1.0));
            const float right = smooth01((bar - 0.5) / 2.5);
            const float left = smooth01((bar - 4.5) / 2.5);
            p.turn = 360.0f * (right - left);
            p.raise[0] = p.raise[1] = 20.0f + 70.0f * out;
            p.reach[0] = p.reach[1] = 15.0f * out;
            p.knee[0] = p.knee[1] = 6.0f + 16.0f * onBeat(b);
            p.bow = -6.0f * out;  // chest up while turning
            p.side = 10.0f * pulse(bar, 3.75, 1.5) - 10.0f * pulse(bar, 7.75, 1.5);
            p.look = -20.0f * (pulse(bar, 1.5, 2.0) - pulse(bar, 5.5, 2.0));
            p.spread[0] = p.spread[1] = 8.0f * out;
            return p;
        },
        // Orders 6-7: arm waves overhead, the torso leaning into each wave, the hips answering.
        [](double b) {
            Pose p;
            const float w = wave(b, 4.0);
            p.raise[0] = 140.0f + 25.0f * w;
            p.raise[1] = 140.0f - 25.0f * w;
            p.reach[0] = 15.0f * wave(b, 2.0);
            p.reach[1] = -p.reach[0];
            p.elbow = 20.0f + 30.0f * (0.5f + 0.5f * wave(b, 2.0));
            p.side = 14.0f * w;
            p.travel = Vector(-9.0f * w, 0.0f, 0.0f);
            p.tilt = -10.0f * w;
            p.nod = -10.0f;  // looking up at the hands
            p.knee[0] = p.knee[1] = 8.0f + 18.0f * onBeat(b);
            p.turn = 20.0f * wave(b, 16.0);
            p.twist = 10.0f * wave(b, 8.0);
            return p;
        },
        // Orders 8-9: crouch and jump every four beats through order 8, then gathering and a
        // deep bow held into the fade-out.
        [](double b) {
            Pose p;
            if (b < 16.0) {
                const double c = std::fmod(b, 4.0);
                const float down = smooth01(c / 2.0) * (1.0f - smooth01((c - 2.0) / 0.6));
                const float air = pulse(c, 2.9, 1.2);
                const float land = pulse(c, 3.6, 0.8);
                p.knee[0] = p.knee[1] = 65.0f * down + 45.0f * air + 30.0f * land;
                p.lift[0] = p.lift[1] = 25.0f * air;
                p.travel = Vector(0.0f, 0.0f, 30.0f * air);
                p.bow = 30.0f * down + 10.0f * land;
                p.reach[0] = p.reach[1] = 60.0f * down;
                p.raise[0] = p.raise[1] = 15.0f + 150.0f * air;
                p.spread[0] = p.spread[1] = 18.0f * air;
                p.nod = 15.0f * down - 15.0f * air;
                p.turn = 90.0f * static_cast<float>(std::floor(b / 4.0) - (b >= 12.0 ? 3.0 : 0.0));
                if (b >= 12.0) p.turn = 270.0f + 90.0f * smooth01((b - 12.0) / 3.0);
                return p;
            }
            const double c = b - 16.0;
            p.turn = 360.0f;
            p.knee[0] = p.knee[1] = 8.0f * onBeat(c) * (1.0f - smooth01((c - 3.0) / 1.0));
            const float gather = smooth01(c / 3.0);
            p.raise[0] = p.raise[1] = 10.0f + 60.0f * gather * (1.0f - smooth01((c - 4.0) / 2.0));
            const float bow = smooth01((c - 4.0) / 3.0);
            p.bow = 55.0f * bow;
            p.nod = 20.0f * bow;
            p.reach[0] = 55.0f * bow;
            p.raise[0] += 10.0f * bow;
            p.reach[1] = -35.0f * bow;
            p.knee[0] = p.knee[1] = p.knee[0] + 10.0f * bow;
            p.lift[1] = -12.0f * bow;  // the left foot drawn back
            return p;
        },
    };
}

// The credits dancer's routine, orders 34-37: two moves of her own.
std::vector<Move> creditsRoutine() {
    return {
        // Orders 34-35: rocking steps with a port de bras, one arm sweeping overhead while the
        // other floats low, changing every four beats; the body turning slowly to each side.
        [](double b) {
            Pose p;
            const int leg = static_cast<int>(std::floor(b / 2.0)) % 2;
            const double into = std::fmod(b, 2.0);
            const float up = static_cast<float>(std::sin(std::numbers::pi * into / 2.0));
            p.knee[leg] = 25.0f * up;
            p.lift[leg] = 10.0f * up;
            p.point = leg == 0 ? 25.0f * up : 0.0f;
            p.knee[1 - leg] = 6.0f * onBeat(b);
            p.travel = Vector(-10.0f * wave(b, 4.0, 0.25), 0.0f, 0.0f);
            const float swap = wave(b, 8.0);
            p.raise[0] = 90.0f + 70.0f * swap;
            p.raise[1] = 90.0f - 70.0f * swap;
            p.reach[0] = p.reach[1] = 25.0f;
            p.elbow = 35.0f;
            p.side = -12.0f * swap;
            p.tilt = 14.0f * swap;
            p.turn = 40.0f * wave(b, 16.0);
            p.twist = -10.0f * wave(b, 4.0);
            return p;
        },
        // Orders 36-37: pirouettes with rounded arms, a kick to each side, then a curtsey held
        // into the fade.
        [](double b) {
            Pose p;
            if (b < 24.0) {
                const double bar = std::fmod(b, 8.0);
                const float spin = smooth01((bar - 0.5) / 2.0);
                const float round = pulse(bar, 1.5, 3.5);
                p.turn = 360.0f * (static_cast<float>(std::floor(b / 8.0)) + spin);
                p.raise[0] = p.raise[1] = 50.0f + 110.0f * round;
                p.reach[0] = p.reach[1] = 35.0f * round;
                p.elbow = 30.0f + 40.0f * round;
                p.knee[1] = 35.0f * round;
                p.lift[1] = 30.0f * round;  // the left foot drawn up to the knee
                p.spread[1] = 25.0f * round;
                const float kickR = pulse(bar, 4.5, 1.4), kickL = pulse(bar, 6.5, 1.4);
                p.lift[0] = 70.0f * kickR;
                p.lift[1] += 70.0f * kickL;
                p.point = 30.0f * kickR;
                p.raise[0] += 70.0f * (kickR + kickL);
                p.raise[1] += 70.0f * (kickR + kickL);
                p.bow = -10.0f * (kickR + kickL);
                p.knee[0] = 6.0f * onBeat(b) * (1.0f - round);
                return p;
            }
            const double c = b - 24.0;
            const float dip = smooth01(c / 2.0);
            p.turn = 1080.0f;
            p.lift[1] = -30.0f * dip;  // the left leg crossed behind
            p.spread[1] = -15.0f * dip;
            p.knee[0] = 30.0f * dip;
            p.knee[1] = 20.0f * dip;
            p.bow = 18.0f * dip;
            p.nod = 18.0f * dip;
            p.raise[0] = p.raise[1] = 40.0f * dip + 10.0f;
            p.reach[0] = p.reach[1] = 15.0f * dip;
            p.tilt = 10.0f * dip;
            return p;
        },
    };
}

// The camera's place round the figure: `around` degrees from straight in front (positive to
// the figure's left), `distance` from the point it looks at, `height` above the floor.
struct Shot {
    float around, distance, height;
    Vector target;  // the point looked at
    float fov, roll;
};

Shot mixShots(const Shot& a, const Shot& b, float t) {
    const auto m = [t](float x, float y) { return x + (y - x) * t; };
    return {m(a.around, b.around), m(a.distance, b.distance), m(a.height, b.height),
            a.target + (b.target - a.target) * t, m(a.fov, b.fov), m(a.roll, b.roll)};
}

Vector shotPosition(const Shot& s) {
    const float a = deg(s.around);
    return s.target + Vector(s.distance * std::sin(a), -s.distance * std::cos(a), 0.0f) +
           Vector(0.0f, 0.0f, s.height - s.target.z);
}

// Camera moves: the shot at each listed beat; between two the move eases out and in, so every
// move starts and stops on its beat. Keys every two beats follow the eased path.
void filmMoves(Tracks& camera, Tracks& target, const std::vector<std::pair<double, Shot>>& plan, double lastBeat) {
    for (double b = 0.0; b <= lastBeat + 1e-9; b += 2.0) {
        size_t i = 0;
        while (i + 1 < plan.size() && plan[i + 1].first <= b) ++i;
        Shot s = plan[i].second;
        if (i + 1 < plan.size()) {
            const double span = plan[i + 1].first - plan[i].first;
            s = mixShots(s, plan[i + 1].second, smooth01((b - plan[i].first) / span));
        }
        const uint32_t f = beatFrame(b);
        camera.position.keys.push_back(vectorKey(f, shotPosition(s)));
        target.position.keys.push_back(vectorKey(f, s.target));
        camera.fov.keys.push_back(scalarKey(f, s.fov));
        camera.roll.keys.push_back(scalarKey(f, s.roll));
    }
}

struct Routine {
    std::vector<Move> moves;
    double beats;                               // the part's length
    std::vector<std::pair<double, Shot>> shots;  // the camera plan
    bool tapsOwnFoot;                           // the right foot follows the routine (no show restarts)
    std::vector<std::string> pools;             // the stage's colour map for each move
    int firstPool;                              // the index of the first in kPoolMaps
};

// Both figures carry this many stage pools (the node layouts must match); a scene with fewer
// moves keeps the rest hidden.
constexpr int kPools = 5;

std::vector<uint8_t> figureScene(const Build& b, const Routine& routine, const std::string& material) {
    SceneBuilder scene;
    const uint32_t lastFrame = beatFrame(routine.beats) + 1;
    scene.setSegment(0, lastFrame);
    scene.addMaterial({"FIGURA", Fcol(0.6f, 0.6f, 0.6f), Fcol(0.85f, 0.85f, 0.85f), Fcol(1.0f, 1.0f, 1.0f), {}, material, {}});

    // One pose every half beat over the whole part.
    std::vector<std::pair<uint32_t, Pose>> poses;
    for (int h = 0; h <= static_cast<int>(routine.beats * 2.0); ++h)
        poses.emplace_back(beatFrame(h * 0.5), routinePose(routine.moves, h * 0.5));

    using Angles = std::function<std::vector<Turn>(const Pose&)>;
    const auto track = [&](const Angles& angles) {
        std::vector<std::pair<uint32_t, std::vector<Turn>>> keys;
        for (const auto& [frame, pose] : poses) keys.emplace_back(frame, angles(pose));
        return orientations(keys);
    };
    const auto object = [&](const std::string& name, Geometry g, int parent, Vector joint, Tracks tracks,
                            bool mirrored = false, Vector pivot = Vector(0.0f, 0.0f, 0.0f)) {
        ObjectDesc o;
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

    // Leg extent below the hip joint for a knee bend and a thigh lift: the hips sit on the leg
    // that reaches lowest, so a bent knee lowers the body instead of lifting the foot.
    const auto reach = [&](const Pose& p, int side) {
        const float thigh = deg(p.knee[side] + p.lift[side]), shin = deg(p.knee[side] - p.lift[side]);
        return (b.thigh * std::cos(thigh) + b.shin * std::cos(shin)) * std::cos(deg(p.spread[side]));
    };
    Tracks hips;
    for (const auto& [frame, p] : poses) {
        const float sink = b.thigh + b.shin - std::max(reach(p, 0), reach(p, 1));
        hips.position.keys.push_back(vectorKey(frame, Vector(p.travel.x, p.travel.y, b.hipHeight - sink + p.travel.z)));
    }
    hips.rotation = track([](const Pose& p) { return std::vector<Turn>{{kZ, deg(p.turn)}}; });
    const int hipNode = scene.addDummy("CSIPO", -1, Vector(0.0f, 0.0f, 2.0f), hips);

    Tracks torso;
    torso.rotation = track([](const Pose& p) {
        return std::vector<Turn>{{kZ, deg(p.twist)}, {kY, deg(-p.side)}, {kX, deg(p.bow)}};
    });
    const int torsoNode = object("TORZS", torsoGeometry(b), hipNode, Vector(0.0f, 0.0f, 0.0f), torso);

    Tracks head;
    head.rotation = track([](const Pose& p) {
        return std::vector<Turn>{{kZ, deg(p.look)}, {kY, deg(-p.tilt)}, {kX, deg(p.nod)}};
    });
    object("FEJ", headGeometry(b), torsoNode, Vector(0.0f, 0.0f, b.torsoHeight), head, false, Vector(0.0f, 0.0f, 0.5f));

    // Arms: right (at -x) then left (mirrored, at +x). Outward is +y-rotation on the right and
    // -y-rotation on the left; forward is -x-rotation on both.
    for (int side = 0; side < 2; ++side) {
        const float out = side == 0 ? 1.0f : -1.0f;
        const std::string prefix = side == 0 ? "JOBB_" : "BAL_";
        const Vector shoulder(-out * b.shoulderX, 0.0f, b.torsoHeight - 6.0f);
        Tracks upper;
        upper.rotation = track([&](const Pose& p) {
            return std::vector<Turn>{{kY, out * deg(p.raise[side])}, {kX, deg(-p.reach[side])}};
        });
        Geometry upperGeometry = limb(b.upperArm, b.limbRadius, b.limbRadius * 0.85f);
        const int upperNode = object(prefix + "FELKAR", side == 0 ? upperGeometry : upperGeometry.mirroredX(), torsoNode,
                                     shoulder, upper, side == 1);

        Tracks fore;
        if (side == 0) {
            // The gesture the show restarts on each clap: the fist punching up and back down.
            fore.rotation = hinge(kY, {{0, deg(25.0f)}, {5, deg(140.0f)}, {10, deg(125.0f)}, {20, deg(25.0f)}},
                                  Loop::Clamp, eased(0.3f, 0.3f));
        } else {
            fore.rotation = track([](const Pose& p) { return std::vector<Turn>{{kY, deg(-p.elbow)}}; });
        }
        Geometry foreGeometry = limb(b.forearm, b.limbRadius * 0.85f, b.limbRadius * 0.7f);
        const int foreNode = object(prefix + "ALKAR", side == 0 ? foreGeometry : foreGeometry.mirroredX(), upperNode,
                                    Vector(0.0f, 0.0f, -b.upperArm), fore, side == 1);

        Tracks hand;
        if (side == 0) {
            // The wave on every second clap.
            const float w = b.feminine ? 45.0f : 35.0f;
            hand.rotation = hinge(b.feminine ? kZ : kX, {{0, 0.0f}, {7, deg(w)}, {14, deg(-w)}, {21, deg(w * 0.6f)}, {28, 0.0f}},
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
        Tracks thigh;
        thigh.rotation = track([&](const Pose& p) {
            return std::vector<Turn>{{kX, deg(-(p.knee[side] + p.lift[side]))}, {kY, out * deg(p.spread[side])}};
        });
        Geometry thighG = limb(b.thigh, b.limbRadius * 1.2f, b.limbRadius);
        const int thighNode = object(prefix + "COMB", side == 0 ? thighG : thighG.mirroredX(), hipNode,
                                     Vector(-out * b.hipX, 0.0f, -4.0f), thigh, side == 1);
        Tracks shin;
        shin.rotation = track([&](const Pose& p) { return std::vector<Turn>{{kX, deg(2.0f * p.knee[side])}}; });
        Geometry shinG = limb(b.shin, b.limbRadius, b.limbRadius * 0.75f);
        const int shinNode = object(prefix + "LABSZAR", side == 0 ? shinG : shinG.mirroredX(), thighNode,
                                    Vector(0.0f, 0.0f, -b.thigh), shin, side == 1);
        Tracks foot;
        if (side == 0 && !routine.tapsOwnFoot) {
            // A tap: toes up and down, then rest (restarted every 8 rows by the opening part).
            foot.rotation = hinge(kX, {{0, 0.0f}, {5, deg(-30.0f)}, {11, 0.0f}}, Loop::Clamp);
        } else {
            // Ankles follow the knees so the feet stay flat; the right toes point on the taps.
            foot.rotation = track([&](const Pose& p) {
                return std::vector<Turn>{{kX, deg(-p.knee[side] + p.lift[side] - (side == 0 ? p.point : 0.0f))}};
            });
        }
        Geometry footG = footGeometry(b);
        object(prefix + "LABFEJ", side == 0 ? footG : footG.mirroredX(), shinNode, Vector(0.0f, 0.0f, -b.shin), foot,
               side == 1);
    }

    // The stage: a pool of coloured light on the floor under the dancer, a new colour with each
    // move. The show draws every mesh of the figure scenes white with its map reflected, so each
    // pool is a low disc of its own plain colour, shown for its move only.
    for (int pool = 0; pool < kPools; ++pool) {
        const std::string name = "SZINPAD" + std::to_string(pool);
        const bool used = pool < static_cast<int>(routine.pools.size());
        scene.addMaterial({name, Fcol(1, 1, 1), Fcol(1, 1, 1), Fcol(1, 1, 1), {}, routine.pools[used ? pool : 0], {}});
        ObjectDesc disc;
        disc.name = name;
        disc.geometry = cylinder(95.0f, 95.0f, 2.0f, 40);
        disc.material = name;
        disc.tracks.position.keys = {vectorKey(0, Vector(0.0f, 0.0f, -3.0f))};
        const uint32_t from = beatFrame(pool * kBeatsPerSection), to = beatFrame((pool + 1) * kBeatsPerSection);
        if (!used) {
            disc.tracks.hide = {0};
        } else {
            if (from > 0) disc.tracks.hide = {0, from};
            if (pool + 1 < static_cast<int>(routine.pools.size())) disc.tracks.hide.push_back(to);
        }
        scene.addObject(disc);
    }

    Tracks camera, target;
    filmMoves(camera, target, routine.shots, routine.beats);
    scene.addCamera("KAMERA", camera.position.keys[0].value, target.position.keys[0].value, 0.0f, 50.0f, camera, target);

    // A lamp that follows the dancer, its colour changing with the stage's from move to move,
    // and the ambient light: the show draws the figures unlit, but the scenes stay complete
    // for any lit use.
    Tracks lamp;
    for (const auto& key : hips.position.keys)
        lamp.position.keys.push_back(vectorKey(key.frame, key.value + Vector(-120.0f, -200.0f, 150.0f)));
    for (size_t move = 0; move < routine.pools.size(); ++move) {
        const Fcol c = mix(poolColour(routine.firstPool + static_cast<int>(move)), Fcol(1.0f, 1.0f, 1.0f), 0.5f);
        const uint32_t from = beatFrame(static_cast<double>(move) * kBeatsPerSection);
        if (move > 0) lamp.colour.keys.push_back(colourKey(from - beatFrame(2.0), lamp.colour.keys.back().value));
        lamp.colour.keys.push_back(colourKey(from, c));
    }
    scene.addLight("LAMPA", lamp.position.keys[0].value, lamp.colour.keys[0].value, lamp);
    scene.addAmbient(Fcol(0.3f, 0.3f, 0.3f), Tracks{});
    return scene.bytes();
}

}  // namespace

void writeFigureScenes(OutputDir& out) {
    // The opening dancer: square-shouldered, a visor over the eyes, in a cool sheen; her stage
    // warms from deep blue through violet, magenta and red to gold as the music builds. The camera starts wide and
    // low in front while the picture fades in, circles to her left through the steps, rises
    // over the turns, comes in close and low under the arm waves, and backs off to face her
    // for the jumps and the bow.
    const Build dancer{52.0f, 34.0f, 13.0f, 6.0f, 18.0f, 16.0f, 23.0f, 22.0f, 3.8f, false};
    const Vector hips(0.0f, 0.0f, 50.0f), chest(0.0f, 0.0f, 70.0f), floor(0.0f, 0.0f, 35.0f);
    const Routine opening{openingRoutine(),
                          10.0 * kBeatsPerOrder,
                          {{0.0, {0.0f, 380.0f, 80.0f, hips, 48.0f, 0.0f}},
                           {30.0, {-15.0f, 250.0f, 60.0f, hips, 48.0f, 0.0f}},
                           {34.0, {-15.0f, 250.0f, 60.0f, hips, 48.0f, 0.0f}},
                           {62.0, {60.0f, 210.0f, 40.0f, hips, 52.0f, -3.0f}},
                           {66.0, {60.0f, 210.0f, 40.0f, hips, 52.0f, -3.0f}},
                           {94.0, {150.0f, 200.0f, 190.0f, floor, 50.0f, 4.0f}},
                           {98.0, {150.0f, 200.0f, 190.0f, floor, 50.0f, 4.0f}},
                           {126.0, {230.0f, 150.0f, 15.0f, chest, 60.0f, -6.0f}},
                           {130.0, {230.0f, 150.0f, 15.0f, chest, 60.0f, -6.0f}},
                           {146.0, {330.0f, 300.0f, 70.0f, hips, 48.0f, 0.0f}},
                           {152.0, {360.0f, 260.0f, 65.0f, hips, 46.0f, 0.0f}},
                           {160.0, {360.0f, 250.0f, 65.0f, hips, 46.0f, 0.0f}}},
                          false,
                          {kPoolMaps[0], kPoolMaps[1], kPoolMaps[2], kPoolMaps[3], kPoolMaps[4]},
                          0};
    out.write("test.3ds", figureScene(dancer, opening, kStageMap));

    // The credits dancer: slimmer, in a skirt, her hair in a bun, rose on a teal then a lilac
    // stage. While the two credits hold
    // the left of the picture the camera keeps her on the right, circling slowly; from the
    // second half of order 35 it centres her, closes in on the pirouettes and steps back for
    // the curtsey.
    const Build stepper{50.0f, 32.0f, 11.0f, 5.0f, 17.0f, 15.0f, 22.0f, 22.0f, 3.0f, true};
    const auto offset = [](float around, float by) {  // a target placing her right of centre
        const float a = deg(around);
        return Vector(-by * std::cos(a), -by * std::sin(a), 48.0f);
    };
    const Routine credits{creditsRoutine(),
                          4.0 * kBeatsPerOrder,
                          {{0.0, {-35.0f, 240.0f, 45.0f, offset(-35.0f, 55.0f), 50.0f, 0.0f}},
                           {26.0, {25.0f, 220.0f, 70.0f, offset(25.0f, 55.0f), 50.0f, 3.0f}},
                           {28.0, {25.0f, 220.0f, 70.0f, offset(25.0f, 55.0f), 50.0f, 3.0f}},
                           {32.0, {10.0f, 190.0f, 55.0f, Vector(0.0f, 0.0f, 55.0f), 50.0f, 0.0f}},
                           {52.0, {-80.0f, 170.0f, 95.0f, Vector(0.0f, 0.0f, 50.0f), 52.0f, -4.0f}},
                           {56.0, {-80.0f, 170.0f, 95.0f, Vector(0.0f, 0.0f, 50.0f), 52.0f, -4.0f}},
                           {62.0, {-10.0f, 240.0f, 55.0f, Vector(0.0f, 0.0f, 45.0f), 48.0f, 0.0f}},
                           {64.0, {-10.0f, 240.0f, 55.0f, Vector(0.0f, 0.0f, 45.0f), 48.0f, 0.0f}}},
                          true,
                          {kPoolMaps[5], kPoolMaps[6]},
                          5};
    out.write("csajmasik.3ds", figureScene(stepper, credits, kDancerMap));
}

}  // namespace player::showgen
