// The real-time player: the show in a window, timed by the platform's tick count and the music
// heard from the audio device.
#pragma once

#include <filesystem>

#include "show/show_files.h"

namespace player {

// The player's settings from the command line.
struct PlayerOptions {
    bool windowed = false;                  // false: full screen, the display switched to 640 x 480
    int windowWidth = 640;                  // client size of the window when windowed, in pixels
    int windowHeight = 480;
    bool sharp = false;                     // a scaled-up picture is drawn at its shown size
    bool vsync = true;                      // false: neither swap sync nor pacing, as fast as it draws
    bool printFps = false;                  // the frame rate on stderr once a second
    bool interactive = false;               // keys for pause, seek, screenshots and reload; an overlay
    bool watch = false;                     // interactive: reload when a file of the data changes
    int startOrder = 0;                     // the music starts at this pattern order, row 0
    std::filesystem::path dataDir = ".";    // where the scenes, pictures and music are
};

// Runs the whole show: music loaded and scenes checked before the window opens, then the
// window, the assets, the music and the main loop until the show ends, Escape, the window
// closes, or SIGINT / SIGTERM. Every way out goes through the same shut-down, which gives the
// display its mode back. With `interactive` the same loop carries the keys and overlay of
// interactive_layer.h, and the show's end holds its last frame instead of ending the program.
// Returns the exit code (128 + the signal number after a signal).
int runPlayer(const PlayerOptions& options);

}  // namespace player
