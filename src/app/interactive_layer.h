// The layer --interactive adds to the real-time player: the keys that hold the show, send it to
// other orders and reload it, an overlay over each presented frame, screenshots, the data
// directory watched, and the still shown while the show is held. The player's loop is the same
// with and without it; the layer only acts at the points the loop offers.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/interactive_keys.h"
#include "app/player.h"

namespace player {

class DirectoryWatch;
class DisplayWindow;
class FpsReport;
class ShowSession;
struct DisplaySettings;

class InteractiveLayer {
public:
    // Everything it refers to must outlive it.
    InteractiveLayer(const PlayerOptions& options, const DisplaySettings& settings, DisplayWindow& display,
                     ShowSession& session, const FpsReport& fpsReport);
    ~InteractiveLayer();
    InteractiveLayer(const InteractiveLayer&) = delete;
    InteractiveLayer& operator=(const InteractiveLayer&) = delete;

    // Once the show has started: listens to the keys, starts the watch, says the keys.
    void begin();
    // Each pass of the loop, after the window's events: the keys pressed and a change the
    // watch saw, acted on in order.
    void takeInput();
    // A frame of the show is about to be drawn (the start of its CPU time).
    void frameStarts();
    // A frame is about to be presented: it is kept for the still and the screenshots, then the
    // overlay is drawn over it.
    void beforePresent();
    // Nothing was drawn (held or ended): the kept frame with the overlay, presented.
    void drawHeld();
    // Stops the watch (before the show goes).
    void end();

private:
    void drawOverlay();
    void handle(InteractiveCommand command);
    void reload(const char* why);
    void takeScreenshot();

    const PlayerOptions& options_;
    const DisplaySettings& settings_;
    DisplayWindow& display_;
    ShowSession& session_;
    const FpsReport& fpsReport_;
    std::deque<InteractiveCommand> commands_;
    std::unique_ptr<DirectoryWatch> watch_;
    bool overlay_ = true;
    double frameCpuMs_ = 0.0;  // the last drawn frame's, from its start to its present
    std::chrono::steady_clock::time_point frameStart_;
    std::vector<uint8_t> lastFrame_;  // the last frame the show drew, RGBA, bottom row first
    int lastWidth_ = 0, lastHeight_ = 0;
    std::string note_;  // the latest action's outcome, for the overlay
};

}  // namespace player
