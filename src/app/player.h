// The real-time player: the show in a window, timed by the platform's tick count and the music
// heard from the audio device.
#pragma once

#include <filesystem>

#include "show/show_files.h"

namespace player {

// The player's settings from the command line.
struct PlayerOptions {
    bool windowed = false;                  // false: full screen, the display switched to 640 x 480
    int startOrder = 0;                     // the music starts at this pattern order, row 0
    std::filesystem::path dataDir = ".";    // where the scenes, pictures and music are
};

// Runs the whole show: music loaded and scenes checked before the window opens, then the
// window, the assets, the music and the main loop until the show ends, Escape, the window
// closes, or SIGINT / SIGTERM. Every way out goes through the same shut-down, which gives the
// display its mode back. Returns the exit code (128 + the signal number after a signal).
int runPlayer(const PlayerOptions& options);

}  // namespace player
