// Start-up of the show's assets. The order of the steps is the order of the random draws
// (sprites, then stars), so it is part of how the show looks.
#include "run/show_assets.h"

#include <optional>

#include "io/asset_path.h"
#include "parts/trails_part.h"
#include "render/scene_preparation.h"
#include "show/particles.h"
#include "show/picture.h"
#include "show/show_state.h"

namespace player {

namespace {

// A near or far distance of 0 keeps the scene's own value, as loadShowScenes overwrites only
// values above 0: sceneir keeps both, astro0 keeps its near distance and gets a far distance of
// 20000.
constexpr ShowSceneFile kSceneFiles[] = {
    {"fold.3ds", &ShowState::foldScene, 5.0f, 2000.0f, 0},
    {"test.3ds", &ShowState::testScene, 1.0f, 500.0f, PrepareFlags::Outlined | PrepareFlags::Unlit},
    {"csajmasik.3ds", &ShowState::csajmasikScene, 1.0f, 500.0f, PrepareFlags::Outlined | PrepareFlags::Unlit},
    {"sceneir.3ds", &ShowState::sceneirScene, 0.0f, 0.0f, PrepareFlags::FarFromExtent | PrepareFlags::Unlit},
    {"astro0.3ds", &ShowState::astro0Scene, 0.0f, 20000.0f, 0},
    {"tarcssa.3ds", &ShowState::tarcssaScene, 0.0f, 2000.0f, PrepareFlags::Unlit},
    {"csap.3ds", &ShowState::csapScene, 0.0f, 0.0f, 0},
};

// Linear search by member pointer; a member not in the table gets the first entry, so fold's
// flags.
const ShowSceneFile& sceneFile(std::unique_ptr<Scene> ShowState::*scene) {
    for (const ShowSceneFile& f : kSceneFiles) {
        if (f.scene == scene) return f;
    }
    return kSceneFiles[0];
}

// Dereferences the scene pointer, so loadShowScenes must have filled this member first.
void prepare(ShowState& show, std::unique_ptr<Scene> ShowState::*member) {
    prepareScene(*(show.*member), sceneFile(member).prepareFlags, show.dataDir);
}

// Where a loaded picture goes, in screen fractions.
struct Place {
    float x, y, width, height;
};
constexpr Place kPortrait{0.0f, 0.0f, 0.4f, 1.0f};
constexpr Place kFullScreen{0.0f, 0.0f, 1.0f, 1.0f};

// Either optional left empty keeps what Picture::load set.
struct PictureFile {
    const char* file;
    const char* alphaFile;  // "" for none
    Picture ShowState::*picture;
    std::optional<Place> place;   // none: the place loading gives (the parts place it)
    std::optional<int> blendMode;  // none: the mode loading gives (alpha with a mask, else opaque)
};

// In loading order. gal.jpg and gal2.jpg give only their textures, to the sprites.
const PictureFile kPictureFiles[] = {
    {"quistan.jpg", "quistan_alpha.jpg", &ShowState::quistanPicture, kPortrait, std::nullopt},
    {"cred2.jpg", "", &ShowState::cred2Picture, std::nullopt, BlendMode::Additive},
    {"velmoro.jpg", "velmoro_alpha.jpg", &ShowState::velmoroPicture, kPortrait, BlendMode::Alpha},
    {"cred1.jpg", "", &ShowState::cred1Picture, std::nullopt, BlendMode::Additive},
    {"mutha.jpg", "", &ShowState::muthaPicture, kFullScreen, BlendMode::Additive},
    {"13.jpg", "", &ShowState::picture13, kFullScreen, BlendMode::Additive},
    {"x.jpg", "", &ShowState::xPicture, kFullScreen, BlendMode::Opaque},
    {"virag.jpg", "", &ShowState::viragPicture, kFullScreen, BlendMode::Opaque},
    {"murvandel.jpg", "", &ShowState::murvandelPicture, std::nullopt, BlendMode::Additive},
    {"tessolune.jpg", "", &ShowState::tessolunePicture, std::nullopt, BlendMode::Additive},
    {"gal.jpg", "", &ShowState::galPicture, std::nullopt, std::nullopt},
    {"gal2.jpg", "", &ShowState::gal2Picture, std::nullopt, std::nullopt},
};

// One loader serves every picture; place and blend mode are applied after load because loading
// sets its own, which would otherwise replace them.
void loadPictures(ShowState& show) {
    PictureLoader loader(show.dataDir);
    for (const PictureFile& f : kPictureFiles) {
        Picture& picture = show.*f.picture;
        picture.load(loader, f.file, f.alphaFile);
        if (f.place) picture.place(f.place->x, f.place->y, f.place->width, f.place->height);
        if (f.blendMode) picture.blendMode = *f.blendMode;
    }
}

}  // namespace

std::span<const ShowSceneFile> showSceneFiles() { return kSceneFiles; }

// Each file loads into a new Scene that is moved into the show only after its check passes; on a
// failure the scenes loaded before it stay in the show.
std::optional<ShowDataProblem> loadShowScenes(ShowState& show) {
    for (const ShowSceneFile& f : kSceneFiles) {
        auto scene = std::make_unique<Scene>();
        const int32_t code = scene->load(resolveAsset(show.dataDir, f.file).string());
        if (auto problem = checkSceneLoaded(f.file, code, *scene)) return problem;
        if (f.nearDistance > 0.0f) scene->nearDistance = f.nearDistance;
        if (f.farDistance > 0.0f) scene->farDistance = f.farDistance;
        show.*f.scene = std::move(scene);
    }
    // These checks need several scenes or part-specific content, so they run only after all seven
    // files have loaded.
    if (auto problem = checkTrailsScene(*show.foldScene)) return problem;
    if (auto problem = checkFigureScenes(*show.testScene, *show.csajmasikScene)) return problem;
    if (auto problem = checkFogScene(*show.tarcssaScene)) return problem;
    if (auto problem = checkChainScene(*show.csapScene)) return problem;
    return std::nullopt;
}

void createShowAssets(ShowState& show) {
    loadPictures(show);

    fillSpriteField(show.parts.spriteField, show.parts.random);

    Scene& fold = *show.foldScene;
    prepare(show, &ShowState::foldScene);
    // The sun glows on its own: the renderer draws it unlit.
    fold.nodes[findNodeByName(fold, "Sun")]->lit = 0;
    const Mesh& sun = *fold.meshes[findMeshByName(fold, "Sun")];
    // One emitter per sun vertex, each placed at its vertex scaled by 3.3 and coloured yellow: a
    // sun of 42 vertices gives 42 emitters.
    show.parts.sunEmitters.resize(static_cast<size_t>(sun.vertexCount));
    for (int k = 0; k < sun.vertexCount; ++k) {
        show.parts.sunEmitters[k].init(50, sun.vertices[k] * 3.3f, Fcol(1.0f, 1.0f, 0.0f));
    }

    // The store is reset first so the pre-roll starts from no trail points.
    resetTrailStore(show.parts.trailPoints);
    preRollTrails(show);

    fillStarField(show.parts.starPositions, show.parts.starColors, show.parts.random);

    prepare(show, &ShowState::testScene);
    // Node indices are looked up after prepare, against the prepared test scene.
    show.alkarIndex = findNodeByName(*show.testScene, "ALKAR");
    show.kezfejIndex = findNodeByName(*show.testScene, "KEZFEJ");
    show.labfejIndex = findNodeByName(*show.testScene, "LABFEJ");

    // A full-width band starting a fifth down the screen and a fifth of it tall, added faintly at
    // opacity 0.1.
    show.bandOverlay.place(0.0f, 0.2f, 1.0f, 0.2f);
    show.bandOverlay.blendMode = BlendMode::Additive;
    show.bandOverlay.opacity = 0.1f;

    prepare(show, &ShowState::csajmasikScene);
    prepare(show, &ShowState::sceneirScene);
    prepare(show, &ShowState::astro0Scene);
    prepare(show, &ShowState::tarcssaScene);
    prepare(show, &ShowState::csapScene);

    // One emitter and one angle and axis history entry per vertex across all of csap's meshes:
    // meshes of 100 and 60 vertices give 160 of each, histories starting at 0.
    size_t vertexTotal = 0;
    for (const Mesh* mesh : show.csapScene->meshes) vertexTotal += static_cast<size_t>(mesh->vertexCount);
    show.parts.chainEmitters.resize(vertexTotal);
    for (ParticleSystem& emitter : show.parts.chainEmitters) {
        emitter.init(100, Vector(0.0f, 0.0f, 0.0f), Fcol(1.0f, 1.0f, 1.0f));
    }
    show.parts.angleHistory.assign(vertexTotal, 0.0f);
    show.parts.axisHistory.assign(vertexTotal, 0.0f);

    // Both overlays cover the whole screen; the fade multiplies the frame, the flash adds to it.
    show.fadeOverlay.blendMode = BlendMode::Multiply;
    show.fadeOverlay.place(0.0f, 0.0f, 1.0f, 1.0f);
    show.flashOverlay.blendMode = BlendMode::Additive;
    show.flashOverlay.place(0.0f, 0.0f, 1.0f, 1.0f);
}

}  // namespace player
