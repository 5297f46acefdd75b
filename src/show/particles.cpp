// Spark emitters, sprite placement, the star field and the trail store.
#include "show/particles.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace player {

// Sets the capacity and replaces every particle with a default one, whose life of 0 makes it dead,
// so the first update gives each particle a new start at `at`. Calling it again throws away the
// particles that were running.
void ParticleSystem::init(int count, Vector at, Fcol colour) {
    capacity = count;
    particles.assign(static_cast<size_t>(count), Particle{});
    position = at;
    color = colour;
}

// Particles are visited in order. Only dead ones take random numbers, so how much of the random
// sequence a step uses depends on how many particles died. A live particle moves and ages: for
// example, life 0.3 with decay 0.1 becomes 0.2.
void ParticleSystem::update(float speed, float decay, ShowRandom& random) {
    for (Particle& p : particles) {
        if (p.life > 0.0f) {
            p.position += p.velocity;
            p.life -= decay;
            continue;
        }
        // The emitter's position is read at rebirth, so moving `position` between updates changes
        // where new sparks start but not where the live ones are.
        p.position = position;
        // Separate statements: the draws must be taken in x, y, z order.
        const float x = static_cast<float>(random.next() - 16384) / 32768.0f;
        const float y = static_cast<float>(random.next() - 16384) / 32768.0f;
        const float z = static_cast<float>(random.next() - 16384) / 32768.0f;
        p.velocity = Vector(x, y, z);
        // Normalising keeps only the direction of the three draws before the speed sets the
        // length. For example, (3, 4, 0) becomes (0.6, 0.8, 0), and a speed of 2 gives (1.2, 1.6,
        // 0).
        p.velocity.normalise();
        p.velocity *= speed;
        p.life = static_cast<float>(random.next()) / 32768.0f;
        p.color = color;
    }
}

void ParticleSystem::draw() const {
    glEnable(GL_BLEND);
    // Additive blending with depth writes off lets overlapping points add up without hiding each
    // other. Depth writing is turned back on after the points, but blending is left on.
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glBegin(GL_POINTS);
    for (const Particle& p : particles) {
        if (p.life <= 0.0f) continue;
        // Colour scales with the remaining life, so sparks dim as they age. For example, life 0.5
        // with colour (1, 0.4, 0) gives (0.5, 0.2, 0).
        glColor3f(p.life * p.color.r, p.life * p.color.g, p.life * p.color.b);
        glVertex3f(p.position.x, p.position.y, p.position.z);
    }
    glEnd();
    glDepthMask(GL_TRUE);
}

void Sprite::spawn(bool sideways, float depthOffset, ShowRandom& random) {
    const int a = random.next() % 1000;
    const int b = random.next() - 16384;
    const int c = random.next() - 16384;
    // The first draw sets depth, the second sets y and the third sets x. For example, a = 250 with
    // an offset of 1000 puts the sprite at z = 1250.
    position = Vector(static_cast<float>(c) / 30.0f, static_cast<float>(b) / 30.0f,
                      static_cast<float>(a) + depthOffset);
    if (sideways) {
        // The random integer itself is the angle, in radians.
        velocity = Vector(20.0f * std::sin(static_cast<float>(random.next())), 0.0f, -10.0f);
    } else {
        velocity = Vector(0.0f, 0.0f, -10.0f);
    }
    // The group comes from the lowest bit of the last draw.
    group = random.next() & 1;
}

void fillSpriteField(std::vector<Sprite>& field, ShowRandom& random) {
    // Every sprite is respawned, so what the field held before does not matter. The random
    // sequence is taken in index order.
    field.resize(kSpriteCount);
    for (int i = 0; i < kSpriteCount; ++i) {
        if (i < kStraightSprites) field[i].spawn(false, 1000.0f, random);
        else field[i].spawn(true, 2000.0f, random);
    }
}

void fillStarField(std::vector<Vector>& positions, std::vector<Fcol>& colors, ShowRandom& random) {
    positions.resize(kStarCount);
    colors.resize(kStarCount);
    for (int i = 0; i < kStarCount; ++i) {
        // The three draws set only a direction. Scaling it to kStarRadius puts every star on the
        // same sphere.
        const float x = static_cast<float>(random.next() - 16384);
        const float y = static_cast<float>(random.next() - 16384);
        const float z = static_cast<float>(random.next() - 16384);
        Vector v(x, y, z);
        v.normalise();
        v *= kStarRadius;
        positions[i] = v;
        const float g = static_cast<float>(random.next()) / 32768.0f;
        // A single draw sets all three channels, so every star is grey.
        colors[i] = Fcol(g, g, g);
    }
}

void resetTrailStore(std::vector<Vector>& points) {
    // Sizing and zeroing happen together, so every trail starts as a line of points at the origin.
    points.assign(static_cast<size_t>(kTrailCount * kTrailLength), Vector(0.0f, 0.0f, 0.0f));
}

void pushTrailPoint(std::vector<Vector>& points, int trail, Vector head) {
    // Trail `trail` starts at index trail * kTrailLength, so trail 2 covers indices 200 to 299.
    Vector* first = points.data() + static_cast<size_t>(trail) * kTrailLength;
    // The ranges overlap and move towards the end, which is why the copy runs backwards. Each
    // point moves one slot towards the end (198th to 199th of the block is the last move), and the
    // oldest point is overwritten.
    std::copy_backward(first, first + kTrailLength - 1, first + kTrailLength);
    first[0] = head;
}

}  // namespace player
