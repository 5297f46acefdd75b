// Point effects: spark emitters (ParticleSystem), the flying sprites, the star field and the
// trail store. Everything is sized once at start-up; update and draw never allocate.
#pragma once

#include <vector>

#include "math/fcol.h"
#include "math/vector.h"
#include "show/show_random.h"

namespace player {

struct Particle {
    Vector position;
    Vector velocity;  // added to the position at every update
    Fcol color;       // colour at full life
    float life = 0.0f;  // remaining life, 1 at most; dead when <= 0 (a new particle is dead)
};

// An emitter that keeps `capacity` particles alive, respawning each dead one at `position` with a
// random direction. `init` must run before `update` or `draw`.
struct ParticleSystem {
    Vector position;
    int capacity = 0;
    std::vector<Particle> particles;
    Fcol color;

    void init(int count, Vector at, Fcol colour);
    // One step: live particles move and age by `decay`; dead ones are reborn at `position` with a
    // random unit direction times `speed` and a random life, and do not move in that step.
    // Draws four random numbers per reborn particle (x, y, z, life).
    void update(float speed, float decay, ShowRandom& random);
    // Live particles as one-pixel points, colour scaled by life, added to the frame without
    // writing depth. Leaves blending on with (ONE, ONE); texturing, depth test and fog untouched.
    void draw() const;
};

struct Sprite {
    Vector position;
    Vector velocity;  // travel per frame-step unit
    int group;        // 0 or 1: which of the two sprite textures

    // Start-up placement: depth offset + 0..999 ahead, straight towards the viewer, or with a
    // random sideways drift. Draws four random numbers, or five when sideways.
    void spawn(bool sideways, float depthOffset, ShowRandom& random);
};

constexpr int kSpriteCount = 10000;
constexpr int kStraightSprites = 312;  // sprites 0..311 fly straight from depth 1000..1999
constexpr int kStarCount = 50000;
constexpr float kStarRadius = 1000.0f;
constexpr int kTrailCount = 50;
constexpr int kTrailLength = 100;

// The sprite field of the show: 312 straight sprites, then the drifting ones.
void fillSpriteField(std::vector<Sprite>& field, ShowRandom& random);

// 50000 points on a sphere of radius 1000 with random grey levels; four draws per star.
void fillStarField(std::vector<Vector>& positions, std::vector<Fcol>& colors, ShowRandom& random);

// The trail store: trail i is points [100 i, 100 i + 99], newest first, all zero at start.
void resetTrailStore(std::vector<Vector>& points);
// Drops trail i's oldest point and makes `head` its newest.
void pushTrailPoint(std::vector<Vector>& points, int trail, Vector head);

}  // namespace player
