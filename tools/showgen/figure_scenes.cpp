// The two dancing figures: "test.3ds" (the opening part) and "csajmasik.3ds" (the credits part).
//
// Both share one node layout, so the show finds the forearm ("ALKAR"), hand ("KEZFEJ") and foot
// ("LABFEJ") at the same indices in both: a hip dummy, the torso, the head, the arms and the
// legs, the figure's right side first, then the hem (her skirt, his coat's tails). The show
// draws them white and outlined, so what tells them apart is their build, their dance and the
// camera that films them: a man in a hat and tails opens the show, a woman in a skirt dances
// under the credits.
//
// The routines place the feet on the stage and the hips over them; a leg solver bends hips,
// knees and ankles so that a standing foot rests flat on the stage and stays where it was put
// until it lifts, and keys every second frame keep it there between keys.
//
// Timing: the show plays them at 1000/28 frames per second from the start of their part and
// loops over the whole key-frame range, so each figure's range is as long as its part and the
// routine never repeats: the opening's ten orders (76.8 s, 2743 frames), the credits' four
// (30.72 s). A beat (four rows of the music, 0.48 s) is 120/7 frames; a new move starts with
// every second order (32 beats). The forearm, hand and foot of the right side hold a rest pose
// and play one gesture from their first key, because the show restarts them on musical events:
// the forearm on every clap of instrument 47 (every 8 rows), the hand on every second clap, the
// opening's foot every 8 rows (on every second beat); they ride on top of the routine as
// accents. The restarted foot rests at a fixed turn against the shin, so the solver stands the
// opening's right leg on it; its tap lifts the toes about the heel.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "figure_bodies.h"
#include "figure_rig.h"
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

// The stage's top: the pools of light are discs from z = -3 to -1. The soles are put a hair
// above it, so that where the splines between two keys round a quick move off, a foot still
// does not dip into the stage.
constexpr float kStageTop = -1.0f;
constexpr float kSoleClearance = 0.2f;
// Standing, the legs reach this share of their length: the knees soft, never locked.
constexpr float kStanding = 0.99f;
// A key every second frame.
constexpr uint32_t kKeyStep = 2;
// The opening's right ankle between its taps: the toes turned up this far against the shin, so
// the foot stands flat with the shin leaning forward as much (a soft knee).
constexpr float kAnkleRest = -8.0f;
// The show restarts that tap every two beats from order 2; it lasts 11 frames (and a margin).
constexpr double kTapsFromBeat = 2.0 * kBeatsPerOrder;
constexpr double kTapBeats = 0.75;

// One moment of a routine. Angles in degrees, right-handed in the file's frame (the figure faces
// -y, its right side is at -x, z is up); lengths in scene units, places on the stage.
struct Pose {
    struct Foot {
        float x = 0.0f, y = 0.0f;  // the stage under the ankle
        float yaw = 0.0f;          // the foot's turn about z
        float lift = 0.0f;         // off the stage
        float pitch = 0.0f;        // toes down (negative: up)
    };
    Foot feet[2] = {{-7.0f, 0.0f}, {7.0f, 0.0f}};  // right, left
    float hipX = 0.0f, hipY = 0.0f;  // the hips over the stage
    float dip = 0.0f;                // how far the hips sink below standing
    float rise = 0.0f;               // how far the hips leave standing in a jump
    float turn = 0.0f, roll = 0.0f;  // the hips about z, and tipped sideways (the left side down)
    float bow = 0.0f, side = 0.0f, twist = 0.0f;  // torso: forward, towards the figure's left, about z
    float nod = 0.0f, tilt = 0.0f, look = 0.0f;   // head: down, sideways, about z
    float raise[2] = {10.0f, 10.0f};  // upper arms out sideways (right, left): 90 level, 170 overhead
    float reach[2] = {0.0f, 0.0f};    // upper arms forward
    float elbow = 25.0f;              // left forearm bend (the right one is the show's to move)
};

Pose mixPoses(const Pose& a, const Pose& b, float t) {
    const auto m = [t](float x, float y) { return x + (y - x) * t; };
    Pose p;
    for (int i = 0; i < 2; ++i) {
        p.feet[i] = {m(a.feet[i].x, b.feet[i].x), m(a.feet[i].y, b.feet[i].y), m(a.feet[i].yaw, b.feet[i].yaw),
                     m(a.feet[i].lift, b.feet[i].lift), m(a.feet[i].pitch, b.feet[i].pitch)};
        p.raise[i] = m(a.raise[i], b.raise[i]);
        p.reach[i] = m(a.reach[i], b.reach[i]);
    }
    p.hipX = m(a.hipX, b.hipX);
    p.hipY = m(a.hipY, b.hipY);
    p.dip = m(a.dip, b.dip);
    p.rise = m(a.rise, b.rise);
    p.turn = m(a.turn, b.turn);
    p.roll = m(a.roll, b.roll);
    p.bow = m(a.bow, b.bow);
    p.side = m(a.side, b.side);
    p.twist = m(a.twist, b.twist);
    p.nod = m(a.nod, b.nod);
    p.tilt = m(a.tilt, b.tilt);
    p.look = m(a.look, b.look);
    p.elbow = m(a.elbow, b.elbow);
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

// 0 before `from`, 1 after `to`, at an even pace between with short eased ends: a turn that
// keeps its speed, so a foot standing through it twists no more than its neighbour.
float ramp(double b, double from, double to) {
    const double ease = 0.35 * (to - from) * 0.5;
    const double t = std::clamp((b - from) / (to - from), 0.0, 1.0);
    const double e = ease / (to - from);
    double y;
    if (t < e) y = t * t / (2.0 * e);
    else if (t > 1.0 - e) y = 1.0 - e - (1.0 - t) * (1.0 - t) / (2.0 * e);
    else y = t - e / 2.0;
    return static_cast<float>(y / (1.0 - e));
}

// The feet stepping: each foot steps once every `period` beats, the right at `phase` and the
// left half a period later, swinging for `swing` beats (lifted most half way) from where it
// stood to where the hips' path has the figure when it lands, its own side of the path.
struct Steps {
    std::function<Vector(double)> path;    // the middle between the feet (x, y) at a beat
    std::function<float(double)> facing;   // the figure's turn (degrees) at a beat
    float width = 7.0f;                    // each foot this far off the middle
    double period = 2.0, swing = 0.8, phase = 0.0;
    float lift = 8.0f;
    float point = 20.0f;                   // toes pointed half way through a swing
};

Pose::Foot stepFoot(const Steps& s, int foot, double b) {
    const double start = s.phase + (foot == 1 ? s.period * 0.5 : 0.0);
    const double n = std::floor((b - start) / s.period);
    const double into = b - start - n * s.period;
    const auto place = [&](double landing) {
        const float a = deg(s.facing(landing));
        const float out = foot == 0 ? -s.width : s.width;
        const Vector c = s.path(landing);
        return Pose::Foot{c.x + out * std::cos(a), c.y + out * std::sin(a), s.facing(landing), 0.0f, 0.0f};
    };
    const double landed = start + n * s.period + s.swing;
    if (into >= s.swing) return place(landed);
    const Pose::Foot from = place(landed - s.period), to = place(landed);
    const float t = smooth01(into / s.swing);
    const float up = static_cast<float>(std::sin(std::numbers::pi * into / s.swing));
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.yaw + (to.yaw - from.yaw) * t,
            s.lift * up, s.point * up};
}

// Both feet stepping, the hips over the middle between them, leaning to the foot that stands.
void stepping(Pose& p, const Steps& s, double b, float lean = 0.3f) {
    p.feet[0] = stepFoot(s, 0, b);
    p.feet[1] = stepFoot(s, 1, b);
    const float r = p.feet[0].lift, l = p.feet[1].lift;
    const float toLeft = std::clamp((r - l) / std::max(0.01f, s.lift), -1.0f, 1.0f);
    const float midX = 0.5f * (p.feet[0].x + p.feet[1].x), midY = 0.5f * (p.feet[0].y + p.feet[1].y);
    p.hipX = midX + lean * toLeft * (p.feet[1].x - midX);
    p.hipY = midY + lean * toLeft * (p.feet[1].y - midY);
    p.turn = s.facing(b);
}

// Feet planted apart, turned `yaw`, round the point (x, y).
void standing(Pose& p, float width, float yaw = 0.0f, float x = 0.0f, float y = 0.0f) {
    const float a = deg(yaw);
    p.feet[0] = {x - width * std::cos(a), y - width * std::sin(a), yaw, 0.0f, 0.0f};
    p.feet[1] = {x + width * std::cos(a), y + width * std::sin(a), yaw, 0.0f, 0.0f};
    p.hipX = x;
    p.hipY = y;
    p.turn = yaw;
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

// The opening dancer's routine, orders 0-9: five moves. His right foot is the show's to tap
// every two beats from order 2: in the steps it is in the air then, standing it taps its toes
// with the heel down.
std::vector<Move> openingRoutine() {
    return {
        // Orders 0-1, under the fade-in: head bowed and still, then looking up and letting the
        // weight rock from foot to foot, the swing growing, the knees giving on the beat.
        [](double b) {
            Pose p;
            const float grow = smooth01((b - 4.0) / 12.0);
            const float w = wave(b, 4.0);
            standing(p, 7.0f);
            p.nod = 25.0f * (1.0f - smooth01((b - 2.0) / 4.0));
            p.hipX = 4.5f * grow * w;
            p.roll = -4.0f * grow * w;
            p.side = 6.0f * grow * w;
            p.tilt = 6.0f * grow * wave(b, 4.0, 0.1);
            p.dip = 0.3f + 1.2f * grow * onBeat(b);
            p.reach[0] = 20.0f * grow * w;
            p.reach[1] = -p.reach[0];
            p.raise[0] = p.raise[1] = 10.0f + 8.0f * grow * onBeat(b);
            p.twist = 8.0f * grow * w;
            return p;
        },
        // Orders 2-3: side steps travelling across the stage and back, a knee coming up on
        // every beat (the right on even beats, its toes flicking with the show's tap, the left
        // on odd), the foot landing before the next; the arms pumping against the legs.
        [](double b) {
            Pose p;
            Steps s;
            s.path = [](double t) { return Vector(-20.0f * wave(t, 16.0), -7.0f * wave(t, 16.0, 0.25), 0.0f); };
            s.facing = [](double t) { return 25.0f * wave(t, 16.0); };
            s.width = 6.5f;
            s.period = 2.0;
            s.swing = 0.8;
            s.lift = 9.0f;
            s.point = 25.0f;
            stepping(p, s, b);
            const int leg = static_cast<int>(std::floor(b)) % 2;
            const float up = static_cast<float>(std::sin(std::numbers::pi * std::min(1.0, (b - std::floor(b)) / s.swing)));
            p.dip = 0.5f + 1.0f * onBeat(b);
            p.reach[leg] = -30.0f * up;
            p.reach[1 - leg] = 40.0f * up;
            p.raise[0] = p.raise[1] = 25.0f;
            p.twist = (leg == 0 ? -12.0f : 12.0f) * up;
            p.tilt = 8.0f * wave(b, 2.0, 0.25);
            p.nod = 6.0f * onBeat(b);
            p.roll = (leg == 0 ? 3.0f : -3.0f) * up;
            return p;
        },
        // Orders 4-5: turns stepped on the spot. Each bar of eight beats: a full turn to the
        // right with the arms opening, then a full turn back to the left; a quick step on every
        // half beat, the right foot lifting on the beat.
        [](double b) {
            Pose p;
            const double bar = std::fmod(b, 8.0);
            const float out = smooth01(bar / 1.0) * (1.0f - smooth01((bar - 7.0) / 1.0));
            Steps s;
            s.path = [](double) { return Vector(0.0f, 0.0f, 0.0f); };
            s.facing = [](double t) {
                const double in = std::fmod(t, 8.0);
                return 360.0f * (ramp(in, 0.25, 3.75) - ramp(in, 4.25, 7.75));
            };
            s.width = 5.5f;
            s.period = 1.0;
            s.swing = 0.45;
            s.lift = 4.0f;
            s.point = 10.0f;
            stepping(p, s, b, 0.15f);
            p.raise[0] = p.raise[1] = 20.0f + 70.0f * out;
            p.reach[0] = p.reach[1] = 15.0f * out;
            p.dip = 0.6f + 1.0f * onBeat(b);
            p.bow = -6.0f * out;  // chest up while turning
            p.side = 8.0f * pulse(bar, 3.9, 1.2) - 8.0f * pulse(bar, 7.9, 1.2);
            p.look = -20.0f * (pulse(bar, 1.5, 2.0) - pulse(bar, 5.5, 2.0));
            return p;
        },
        // Orders 6-7: arm waves overhead, the torso leaning into each wave, the hips answering
        // over wide-set feet; the right toes tapping every second beat.
        [](double b) {
            Pose p;
            const float w = wave(b, 4.0);
            standing(p, 9.0f, 20.0f * wave(b, 16.0) * 0.5f);
            p.turn += 10.0f * wave(b, 16.0);
            p.raise[0] = 140.0f + 25.0f * w;
            p.raise[1] = 140.0f - 25.0f * w;
            p.reach[0] = 15.0f * wave(b, 2.0);
            p.reach[1] = -p.reach[0];
            p.elbow = 20.0f + 30.0f * (0.5f + 0.5f * wave(b, 2.0));
            p.side = 14.0f * w;
            p.hipX = -5.0f * w;
            p.roll = 5.0f * w;
            p.tilt = -10.0f * w;
            p.nod = -10.0f;  // looking up at the hands
            p.dip = 0.6f + 1.4f * onBeat(b);
            p.twist = 10.0f * wave(b, 8.0);
            return p;
        },
        // Orders 8-9: crouch and jump every four beats through order 8, a quarter turn in the
        // air each time; then gathering and a deep bow held into the fade-out.
        [](double b) {
            Pose p;
            if (b < 16.0) {
                const double c = std::fmod(b, 4.0);
                const float down = smooth01(c / 2.0) * (1.0f - smooth01((c - 2.0) / 0.5));
                const float air = static_cast<float>(c > 2.35 && c < 3.35 ? std::sin(std::numbers::pi * (c - 2.35)) : 0.0);
                const float land = pulse(c, 3.55, 0.8);
                const float quarter = 90.0f * static_cast<float>(std::floor(b / 4.0)) + 90.0f * smooth01((c - 2.3) / 1.0);
                standing(p, 7.0f, quarter);
                for (Pose::Foot& f : p.feet) {
                    f.lift = 16.0f * air;
                    f.pitch = 30.0f * air;
                }
                p.rise = 16.0f * air;
                p.dip = 13.0f * down + 7.0f * land + 0.5f;
                const float a = deg(quarter);
                p.hipX = 4.0f * down * std::sin(a);  // sitting back into the crouch
                p.hipY = 4.0f * down * std::cos(a);
                p.bow = 30.0f * down + 10.0f * land;
                p.reach[0] = p.reach[1] = 60.0f * down;
                p.raise[0] = p.raise[1] = 15.0f + 150.0f * air;
                p.nod = 15.0f * down - 15.0f * air;
                return p;
            }
            const double c = b - 16.0;
            standing(p, 7.0f, 360.0f);
            p.dip = 0.5f + 1.0f * onBeat(c) * (1.0f - smooth01((c - 3.0) / 1.0));
            const float gather = smooth01(c / 3.0);
            p.raise[0] = p.raise[1] = 10.0f + 60.0f * gather * (1.0f - smooth01((c - 4.0) / 2.0));
            const float bow = smooth01((c - 4.0) / 3.0);
            p.bow = 50.0f * bow;
            p.nod = 20.0f * bow;
            p.reach[0] = 55.0f * bow;
            p.raise[0] += 10.0f * bow;
            p.reach[1] = -35.0f * bow;
            p.dip += 4.0f * bow;
            p.feet[1].y += 5.0f * bow;  // the left foot drawn back
            p.feet[1].lift = 3.0f * static_cast<float>(std::sin(std::numbers::pi * std::clamp((c - 4.0) / 2.0, 0.0, 1.0)));
            p.hipY += 2.0f * bow;
            return p;
        },
    };
}

// The credits dancer's toes reach this far in front of her ankle (her build's toeFront).
constexpr float kCreditsToes = 9.5f;

// The credits dancer's routine, orders 34-37: two moves of her own.
std::vector<Move> creditsRoutine() {
    return {
        // Orders 34-35: rocking from foot to foot with a port de bras, the free foot lifting
        // and pointing, one arm sweeping overhead while the other floats low, changing every
        // four beats; the body turning slowly to each side over the feet.
        [](double b) {
            Pose p;
            standing(p, 6.0f);
            const float w = wave(b, 4.0);
            const float swap = wave(b, 8.0);
            p.hipX = 5.0f * w;
            p.roll = -5.0f * w;
            const float freeRight = std::max(0.0f, w) * std::max(0.0f, w), freeLeft = std::min(0.0f, w) * std::min(0.0f, w);
            p.feet[0].lift = 4.0f * freeRight;
            p.feet[0].pitch = 40.0f * freeRight;
            p.feet[1].lift = 4.0f * freeLeft;
            p.feet[1].pitch = 40.0f * freeLeft;
            p.turn = 20.0f * wave(b, 16.0);
            p.dip = 0.4f + 1.2f * onBeat(b);
            p.raise[0] = 90.0f + 70.0f * swap;
            p.raise[1] = 90.0f - 70.0f * swap;
            p.reach[0] = p.reach[1] = 25.0f;
            p.elbow = 35.0f;
            p.side = -12.0f * swap + 4.0f * w;
            p.tilt = 14.0f * swap;
            p.twist = -10.0f * wave(b, 4.0);
            return p;
        },
        // Orders 36-37: three pirouettes on the ball of the right foot with rounded arms, the
        // left foot drawn up to the knee, each followed by a kick to the front with each leg;
        // then a curtsey held into the fade.
        [](double b) {
            Pose p;
            if (b < 24.0) {
                const double bar = std::fmod(b, 8.0);
                const float spin = ramp(bar, 0.5, 2.5);
                const float round = pulse(bar, 1.7, 3.4);
                const float yaw = 360.0f * (static_cast<float>(std::floor(b / 8.0)) + spin);
                standing(p, 5.0f, 360.0f * static_cast<float>(std::floor(b / 8.0)));
                // On the ball of the right foot: its toes stay where they are as it turns.
                const float a = deg(yaw);
                const Vector toes(p.feet[0].x, p.feet[0].y - kCreditsToes, 0.0f);
                p.feet[0].pitch = 35.0f * round;
                p.feet[0].yaw = yaw;
                p.feet[0].x = toes.x - kCreditsToes * std::sin(a);
                p.feet[0].y = toes.y + kCreditsToes * std::cos(a);
                // The left foot up beside the right knee while she turns.
                p.feet[1].x = p.feet[0].x + 6.0f * std::cos(a) * (1.0f - round * 0.4f);
                p.feet[1].y = p.feet[0].y + 6.0f * std::sin(a) * (1.0f - round * 0.4f);
                p.feet[1].yaw = yaw;
                p.feet[1].lift = 20.0f * round;
                p.feet[1].pitch = 40.0f * round;
                p.hipX = p.feet[0].x * round + (1.0f - round) * p.hipX;
                p.hipY = p.feet[0].y * round + (1.0f - round) * p.hipY;
                p.turn = yaw;
                p.dip = 0.5f - 1.0f * round;
                p.raise[0] = p.raise[1] = 50.0f + 110.0f * round;
                p.reach[0] = p.reach[1] = 35.0f * round;
                p.elbow = 30.0f + 40.0f * round;
                // Kicks: the right leg at 4.5, the left at 6.5, the standing foot flat.
                const float kickR = pulse(bar, 4.5, 1.4), kickL = pulse(bar, 6.5, 1.4);
                const float front = deg(yaw);
                for (int leg = 0; leg < 2; ++leg) {
                    const float k = leg == 0 ? kickR : kickL;
                    Pose::Foot& f = p.feet[leg];
                    f.x += 24.0f * k * std::sin(front);
                    f.y -= 24.0f * k * std::cos(front);
                    f.lift += 26.0f * k;
                    f.pitch += 45.0f * k;
                }
                p.hipX -= 3.0f * (kickR + kickL) * std::sin(front);
                p.hipY += 3.0f * (kickR + kickL) * std::cos(front);
                p.raise[0] += 60.0f * (kickR + kickL);
                p.raise[1] += 60.0f * (kickR + kickL);
                p.bow = -8.0f * (kickR + kickL);
                p.dip += 2.0f * (kickR + kickL);
                return p;
            }
            const double c = b - 24.0;
            const float dip = smooth01(c / 2.0);
            standing(p, 5.0f, 1080.0f);
            p.feet[1].x = 3.0f * dip;     // the left leg crossed behind
            p.feet[1].y += 7.0f * dip;
            p.feet[1].pitch = 30.0f * dip;
            p.hipY = 2.0f * dip;
            p.dip = 0.5f + 9.0f * dip;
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
    bool restartsFoot;                          // the show restarts the right foot's tap (the opening)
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

    // The body posed at every key: a key every second frame, so that between two keys the
    // splines keep a standing foot where the solver put it.
    struct Posed {
        uint32_t frame;
        Pose pose;
        Vector hips;
        Rotation hipTurn;
        LegTurns legs[2];
        float hemForward = 0.0f, hemSide = 0.0f, hemFlare = 0.0f;
    };
    std::vector<Posed> posed;
    const float standingHeight = kStageTop + kSoleClearance + b.ankleHeight + kStanding * (b.thigh + b.shin) + kHipJointDrop;
    for (uint32_t frame = 0; frame <= lastFrame; frame += kKeyStep) {
        Posed k;
        k.frame = frame;
        k.pose = routinePose(routine.moves, frame / kFramesPerBeat);
        const Pose& p = k.pose;
        k.hipTurn = Rotation::about(kZ, deg(p.turn)) * Rotation::about(kY, deg(p.roll));
        FootPlace places[2];
        Leg legs[2];
        for (int side = 0; side < 2; ++side) {
            const float out = side == 0 ? -1.0f : 1.0f;
            legs[side] = {Vector(out * b.hipX, 0.0f, -kHipJointDrop), b.thigh, b.shin, b.ankleHeight, b.heelBack, b.toeFront};
            const Pose::Foot& f = p.feet[side];
            places[side] = {Vector(f.x, f.y, 0.0f), deg(f.yaw), f.lift, deg(f.pitch)};
        }
        Vector at(p.hipX, p.hipY, standingHeight - p.dip + p.rise);
        const float highest = std::min(highestHips(legs[0], at, k.hipTurn, places[0], kStageTop + kSoleClearance),
                                       highestHips(legs[1], at, k.hipTurn, places[1], kStageTop + kSoleClearance));
        if (routine.restartsFoot) {
            // The right ankle rests at the show's tap gesture's rest: the right leg sets the
            // hips' height, the left follows.
            // While the tap plays (the part's first frames, then from each restart on an even
            // beat), the foot stands on its heel, about which the tap lifts the toes.
            const double beat = frame / kFramesPerBeat;
            const bool tapping = beat < kTapBeats || (beat >= kTapsFromBeat && std::fmod(beat, 2.0) < kTapBeats);
            const RestingLeg right = solveRestingLeg(legs[0], at, k.hipTurn, places[0], kStageTop + kSoleClearance,
                                                     deg(kAnkleRest), at.z, std::min(highest, at.z + 0.5f), tapping);
            at.z = right.hipHeight;
            k.legs[0] = right.turns;
        } else {
            at.z = std::min(at.z, highest);
            k.legs[0] = solveLeg(legs[0], at, k.hipTurn, places[0], kStageTop + kSoleClearance);
        }
        k.legs[1] = solveLeg(legs[1], at, k.hipTurn, places[1], kStageTop + kSoleClearance);
        k.hips = at;
        posed.push_back(k);
    }
    // The hem swings behind the hips' moves, tips towards a leg lifted forward and flares as
    // the figure spins.
    for (size_t i = 0; i < posed.size(); ++i) {
        const size_t before = i > 0 ? i - 1 : i, after = std::min(posed.size() - 1, i + 1);
        const float span = static_cast<float>(posed[after].frame - posed[before].frame) / kFramesPerBeat;
        Posed& k = posed[i];
        const float yaw = deg(k.pose.turn);
        if (span > 0.0f) {
            const Vector v = (posed[after].hips - posed[before].hips) * (1.0f / span);  // units a beat
            const float spin = (posed[after].pose.turn - posed[before].pose.turn) / span;  // degrees a beat
            // Against the way the hips go, in the hips' own frame (forward is -y).
            const float forward = -(v.x * std::sin(yaw) - v.y * std::cos(yaw));
            const float across = v.x * std::cos(yaw) + v.y * std::sin(yaw);
            k.hemForward = std::clamp(-0.5f * forward, -12.0f, 12.0f);
            k.hemSide = std::clamp(0.5f * across, -12.0f, 12.0f);
            k.hemFlare = std::min(1.0f, std::fabs(spin) / 240.0f);
        }
        for (const LegTurns& leg : k.legs) {
            // The thigh's lift forward: how far its hanging axis leans to the front.
            const Vector down = leg.thigh * Vector(0.0f, 0.0f, -1.0f);
            k.hemForward += 0.45f * std::max(0.0f, std::atan2(-down.y, -down.z) * 180.0f / kPi - 10.0f);
        }
    }

    using Angles = std::function<std::vector<Turn>(const Posed&)>;
    // The legs and hips keep every key; the body above them, whose moves are smooth and which
    // nothing holds in place, every fourth (about every quarter beat): a smaller file.
    const auto track = [&](const Angles& angles, size_t every = 1) {
        std::vector<std::pair<uint32_t, std::vector<Turn>>> keys;
        for (size_t i = 0; i < posed.size(); ++i)
            if (i % every == 0 || i + 1 == posed.size()) keys.emplace_back(posed[i].frame, angles(posed[i]));
        return orientations(keys);
    };
    constexpr size_t kUpperBodyEvery = 4;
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

    Tracks hips;
    for (const Posed& k : posed) hips.position.keys.push_back(vectorKey(k.frame, k.hips));
    hips.rotation = track([](const Posed& k) { return std::vector<Turn>{k.hipTurn.turn()}; });
    const int hipNode = scene.addDummy("CSIPO", -1, Vector(0.0f, 0.0f, 2.0f), hips);

    Tracks torso;
    torso.rotation = track([](const Posed& k) {
        const Pose& p = k.pose;
        // The torso stays upright over hips tipped sideways, then leans its own way.
        return std::vector<Turn>{{kZ, deg(p.twist)}, {kY, deg(-p.side)}, {kX, deg(p.bow)}, {kY, deg(-p.roll)}};
    }, kUpperBodyEvery);
    const int torsoNode = object("TORZS", torsoBody(b), hipNode, Vector(0.0f, 0.0f, 0.0f), torso);

    Tracks head;
    head.rotation = track([](const Posed& k) {
        const Pose& p = k.pose;
        return std::vector<Turn>{{kZ, deg(p.look)}, {kY, deg(-p.tilt)}, {kX, deg(p.nod)}};
    }, kUpperBodyEvery);
    object("FEJ", headBody(b), torsoNode, Vector(0.0f, 0.0f, b.torsoHeight), head, false, Vector(0.0f, 0.0f, 0.5f));

    // Arms: right (at -x) then left (mirrored, at +x). Outward is +y-rotation on the right and
    // -y-rotation on the left; forward is -x-rotation on both.
    for (int side = 0; side < 2; ++side) {
        const float out = side == 0 ? 1.0f : -1.0f;
        const std::string prefix = side == 0 ? "JOBB_" : "BAL_";
        const Vector shoulder(-out * b.shoulderX, 0.0f, b.torsoHeight - 6.0f);
        Tracks upper;
        upper.rotation = track([&](const Posed& k) {
            return std::vector<Turn>{{kY, out * deg(k.pose.raise[side])}, {kX, deg(-k.pose.reach[side])}};
        }, kUpperBodyEvery);
        const Geometry upperGeometry = upperArmBody(b);
        const int upperNode = object(prefix + "FELKAR", side == 0 ? upperGeometry : upperGeometry.mirroredX(), torsoNode,
                                     shoulder, upper, side == 1);

        Tracks fore;
        if (side == 0) {
            // The gesture the show restarts on each clap: the fist punching up and back down.
            fore.rotation = hinge(kY, {{0, deg(25.0f)}, {5, deg(140.0f)}, {10, deg(125.0f)}, {20, deg(25.0f)}},
                                  Loop::Clamp, eased(0.3f, 0.3f));
        } else {
            fore.rotation = track([](const Posed& k) { return std::vector<Turn>{{kY, deg(-k.pose.elbow)}}; },
                                  kUpperBodyEvery);
        }
        const Geometry foreGeometry = forearmBody(b);
        const int foreNode = object(prefix + "ALKAR", side == 0 ? foreGeometry : foreGeometry.mirroredX(), upperNode,
                                    Vector(0.0f, 0.0f, -b.upperArm), fore, side == 1);

        Tracks hand;
        if (side == 0) {
            // The wave on every second clap.
            const float w = b.woman ? 45.0f : 35.0f;
            hand.rotation = hinge(b.woman ? kZ : kX, {{0, 0.0f}, {7, deg(w)}, {14, deg(-w)}, {21, deg(w * 0.6f)}, {28, 0.0f}},
                                  Loop::Clamp, tcb(0.0f, 0.0f, 0.0f));
        }
        const Geometry handG = handBody(b);
        object(prefix + "KEZFEJ", side == 0 ? handG : handG.mirroredX(), foreNode, Vector(0.0f, 0.0f, -b.forearm), hand,
               side == 1);
    }

    // Legs: right (at -x) then left, turned as the solver bent them.
    for (int side = 0; side < 2; ++side) {
        const float out = side == 0 ? -1.0f : 1.0f;
        const std::string prefix = side == 0 ? "JOBB_" : "BAL_";
        Tracks thigh;
        thigh.rotation = track([&](const Posed& k) { return std::vector<Turn>{k.legs[side].thigh.turn()}; });
        const Geometry thighG = thighBody(b);
        const int thighNode = object(prefix + "COMB", side == 0 ? thighG : thighG.mirroredX(), hipNode,
                                     Vector(out * b.hipX, 0.0f, -kHipJointDrop), thigh, side == 1);
        Tracks shin;
        shin.rotation = track([&](const Posed& k) { return std::vector<Turn>{k.legs[side].shin.turn()}; });
        const Geometry shinG = shinBody(b);
        const int shinNode = object(prefix + "LABSZAR", side == 0 ? shinG : shinG.mirroredX(), thighNode,
                                    Vector(0.0f, 0.0f, -b.thigh), shin, side == 1);
        Tracks foot;
        const Vector ankle(0.0f, 0.0f, -b.shin);
        if (side == 0 && routine.restartsFoot) {
            // A tap, restarted every 8 rows by the opening part: the toes up and down with the
            // heel kept where it rests (the ankle gives way round it), then the rest the leg
            // solver stood the figure on.
            const std::vector<std::pair<uint32_t, float>> taps = {{0, 0.0f}, {5, deg(-22.0f)}, {11, 0.0f}};
            std::vector<std::pair<uint32_t, float>> angles;
            const Vector heel(0.0f, b.heelBack, -b.ankleHeight);
            const Rotation rest = Rotation::about(kX, deg(kAnkleRest));
            for (const auto& [frame, lift] : taps) {
                angles.emplace_back(frame, deg(kAnkleRest) + lift);
                const Rotation turned = Rotation::about(kX, deg(kAnkleRest) + lift);
                foot.position.keys.push_back(vectorKey(frame, ankle + rest * heel - turned * heel));
            }
            foot.rotation = hinge(kX, angles, Loop::Clamp);
        } else {
            foot.rotation = track([&](const Posed& k) { return std::vector<Turn>{k.legs[side].foot.turn()}; });
        }
        const Geometry footG = footBody(b);
        object(prefix + "LABFEJ", side == 0 ? footG : footG.mirroredX(), shinNode, ankle, foot, side == 1);
    }

    // Her skirt, or his coat's tails, hung from the hips.
    Tracks hem;
    hem.rotation = track([](const Posed& k) {
        return std::vector<Turn>{{kX, deg(-k.hemForward)}, {kY, deg(k.hemSide)}};
    }, kUpperBodyEvery);
    for (size_t i = 0; i < posed.size(); i += kUpperBodyEvery) {
        const Posed& k = posed[i];
        const float flare = 1.0f + 0.22f * k.hemFlare;
        hem.scale.keys.push_back(vectorKey(k.frame, Vector(flare, flare, 1.0f - 0.18f * k.hemFlare)));
    }
    object("SZEGELY", hemBody(b), hipNode, Vector(0.0f, 0.0f, 0.0f), hem);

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
    // The opening dancer: a square-shouldered man in a hat and a dress coat, in a cool sheen;
    // his stage warms from deep blue through violet, magenta and red to gold as the music
    // builds. The camera starts wide and low in front while the picture fades in, circles to
    // his left through the steps, rises over the turns, comes in close and low under the arm
    // waves, and backs off to face him for the jumps and the bow.
    const Build dancer{34.0f, 13.0f, 6.0f, 18.0f, 16.0f, 23.0f, 22.0f, 3.8f, 4.0f, 2.6f, 10.5f, false};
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
                          true,
                          {kPoolMaps[0], kPoolMaps[1], kPoolMaps[2], kPoolMaps[3], kPoolMaps[4]},
                          0};
    out.write("test.3ds", figureScene(dancer, opening, kStageMap));

    // The credits dancer: a woman, slimmer, narrow-waisted and full-hipped, in a flared skirt,
    // her hair full with a bun, rose on a teal then a lilac stage. While the two credits hold
    // the left of the picture the camera keeps her on the right, circling slowly; from the
    // second half of order 35 it centres her, closes in on the pirouettes and steps back for
    // the curtsey.
    const Build stepper{32.0f, 11.0f, 5.0f, 17.0f, 15.0f, 22.0f, 22.0f, 3.0f, 3.6f, 2.2f, kCreditsToes, true};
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
                          false,
                          {kPoolMaps[5], kPoolMaps[6]},
                          5};
    out.write("csajmasik.3ds", figureScene(stepper, credits, kDancerMap));
}

}  // namespace player::showgen
