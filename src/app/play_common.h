// What the real-time player and its interactive layer share: the module opened for playing,
// the display settings from the options, the line that says how the picture reaches the
// screen, the frame pacer, the frame-rate report, and the exit after a signal.
#pragma once

#include <filesystem>
#include <memory>

#include "app/player.h"
#include "platform/display.h"
#include "platform/frame_pacer.h"
#include "platform/music/music_player.h"
#include "run/show_startup.h"

namespace player {

struct ShowState;

// The module, ready to play from `startOrder`; the order count is told even when the start
// order is beyond the module, so the start-up can refuse it in its own words.
std::unique_ptr<MusicPlayer> openShowMusic(const std::filesystem::path& path, int startOrder, ModuleOpening& opening,
                                           MusicOutput output = MusicOutput::Device);

DisplaySettings displaySettingsFor(const PlayerOptions& options);

// One line on stderr on how the picture reaches the screen.
void describeDisplay(const DisplayWindow& display, const DisplaySettings& settings);

// Without --no-vsync no frame is drawn that the display would not show: where the swap cannot
// wait for the refresh, the loop sleeps to the refresh rate instead of spinning.
FramePacer framePacerFor(const PlayerOptions& options, const DisplayWindow& display);

// 0 when no signal asked for the end; else says which on stderr and gives 128 + its number.
int exitCodeAfterSignal();

// Counts presented frames and measures their rate once a second; prints it on stderr when
// asked to (--print-fps).
class FpsReport {
public:
    explicit FpsReport(bool print) : print_(print) {}
    void frame(FramePacer::Clock::time_point now, const ShowState& show, const FramePacer& pacer);
    // Frames per second over the latest whole second; 0 before the first.
    double rate() const { return rate_; }

private:
    bool print_;
    bool started_ = false;
    int frames_ = 0;
    double rate_ = 0.0;
    FramePacer::Clock::time_point since_{};
};

}  // namespace player
