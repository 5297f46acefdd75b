// ShowState: the one program-wide state of the show. The driver owns it and the frame step
// refreshes time, music position and sync count before every frame; the show parts read those
// from here and never from SDL, libopenmpt or the clock, so a test can drive any part with a
// virtual clock. The parts only draw: presenting the frame is the driver's.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "math/fcol.h"
#include "math/vector.h"
#include "scene/scene.h"
#include "show/part_clock.h"
#include "show/particles.h"
#include "show/picture.h"
#include "show/show_random.h"

namespace player {

// The scene frame for a time value: fmod(v, lastFrame) in double precision, stored as a float.
// A scene whose key-frame segment ends at frame 0 (or before) stays at frame 0 instead of
// turning every frame into NaN.
inline float sceneFrame(double value, const Scene& scene) {
    const double last = static_cast<double>(static_cast<float>(scene.lastFrame));
    if (!(last > 0.0)) return 0.0f;
    return static_cast<float>(std::fmod(value, last));
}

// Each part's clocks: started by the first frame that reads them, from ShowState::now.
struct OpeningPartState {
    PartClock clock;
    PartClock fade;
    int32_t lastBeat = -1;
};
struct FogPartState {
    PartClock freezeFade;
    PartClock animation;
    PartClock shot;
};
struct SlidePartState {
    PartClock clock;
    PartClock fade;
};
struct ChainPartState {
    PartClock clock;  // started by the first drawn frame; the pre-roll before it reads it unset
};
struct TrailsPartState {
    PartClock clock;
    int32_t lastElapsed = 0;  // ms into the part at its last frame, where the sprites part goes on
};
struct SpritesPartState {
    PartClock clock;
    std::optional<int32_t> previousElapsed;  // ms into the part at its last frame; none before the first
    PartClock mutha;
    PartClock picture13;
    float frameStep = 0.0f;  // how far the sprites move this frame, from the time since the last
};
struct CreditsPartState {
    PartClock clock;
};
struct ClosingTitlesState {
    PartClock flash;  // started with order 40
};

// Everything the frames change apart from the scenes (and the pictures' placement and
// opacity, which each part sets before it draws): the show's random sequence, the particle
// systems, the sprites, the trails, the stars and each part's clocks and flags. A plain value:
// the interactive session's snapshot copies it whole with `=`, so a field added here needs no
// edit there.
struct PartsState {
    ShowRandom random;                          // the show's one random sequence
    std::vector<Sprite> spriteField;            // 10000
    std::vector<ParticleSystem> sunEmitters;    // one per vertex of the "Sun" mesh
    std::vector<ParticleSystem> chainEmitters;  // one per vertex of every csap mesh
    std::vector<float> angleHistory, axisHistory;
    std::vector<Vector> starPositions;          // 50000, packed for glVertexPointer
    std::vector<Fcol> starColors;               // 50000, packed for glColorPointer
    std::vector<Vector> trailPoints;            // 50 trails x 100 points, newest first

    OpeningPartState opening;
    FogPartState fog;
    SlidePartState slide;
    ChainPartState chain;
    TrailsPartState trails;
    SpritesPartState sprites;
    CreditsPartState credits;
    ClosingTitlesState closing;
    int32_t lastSyncCount = 0;  // shared by the opening and credits limb triggers
};

struct ShowState {
    // --- Time and music, written by the frame step before each frame ---
    uint32_t now = 0;          // millisecond tick of the current frame
    int32_t musicOrder = 65535;
    int32_t musicRow = -1;
    int32_t syncCount = 0;     // instrument-47 notes heard so far
    bool quitRequested = false;  // set by the closing titles on the show's last frame

    std::filesystem::path dataDir;  // where the show's files are

    // --- Scenes ---
    std::unique_ptr<Scene> foldScene, testScene, csajmasikScene, sceneirScene, astro0Scene,
        tarcssaScene, csapScene;
    int32_t alkarIndex = -1, kezfejIndex = -1, labfejIndex = -1;

    // --- Pictures and overlays ---
    Picture quistanPicture, cred2Picture, velmoroPicture, cred1Picture, muthaPicture, picture13,
        xPicture, viragPicture, murvandelPicture, tessolunePicture, galPicture, gal2Picture;
    Picture bandOverlay, fadeOverlay, flashOverlay;

    // --- What the frames change, carried from one to the next ---
    PartsState parts;

    ShowState();
    ~ShowState();
    ShowState(const ShowState&) = delete;
    ShowState& operator=(const ShowState&) = delete;
};

}  // namespace player
