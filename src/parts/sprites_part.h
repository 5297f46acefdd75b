// Sprites part (orders 26..33): the sprite field flies at the viewer out of black fog in a
// fixed perspective view, glowing additively; sprites that pass the viewer are sent back to the
// far end until row 17 of order 33, from which on the view empties. The trails scene goes on
// underneath during the first second and fades to black; two pictures show at fixed moments of
// the music. Sprites move by the real time between frames.
#pragma once

#include <cstdint>

namespace player {

struct Sprite;
struct ShowState;
class ShowRandom;

// Draws one frame of the part; the driver presents it.
void spritesPart(ShowState& show);

constexpr int32_t kSpritesTrailsMs = 1000;        // the trails scene fades out over this
constexpr float kFrameStepPerMs = 0.05f;          // frameStep per millisecond between frames
constexpr float kSpriteHalfSize = 10.0f;
constexpr float kSpriteFarDepth = 1000.0f;        // where sprites are sent back to; the far plane
constexpr int32_t kSpritesLastRespawnOrder = 33;  // from its row 17 on, sprites are not sent back
constexpr int32_t kSpritesLastRespawnRow = 16;
constexpr int32_t kMuthaOrder = 29;
constexpr int32_t kMuthaAfterRow = 48;
constexpr int32_t kMuthaFadeInMs = 700;
constexpr int32_t kPicture13Order = 30;
constexpr int32_t kPicture13BeforeRow = 32;
constexpr int32_t kPicture13FadeOutMs = 1000;
constexpr int32_t kSpritesFlashMs = 300;

// Whether sprites that passed the viewer are still sent back at this music position.
constexpr bool spritesRespawn(int32_t musicOrder, int32_t musicRow) {
    return !(musicOrder >= kSpritesLastRespawnOrder && musicRow > kSpritesLastRespawnRow);
}

// Sends a sprite that passed the viewer back to the far end: a new random x and y (drawn in
// that order), the drift 20 sin(t) of the part's elapsed milliseconds t taken as radians, and a
// new random group (the third draw).
void respawnSprite(Sprite& sprite, int32_t elapsedMs, ShowRandom& random);

}  // namespace player
