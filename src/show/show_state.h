// ShowState: the one program-wide state of the show. The runtime owns it and refreshes time,
// music position and sync count before every frame; the show parts read those from here and
// never from SDL, libopenmpt or the clock, so a test can drive any part with a virtual clock.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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
    int32_t previousElapsed = static_cast<int32_t>(kUnsetTick);  // all ones = unset
    bool havePreviousElapsed = false;
    PartClock mutha;
    PartClock picture13;
    float frameStep = 0.0f;
};
struct CreditsPartState {
    PartClock clock;
};
struct ClosingTitlesState {
    PartClock flash;  // started with order 40
};

struct ShowState {
    // --- Time and music, written by the runtime before each frame ---
    uint32_t now = 0;          // millisecond tick of the current frame
    int32_t musicOrder = 65535;
    int32_t musicRow = -1;
    int32_t syncCount = 0;     // instrument-47 notes heard so far
    bool quitRequested = false;

    // --- Services the runtime provides to the parts ---
    std::function<void()> present;             // show the finished frame (swap or capture)
    std::function<void()> restoreDisplayMode;  // called by the closing titles before quitting
    std::filesystem::path dataDir;             // where the show's files are
    ShowRandom random;                         // the show's one random sequence

    // --- Scenes ---
    std::unique_ptr<Scene> foldScene, testScene, csajmasikScene, sceneirScene, astro0Scene,
        tarcssaScene, csapScene;
    int32_t alkarIndex = -1, kezfejIndex = -1, labfejIndex = -1;

    // --- Pictures and overlays ---
    Picture quistanPicture, cred2Picture, velmoroPicture, cred1Picture, muthaPicture, picture13,
        xPicture, viragPicture, murvandelPicture, tessolunePicture, galPicture, gal2Picture;
    Picture bandOverlay, fadeOverlay, flashOverlay;

    // --- Particle data ---
    std::vector<Sprite> spriteField;            // 10000
    std::vector<ParticleSystem> sunEmitters;    // one per vertex of the "Sun" mesh
    std::vector<ParticleSystem> chainEmitters;  // one per vertex of every csap mesh
    std::vector<float> angleHistory, axisHistory;
    std::vector<Vector> starPositions;          // 50000, packed for glVertexPointer
    std::vector<Fcol> starColors;               // 50000, packed for glColorPointer
    std::vector<Vector> trailPoints;            // 50 trails x 100 points, newest first

    // --- Part state carried between frames ---
    OpeningPartState opening;
    FogPartState fog;
    SlidePartState slide;
    ChainPartState chain;
    TrailsPartState trails;
    SpritesPartState sprites;
    CreditsPartState credits;
    ClosingTitlesState closing;
    int32_t lastSyncCount = 0;  // shared by the opening and credits limb triggers

    ShowState();
    ~ShowState();
    ShowState(const ShowState&) = delete;
    ShowState& operator=(const ShowState&) = delete;
};

}  // namespace player
