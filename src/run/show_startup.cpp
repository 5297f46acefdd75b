// The start-up shared by every driver: module, scenes and their checks, display, GL state and
// assets, in that order.
#include "run/show_startup.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "io/asset_path.h"
#include "run/show_assets.h"
#include "show/show_files.h"
#include "show/show_state.h"

namespace player {

StartedShow startShow(const ShowStartup& startup) {
    StartedShow started;
    const std::filesystem::path modulePath = resolveAsset(startup.dataDir, kMusicFile);
    const ModuleOpening module = startup.openModule(modulePath, startup.startOrder);
    if (module.loaded || module.orderCount > 0) {
        if (auto refused = refuseStartOrder(startup.startOrder, module.orderCount)) {
            started.exitCode = *refused;
            started.error = modulePath.string() +
                            (module.orderCount == 0 ? std::string(" has no orders")
                                                    : " has orders 0 to " + std::to_string(module.orderCount - 1)) +
                            ", not " + std::to_string(startup.startOrder);
            return started;
        }
    }
    if (!module.ready) {
        started.error = "cannot play the music " + modulePath.string() + ": " + module.error;
        std::fprintf(stderr, "3ds-player: %s\n", started.error.c_str());
        started.exitCode = ExitCode::Failure;
        return started;
    }
    if (startup.checkModule) {
        if (auto refused = startup.checkModule(module)) {
            started.exitCode = *refused;
            return started;
        }
    }

    // Heap-allocated: the state is large and lives to the end.
    auto show = std::make_unique<ShowState>();
    show->dataDir = startup.dataDir;
    if (auto problem = loadShowScenes(*show)) {
        started.error = "cannot run the show in " + startup.dataDir.string() + ": " + problem->text();
        std::fprintf(stderr, "3ds-player: %s\n", started.error.c_str());
        started.exitCode = ExitCode::BadInput;
        return started;
    }

    if (auto failed = startup.openDisplay(*show)) {
        started.exitCode = *failed;
        return started;
    }
    // Depth testing on and both buffers cleared before the assets, then one frame shown.
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    glClear(GL_DEPTH_BUFFER_BIT);
    createShowAssets(*show);
    if (startup.present) startup.present();

    started.show = std::move(show);
    return started;
}

}  // namespace player
