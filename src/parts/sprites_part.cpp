// Sprites part: the flying sprite field, the trails fading out beneath, two pictures and a flash.
#include "parts/sprites_part.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "parts/trails_part.h"
#include "show/fade.h"
#include "show/show_state.h"

namespace player {

namespace {
constexpr float kFogStart = 500.0f;
constexpr double kFieldOfView = 90.0;  // vertical, degrees
constexpr double kNear = 1.0;
constexpr float kRandomCentre = 16384.0f;
constexpr float kRandomPerUnit = 30.0f;
constexpr float kDriftSpeed = 20.0f;
constexpr float kFlightSpeed = -10.0f;

// The fixed view: looking along +z from the origin, y up. The aspect ratio is the viewport's,
// 4:3 in the show's window; a capture at another size keeps the sprites square. Returns it.
double loadFixedView() {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double aspect = viewport[3] > 0 ? static_cast<double>(viewport[2]) / viewport[3] : 4.0 / 3.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, aspect, kNear, kSpriteFarDepth);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0);
    return aspect;
}

// Whether a sprite at `p` can add anything to the frame. With a 90 degree view the frustum at
// depth z spans |x| <= z * aspect and |y| <= z; a square wholly beyond that, or at or past the
// far plane (where the fog has also turned it black), would only cost the rasteriser its
// clipping. A unit of margin keeps the test on the safe side.
bool spriteInView(Vector p, float aspect) {
    if (p.z >= kSpriteFarDepth) return false;
    const float halfWidth = p.z * aspect + kSpriteHalfSize + 1.0f;
    const float halfHeight = p.z + kSpriteHalfSize + 1.0f;
    return p.x < halfWidth && p.x > -halfWidth && p.y < halfHeight && p.y > -halfHeight;
}

// One texture pass over the whole field: the sprites of `group`, moved after they are drawn.
// A sprite that passed the viewer is sent back (undrawn this pass) while the music allows it;
// one sent back into the other group is met again in that group's pass of the same frame.
void drawGroup(ShowState& show, int group, const Picture& picture, int32_t t, bool respawn, float aspect) {
    // Without its texture the group draws as plain squares, as an untextured picture draws as
    // a plain quad, rather than under whatever texture was bound last.
    if (picture.hasTexture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, picture.texture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    const float step = show.parts.sprites.frameStep;
    glBegin(GL_QUADS);
    for (Sprite& sprite : show.parts.spriteField) {
        if (sprite.group != group) continue;
        Vector& p = sprite.position;
        if (p.z < 1.0f) {
            if (respawn) respawnSprite(sprite, t, show.parts.random);
            continue;
        }
        if (spriteInView(p, aspect)) {
            glTexCoord2f(0.0f, 1.0f);
            glVertex3f(p.x - kSpriteHalfSize, p.y - kSpriteHalfSize, p.z);
            glTexCoord2f(0.0f, 0.0f);
            glVertex3f(p.x - kSpriteHalfSize, p.y + kSpriteHalfSize, p.z);
            glTexCoord2f(1.0f, 0.0f);
            glVertex3f(p.x + kSpriteHalfSize, p.y + kSpriteHalfSize, p.z);
            glTexCoord2f(1.0f, 1.0f);
            glVertex3f(p.x + kSpriteHalfSize, p.y - kSpriteHalfSize, p.z);
        }
        p += sprite.velocity * step;
    }
    glEnd();
}
}  // namespace

void respawnSprite(Sprite& sprite, int32_t elapsedMs, ShowRandom& random) {
    sprite.position.z = kSpriteFarDepth;
    sprite.position.x = (static_cast<float>(random.next()) - kRandomCentre) / kRandomPerUnit;
    sprite.position.y = (static_cast<float>(random.next()) - kRandomCentre) / kRandomPerUnit;
    sprite.velocity = Vector(kDriftSpeed * static_cast<float>(std::sin(static_cast<double>(elapsedMs))), 0.0f,
                             kFlightSpeed);
    sprite.group = random.next() & 1;
}

void spritesPart(ShowState& show) {
    SpritesPartState& state = show.parts.sprites;
    const int32_t t = state.clock.elapsed(show.now);
    // The first frame has no step; a clock stepping back gives none either, rather than flying
    // every sprite backwards.
    const int32_t ms = t - state.previousElapsed.value_or(t);
    state.frameStep = static_cast<float>(ms > 0 ? ms : 0) * kFrameStepPerMs;
    state.previousElapsed = t;

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (t < kSpritesTrailsMs) {
        // The trails scene goes on from where the trails part stopped, fading to black.
        trailsFrame(show, trailsSceneTime(show.parts.trails.lastElapsed + t), true, 90.0f);
        show.fadeOverlay.opacity = fadeOutOpacity(t, kSpritesTrailsMs);
        show.fadeOverlay.draw();
    }

    const float aspect = static_cast<float>(loadFixedView());
    glEnable(GL_FOG);
    glFogf(GL_FOG_END, kSpriteFarDepth);
    glFogf(GL_FOG_START, kFogStart);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    // Additive without depth: the sprites need no sorting.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(1.0f, 1.0f, 1.0f);
    const bool respawn = spritesRespawn(show.musicOrder, show.musicRow);
    drawGroup(show, 0, show.galPicture, t, respawn, aspect);
    drawGroup(show, 1, show.gal2Picture, t, respawn, aspect);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_FOG);

    if (show.musicOrder == kMuthaOrder && show.musicRow > kMuthaAfterRow) {
        show.muthaPicture.opacity = fadeInOpacity(state.mutha.elapsed(show.now), kMuthaFadeInMs);
        show.muthaPicture.draw();
    }
    if (show.musicOrder == kPicture13Order && show.musicRow < kPicture13BeforeRow) {
        const int32_t d = state.picture13.elapsed(show.now);
        show.picture13.opacity = fadeOutOpacity(d, kPicture13FadeOutMs);
        show.picture13.draw();
        show.flashOverlay.opacity = fadeOutOpacity(d, kSpritesFlashMs);
        show.flashOverlay.draw();
    }
}

}  // namespace player
