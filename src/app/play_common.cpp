/*
 * Helpers the player's run modes share: the exit code after a signal, the display described on
 * stderr, the music module opened, and player options turned into display settings and a frame
 * pacer. FpsReport counts frames over spans of at least a second, keeping the latest rate for the
 * overlay and printing it when asked.
 */
#include "app/play_common.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/process/signals.h"
#include "show/show_files.h"
#include "show/show_state.h"

namespace player {

int exitCodeAfterSignal() {
    const int signal = endSignal();
    if (signal == 0) return ExitCode::Ok;
    std::fprintf(stderr, "3ds-player: stopped by %s\n", signalName(signal));
    // The shell's convention of 128 plus the signal number, so SIGTERM (15) gives 143.
    return 128 + signal;
}

namespace {

const char* syncName(SwapSync sync) {
    switch (sync) {
        case SwapSync::Off: return "off";
        case SwapSync::On: return "on";
        case SwapSync::Adaptive: return "adaptive";
    }
    // Reached only for a value outside the enum's named ones.
    return "";
}

}  // namespace

void describeDisplay(const DisplayWindow& display, const DisplaySettings& settings) {
    const PictureArea area = display.pictureArea();
    if (!settings.fullscreen) {
        std::fprintf(stderr, "3ds-player: window %dx%d", display.clientWidth(), display.clientHeight());
    } else if (display.modeSwitched()) {
        std::fprintf(stderr, "3ds-player: display switched to %dx%d", settings.width, settings.height);
    } else if (display.scaled()) {
        std::fprintf(stderr, "3ds-player: display kept at %dx%d (no %dx%d mode): picture drawn at %dx%d, shown at %dx%d%s",
                     display.clientWidth(), display.clientHeight(), settings.width, settings.height,
                     display.renderWidth(), display.renderHeight(), area.width, area.height,
                     !display.presentsByReadBack()           ? ""
                     : display.renderWidth() == area.width ? " (read back)"
                     : display.scaledByWindowSystem()      ? " (read back, scaled by the X server)"
                                                           : " (read back, scaled by the player)");
    } else {
        std::fprintf(stderr, "3ds-player: full screen at %dx%d", display.clientWidth(), display.clientHeight());
    }
    std::fprintf(stderr, ", swap sync %s, %d Hz\n", syncName(display.swapSync()), display.refreshRate());
}


std::unique_ptr<MusicPlayer> openShowMusic(const std::filesystem::path& path, int startOrder, ModuleOpening& opening,
                                           MusicOutput output) {
    int orderCount = -1;  // set once the module is read, even when the start order is refused
    std::unique_ptr<MusicPlayer> music = MusicPlayer::open(path.string(), startOrder, &opening.error, output, &orderCount);
    // The module counts as loaded once its order count is known, even when the start order was
    // then refused; ready needs the player itself.
    opening.loaded = orderCount >= 0;
    // A count left at -1 is stored as 0.
    opening.orderCount = std::max(orderCount, 0);
    opening.ready = music != nullptr;
    return music;
}

DisplaySettings displaySettingsFor(const PlayerOptions& options) {
    DisplaySettings settings;
    settings.fullscreen = !options.windowed;
    settings.windowWidth = options.windowWidth;
    settings.windowHeight = options.windowHeight;
    settings.sharp = options.sharp;
    settings.vsync = options.vsync;
    return settings;
}

FramePacer framePacerFor(const PlayerOptions& options, const DisplayWindow& display) {
    // The pacing mode depends both on the vsync asked for and on whether the display really got
    // swap sync.
    return FramePacer(FramePacer::modeFor(options.vsync, display.swapSync() != SwapSync::Off), display.refreshRate());
}

void FpsReport::frame(FramePacer::Clock::time_point now, const ShowState& show, const FramePacer& pacer) {
    // The first call only marks the start, so counting begins with the second frame.
    if (!started_) {
        started_ = true;
        since_ = now;
        return;
    }
    ++frames_;
    const double seconds = std::chrono::duration<double>(now - since_).count();
    // Frames build up until a second has passed; 75 frames over 1.25 s gives 60.0 fps, then a new
    // span starts at now.
    if (seconds < 1.0) return;
    rate_ = double(frames_) / seconds;
    if (print_)
        std::fprintf(stderr, "3ds-player: %.1f fps at order %d%s\n", rate_, show.musicOrder,
                     pacer.mode() == FramePacer::Mode::Paced ? " (paced)" : "");
    frames_ = 0;
    since_ = now;
}

}  // namespace player
