// The play driver: start-up in its order, the main loop, and one shut-down for every way out.
#include "app/player.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/display.h"
#include "platform/frame_pacer.h"
#include "platform/music_player.h"
#include "platform/platform_ticks.h"
#include "platform/signals.h"
#include "run/frame_step.h"
#include "run/show_startup.h"
#include "show/show_state.h"

namespace player {

namespace {

int exitCodeAfterSignal() {
    const int signal = endSignal();
    if (signal == 0) return ExitCode::Ok;
    std::fprintf(stderr, "3ds-player: stopped by %s\n", signalName(signal));
    return 128 + signal;
}

// The module, ready to play from `startOrder`. When it does not open there, a silent probe
// from order 0 tells a start order beyond the module apart from a module that cannot be played.
ModuleOpening openMusic(std::unique_ptr<MusicPlayer>& music, const std::filesystem::path& path, int startOrder) {
    ModuleOpening opening;
    music = MusicPlayer::open(path.string(), startOrder, &opening.error);
    if (music) {
        opening.orderCount = music->orderCount();
        opening.ready = true;
    } else if (startOrder != 0) {
        std::string probeError;
        if (auto probe = MusicPlayer::open(path.string(), 0, &probeError, MusicOutput::Silent))
            opening.orderCount = probe->orderCount();
    }
    return opening;
}

const char* syncName(SwapSync sync) {
    switch (sync) {
        case SwapSync::Off: return "off";
        case SwapSync::On: return "on";
        case SwapSync::Adaptive: return "adaptive";
    }
    return "";
}

// One line on how the picture reaches the screen.
void describeDisplay(const DisplayWindow& display, const DisplaySettings& settings) {
    const PictureArea area = display.pictureArea();
    if (!settings.fullscreen) {
        std::fprintf(stderr, "3ds-player: window %dx%d", display.clientWidth(), display.clientHeight());
    } else if (display.modeSwitched()) {
        std::fprintf(stderr, "3ds-player: display switched to %dx%d", settings.width, settings.height);
    } else if (display.scaled()) {
        std::fprintf(stderr, "3ds-player: display kept at %dx%d (no %dx%d mode): picture drawn at %dx%d, shown at %dx%d",
                     display.clientWidth(), display.clientHeight(), settings.width, settings.height,
                     display.renderWidth(), display.renderHeight(), area.width, area.height);
    } else {
        std::fprintf(stderr, "3ds-player: full screen at %dx%d", display.clientWidth(), display.clientHeight());
    }
    std::fprintf(stderr, ", swap sync %s, %d Hz\n", syncName(display.swapSync()), display.refreshRate());
}

// Counts presented frames and prints the rate once a second.
class FpsReport {
public:
    void frame(FramePacer::Clock::time_point now, const ShowState& show, const FramePacer& pacer) {
        if (!started_) {
            started_ = true;
            since_ = now;
            return;
        }
        ++frames_;
        const double seconds = std::chrono::duration<double>(now - since_).count();
        if (seconds < 1.0) return;
        std::fprintf(stderr, "3ds-player: %.1f fps at order %d%s\n", double(frames_) / seconds, show.musicOrder,
                     pacer.mode() == FramePacer::Mode::Paced ? " (paced)" : "");
        frames_ = 0;
        since_ = now;
    }

private:
    bool started_ = false;
    int frames_ = 0;
    FramePacer::Clock::time_point since_{};
};

}  // namespace

int runPlayer(const PlayerOptions& options) {
    catchEndSignals({SIGINT, SIGTERM});

    std::unique_ptr<MusicPlayer> music;
    DisplayWindow display;
    DisplaySettings settings;
    settings.fullscreen = !options.windowed;
    settings.windowWidth = options.windowWidth;
    settings.windowHeight = options.windowHeight;
    settings.sharp = options.sharp;
    settings.vsync = options.vsync;

    ShowStartup startup;
    startup.dataDir = options.dataDir;
    startup.startOrder = options.startOrder;
    startup.openModule = [&music](const std::filesystem::path& path, int startOrder) {
        return openMusic(music, path, startOrder);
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

    // Without --no-vsync no frame is drawn that the display would not show: where the swap
    // cannot wait for the refresh, the loop sleeps to the refresh rate instead of spinning.
    FramePacer pacer(!options.vsync                          ? FramePacer::Mode::Free
                     : display.swapSync() == SwapSync::Off ? FramePacer::Mode::Paced
                                                           : FramePacer::Mode::Watch,
                     display.refreshRate());
    FpsReport fpsReport;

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
        if (options.printFps) fpsReport.frame(presented, *show, pacer);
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
