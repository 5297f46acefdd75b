// The play driver: start-up in its order, the main loop, and one shut-down for every way out.
#include "app/player.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/play_common.h"
#include "platform/display.h"
#include "platform/frame_pacer.h"
#include "platform/music/music_player.h"
#include "platform/platform_ticks.h"
#include "platform/process/signals.h"
#include "run/frame_step.h"
#include "run/show_startup.h"
#include "show/show_state.h"

namespace player {

int runPlayer(const PlayerOptions& options) {
    if (options.interactive) return runInteractivePlayer(options);
    catchEndSignals({SIGINT, SIGTERM});

    std::unique_ptr<MusicPlayer> music;
    DisplayWindow display;
    const DisplaySettings settings = displaySettingsFor(options);

    ShowStartup startup;
    startup.dataDir = options.dataDir;
    startup.startOrder = options.startOrder;
    startup.openModule = [&music](const std::filesystem::path& path, int startOrder) {
        ModuleOpening opening;
        music = openShowMusic(path, startOrder, opening);
        return opening;
    };
    startup.openDisplay = [&display, &settings](ShowState& show) -> std::optional<int> {
        if (endSignal() != 0) return exitCodeAfterSignal();
        if (!display.open(settings)) return ExitCode::Failure;  // the display has said why
        describeDisplay(display, settings);
        show.present = [&display] { display.swapBuffers(); };
        show.restoreDisplayMode = [&display] { display.restoreDisplayMode(); };
        return std::nullopt;
    };
    StartedShow started = startShow(startup);
    if (!started.show) return started.exitCode;
    std::unique_ptr<ShowState> show = std::move(started.show);

    FramePacer pacer = framePacerFor(options, display);
    FpsReport fpsReport(options.printFps);

    music->start();

    while (endSignal() == 0) {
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
        const FramePacer::Clock::time_point presented = FramePacer::Clock::now();
        fpsReport.frame(presented, *show, pacer);
        const FramePacer::Clock::duration wait = pacer.afterFrame(presented);
        if (wait > FramePacer::Clock::duration::zero()) std::this_thread::sleep_for(wait);
    }

    // Shut-down: music first, then the display mode, the context and the window.
    music.reset();
    display.restoreDisplayMode();
    display.close();
    return exitCodeAfterSignal();
}

}  // namespace player
