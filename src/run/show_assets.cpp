// Start-up of the show's assets. The order of the steps is the order of the random draws
// (sprites, then stars), so it is part of how the show looks.
#include "run/show_assets.h"

#include "io/asset_path.h"
#include "parts/trails_part.h"
#include "render/scene_preparation.h"
#include "show/particles.h"
#include "show/picture.h"
#include "show/show_state.h"

namespace player {

namespace {

struct SceneFile {
    const char* file;
    std::unique_ptr<Scene> ShowState::*scene;
    float nearDistance;  // 0: the scene keeps its own default
    float farDistance;
    uint32_t prepareFlags;
};

// In start-up order.
constexpr SceneFile kSceneFiles[] = {
    {"fold.3ds", &ShowState::foldScene, 5.0f, 2000.0f, 0},
    {"test.3ds", &ShowState::testScene, 1.0f, 500.0f, PrepareFlags::Outlined | PrepareFlags::Unlit},
    {"csajmasik.3ds", &ShowState::csajmasikScene, 1.0f, 500.0f, PrepareFlags::Outlined | PrepareFlags::Unlit},
    {"sceneir.3ds", &ShowState::sceneirScene, 0.0f, 0.0f, PrepareFlags::FarFromExtent | PrepareFlags::Unlit},
    {"astro0.3ds", &ShowState::astro0Scene, 0.0f, 20000.0f, 0},
    {"tarcssa.3ds", &ShowState::tarcssaScene, 0.0f, 2000.0f, PrepareFlags::Unlit},
    {"csap.3ds", &ShowState::csapScene, 0.0f, 0.0f, 0},
};

const SceneFile& sceneFile(std::unique_ptr<Scene> ShowState::*scene) {
    for (const SceneFile& f : kSceneFiles) {
        if (f.scene == scene) return f;
    }
    return kSceneFiles[0];
}

void prepare(ShowState& show, std::unique_ptr<Scene> ShowState::*member) {
    prepareScene(*(show.*member), sceneFile(member).prepareFlags, show.dataDir);
}

void loadPictures(ShowState& show) {
    PictureLoader loader(show.dataDir);
    show.quistanPicture.load(loader, "quistan.jpg", "quistan_alpha.jpg");
    show.quistanPicture.place(0.0f, 0.0f, 0.4f, 1.0f);
    show.cred2Picture.load(loader, "cred2.jpg");
    show.cred2Picture.blendMode = 1;
    show.velmoroPicture.load(loader, "velmoro.jpg", "velmoro_alpha.jpg");
    show.velmoroPicture.place(0.0f, 0.0f, 0.4f, 1.0f);
    show.velmoroPicture.blendMode = 3;
    show.cred1Picture.load(loader, "cred1.jpg");
    show.cred1Picture.blendMode = 1;
    show.muthaPicture.load(loader, "mutha.jpg");
    show.muthaPicture.place(0.0f, 0.0f, 1.0f, 1.0f);
    show.muthaPicture.blendMode = 1;
    show.picture13.load(loader, "13.jpg");
    show.picture13.place(0.0f, 0.0f, 1.0f, 1.0f);
    show.picture13.blendMode = 1;
    show.xPicture.load(loader, "x.jpg");
    show.xPicture.place(0.0f, 0.0f, 1.0f, 1.0f);
    show.xPicture.blendMode = 0;
    show.viragPicture.load(loader, "virag.jpg");
    show.viragPicture.place(0.0f, 0.0f, 1.0f, 1.0f);
    show.viragPicture.blendMode = 0;
    show.murvandelPicture.load(loader, "murvandel.jpg");
    show.murvandelPicture.blendMode = 1;
    show.tessolunePicture.load(loader, "tessolune.jpg");
    show.tessolunePicture.blendMode = 1;
    // Only their textures are used (by the sprites); they keep the placement loading gives.
    show.galPicture.load(loader, "gal.jpg");
    show.gal2Picture.load(loader, "gal2.jpg");
}

}  // namespace

std::optional<ShowDataProblem> loadShowScenes(ShowState& show) {
    for (const SceneFile& f : kSceneFiles) {
        auto scene = std::make_unique<Scene>();
        const int32_t code = scene->load(resolveAsset(show.dataDir, f.file).string());
        if (auto problem = checkSceneLoaded(f.file, code, *scene)) return problem;
        if (f.nearDistance > 0.0f) scene->nearDistance = f.nearDistance;
        if (f.farDistance > 0.0f) scene->farDistance = f.farDistance;
        show.*f.scene = std::move(scene);
    }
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
    show.parts.sunEmitters.resize(static_cast<size_t>(sun.vertexCount));
    for (int k = 0; k < sun.vertexCount; ++k) {
        show.parts.sunEmitters[k].init(50, sun.vertices[k] * 3.3f, Fcol(1.0f, 1.0f, 0.0f));
    }

    resetTrailStore(show.parts.trailPoints);
    preRollTrails(show);

    fillStarField(show.parts.starPositions, show.parts.starColors, show.parts.random);

    prepare(show, &ShowState::testScene);
    show.alkarIndex = findNodeByName(*show.testScene, "ALKAR");
    show.kezfejIndex = findNodeByName(*show.testScene, "KEZFEJ");
    show.labfejIndex = findNodeByName(*show.testScene, "LABFEJ");

    show.bandOverlay.place(0.0f, 0.2f, 1.0f, 0.2f);
    show.bandOverlay.blendMode = 1;
    show.bandOverlay.opacity = 0.1f;

    prepare(show, &ShowState::csajmasikScene);
    prepare(show, &ShowState::sceneirScene);
    prepare(show, &ShowState::astro0Scene);
    prepare(show, &ShowState::tarcssaScene);
    prepare(show, &ShowState::csapScene);

    size_t vertexTotal = 0;
    for (const Mesh* mesh : show.csapScene->meshes) vertexTotal += static_cast<size_t>(mesh->vertexCount);
    show.parts.chainEmitters.resize(vertexTotal);
    for (ParticleSystem& emitter : show.parts.chainEmitters) {
        emitter.init(100, Vector(0.0f, 0.0f, 0.0f), Fcol(1.0f, 1.0f, 1.0f));
    }
    show.parts.angleHistory.assign(vertexTotal, 0.0f);
    show.parts.axisHistory.assign(vertexTotal, 0.0f);

    show.fadeOverlay.blendMode = 2;
    show.fadeOverlay.place(0.0f, 0.0f, 1.0f, 1.0f);
    show.flashOverlay.blendMode = 1;
    show.flashOverlay.place(0.0f, 0.0f, 1.0f, 1.0f);
}

}  // namespace player
