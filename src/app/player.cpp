// The real-time player: one start-up, one loop and one shut-down, with or without the
// interactive layer.
#include "app/player.h"

#include <GL/gl.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "app/interactive_layer.h"
#include "app/play_common.h"
#include "platform/display.h"
#include "platform/frame_pacer.h"
#include "platform/music/music_player.h"
#include "platform/platform_ticks.h"
#include "platform/process/signals.h"
#include "run/show_session.h"
#include "show/show_state.h"

namespace player {

namespace {

// The real-time music as the session drives it.
class PlayerMusic final : public SessionMusic {
public:
    explicit PlayerMusic(std::unique_ptr<MusicPlayer> music) : music_(std::move(music)) {}
    int orderCount() const override { return music_->orderCount(); }
    void start() override { music_->start(); }
    void setPaused(bool paused) override { music_->setPaused(paused); }
    bool restartAt(int order) override { return music_->restartAt(order); }
    void openOutput() override { music_->openOutput(); }
    uint32_t position() override { return music_->position(); }
    int syncCount() override { return music_->syncCount(); }

private:
    std::unique_ptr<MusicPlayer> music_;
};

std::unique_ptr<SessionMusic> openPlayerMusic(const std::filesystem::path& path, int startOrder,
                                              ModuleOpening& opening, bool withOutput) {
    std::unique_ptr<MusicPlayer> music =
        openShowMusic(path, startOrder, opening, withOutput ? MusicOutput::Device : MusicOutput::Silent);
    if (!music) return nullptr;
    return std::make_unique<PlayerMusic>(std::move(music));
}

// What one pass of the player did, for the loop around it.
struct PlayerPass {
    bool quit = false;       // leave the loop: Escape, the window closed, or the show's end
    bool presented = false;  // a frame of the show was presented: pace the next one
    int waitMs = 0;          // nothing to draw now: wait for an event, at most this long
};

class RealTimePlayer {
public:
    explicit RealTimePlayer(const PlayerOptions& options)
        : options_(options), settings_(displaySettingsFor(options)), fpsReport_(options.printFps) {
        if (options.interactive)
            layer_ = std::make_unique<InteractiveLayer>(options_, settings_, display_, session_, fpsReport_);
    }

    // The start-up, then the loop until the show ends (without the interactive layer), Escape,
    // the window closes or a signal comes; then the shut-down. Returns the exit code.
    int run();

private:
    // One pass: the waiting events, the layer's keys and one frame of the show, presented.
    // Neither waits nor sleeps: waiting and pacing are the loop's.
    PlayerPass step();
    void present();
    void close();

    const PlayerOptions& options_;
    const DisplaySettings settings_;
    DisplayWindow display_;
    ShowSession session_;
    FpsReport fpsReport_;
    std::unique_ptr<InteractiveLayer> layer_;
};

int RealTimePlayer::run() {
    SessionSetup setup;
    setup.dataDir = options_.dataDir;
    setup.startOrder = options_.startOrder;
    setup.openMusic = openPlayerMusic;
    setup.openDisplay = [this](ShowState&) -> std::optional<int> {
        if (endSignal() != 0) return exitCodeAfterSignal();
        if (!display_.open(settings_)) return ExitCode::Failure;  // the display has said why
        describeDisplay(display_, settings_);
        return std::nullopt;
    };
    setup.present = [this] { present(); };
    setup.resetViewport = [this] { glViewport(0, 0, display_.renderWidth(), display_.renderHeight()); };
    // Only the interactive layer goes back: the plain player keeps no snapshot of the start.
    setup.seekable = layer_ != nullptr;
    if (auto failed = session_.start(setup)) return *failed;
    if (layer_) layer_->begin();

    FramePacer pacer = framePacerFor(options_, display_);
    while (endSignal() == 0) {
        const PlayerPass pass = step();
        if (pass.quit) break;
        if (pass.waitMs > 0) {
            // The timeout keeps a signal from waiting for the next window event.
            if (display_.wait(pass.waitMs).quit) break;
            continue;
        }
        const FramePacer::Clock::time_point presented = FramePacer::Clock::now();
        fpsReport_.frame(presented, session_.show(), pacer);
        const FramePacer::Clock::duration wait = pacer.afterFrame(presented);
        if (wait > FramePacer::Clock::duration::zero()) std::this_thread::sleep_for(wait);
    }
    close();
    return exitCodeAfterSignal();
}

PlayerPass RealTimePlayer::step() {
    if (display_.pump().quit) return {.quit = true};
    if (layer_) layer_->takeInput();
    // Nothing is drawn before the first activation; the music plays on.
    if (!display_.windowActive()) return {.waitMs = 100};
    if (layer_) layer_->frameStarts();
    const ShowFrame frame = session_.frame(platformTicks());
    if (!frame.present) {
        // Held by the layer (paused or ended): the still and the overlay, a few times a
        // second, waking for keys.
        if (layer_) layer_->drawHeld();
        return {.waitMs = 50};
    }
    present();
    // The show's end ends the program; the interactive layer holds its last frame instead.
    if (frame.ended && !layer_) return {.quit = true};
    return {.presented = true};
}

void RealTimePlayer::present() {
    if (layer_) layer_->beforePresent();
    display_.swapBuffers();
}

void RealTimePlayer::close() {
    // The watch, then the session's music and show, the display mode, the context, the window.
    if (layer_) layer_->end();
    session_.close();
    display_.restoreDisplayMode();
    display_.close();
}

}  // namespace

int runPlayer(const PlayerOptions& options) {
    catchEndSignals({SIGINT, SIGTERM});
    RealTimePlayer player(options);
    return player.run();
}

}  // namespace player
