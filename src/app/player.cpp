// The play driver: start-up in its order, the main loop, and one shut-down for every way out.
#include "app/player.h"

#include <GL/gl.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/asset_path.h"
#include "platform/display.h"
#include "platform/music_player.h"
#include "platform/platform_ticks.h"
#include "run/frame_step.h"
#include "run/show_assets.h"
#include "show/show_state.h"

namespace player {

namespace {

// The signal that asked the program to end, 0 while none has. Set by the handler, read by the
// main loop, which then leaves through the normal shut-down.
volatile std::sig_atomic_t endSignal = 0;

extern "C" void onEndSignal(int signal) { endSignal = signal; }

void catchEndSignals() {
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int exitCodeAfterSignal() {
    if (endSignal == 0) return ExitCode::Ok;
    std::fprintf(stderr, "3ds-player: stopped by %s\n", endSignal == SIGINT ? "SIGINT" : "SIGTERM");
    return 128 + endSignal;
}

// The module, loaded before any window opens: without it the show cannot end by itself.
std::unique_ptr<MusicPlayer> openMusic(const PlayerOptions& options, int& exitCode) {
    const std::filesystem::path path = resolveAsset(options.dataDir, kMusicFile);
    std::string error;
    auto music = MusicPlayer::open(path.string(), options.startOrder, &error);
    if (music) return music;
    // Tell a start order beyond the module apart from a module that cannot be played at all.
    std::string probeError;
    if (options.startOrder != 0) {
        if (auto probe = MusicPlayer::open(path.string(), 0, &probeError, MusicOutput::Silent)) {
            std::fprintf(stderr, "3ds-player: --start-order %d: %s has orders 0 to %d\n", options.startOrder,
                         kMusicFile, probe->orderCount() - 1);
            exitCode = ExitCode::BadInput;
            return nullptr;
        }
    }
    std::fprintf(stderr, "3ds-player: cannot play the music %s: %s\n", path.string().c_str(), error.c_str());
    exitCode = ExitCode::Failure;
    return nullptr;
}

}  // namespace

int runPlayer(const PlayerOptions& options) {
    catchEndSignals();

    int exitCode = ExitCode::Ok;
    std::unique_ptr<MusicPlayer> music = openMusic(options, exitCode);
    if (!music) return exitCode;

    // Heap-allocated: the state is large and lives to the end.
    auto show = std::make_unique<ShowState>();
    show->dataDir = options.dataDir;
    if (auto problem = loadShowScenes(*show)) {
        std::fprintf(stderr, "3ds-player: cannot run the show in %s: %s\n", options.dataDir.string().c_str(),
                     problem->text().c_str());
        return ExitCode::BadInput;
    }
    if (endSignal != 0) return exitCodeAfterSignal();

    DisplayWindow display;
    DisplaySettings settings;
    settings.fullscreen = !options.windowed;
    if (!display.open(settings)) return ExitCode::Failure;  // the display has said why

    show->present = [&display] { display.swapBuffers(); };
    show->restoreDisplayMode = [&display] { display.restoreDisplayMode(); };

    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    glClear(GL_DEPTH_BUFFER_BIT);
    createShowAssets(*show);
    display.swapBuffers();

    music->start();

    while (endSignal == 0) {
        const DisplayEvents events = display.pump();
        if (events.quit) break;
        if (!display.windowActive()) {
            // Nothing is drawn before the first activation; the music plays on. The timeout
            // keeps a signal from waiting for the next window event.
            if (display.wait(100).quit) break;
            continue;
        }
        beginFrame(*show, platformTicks(), music->position(), music->syncCount());
        runFrame(*show);
        if (show->quitRequested) break;
    }

    // Shut-down: music first, then the display mode, the context and the window.
    music.reset();
    display.restoreDisplayMode();
    display.close();
    return exitCodeAfterSignal();
}

}  // namespace player
