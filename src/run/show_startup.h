// The start-up every driver of the show goes through (the real-time player, the capture and the
// contact sheet), in this order:
//   1. the module: the driver opens its music (a real-time player, an offline engine) ready to
//      play from the start order; a start order beyond the module is refused here, and only here.
//      This is the one place the module is opened; the driver's own refusals that need it (the
//      capture's --to-order) or that must come before anything else is loaded (no ffmpeg, an
//      output that cannot be written) follow at once;
//   2. the show state and its seven scenes, checked against what the parts rely on;
//   3. the display: the driver opens a window or an offscreen context and makes its GL context
//      current;
//   4. the GL state every frame starts from, the show's assets, and the cleared frame, which the
//      driver presents.
// Nothing is drawn or played before step 4, so a broken show is refused before a window opens.
// Every random number the start-up draws is drawn in step 4, by the assets, in a fixed order.
//
// The show state startShow returns is the show as it stands before its first frame: a driver
// that wants to go back to the start (a seek) can keep a copy of it from here. The display is
// the driver's own step, so how a window or full screen is made is decided there alone.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace player {

struct ShowState;

// What the driver's module step found.
struct ModuleOpening {
    int orderCount = 0;  // orders in the module's order list; 0 when it could not be loaded
    bool ready = false;  // the music is ready to play from the start order
    std::string error;   // why not, when it is not ready
    bool loaded = false; // the module was read, so orderCount is its own (0 for a module without orders)
};

struct ShowStartup {
    std::filesystem::path dataDir = ".";  // where the show's files are
    int startOrder = 0;                   // the music starts at this order, row 0

    // Step 1: opens the module at `modulePath` ready to play from `startOrder`.
    std::function<ModuleOpening(const std::filesystem::path& modulePath, int startOrder)> openModule;
    // Right after step 1, when the music is ready (optional): the driver's own refusals; an exit
    // code, after saying why on stderr, stops the start-up there.
    std::function<std::optional<int>(const ModuleOpening& module)> checkModule;
    // Step 3: opens the display for `show`; returns an exit code, after saying why on stderr,
    // when the show cannot go on (no display, or a signal that asked the program to end).
    std::function<std::optional<int>(ShowState& show)> openDisplay;
    // The end of step 4: shows the cleared frame (optional).
    std::function<void()> present;
};

// The outcome: the started show, or the exit code (with the reason on stderr) when a step
// failed: 1 for music that cannot be played, 2 for a start order beyond the module or show data
// the show cannot run on, or whatever checkModule or openDisplay returned.
struct StartedShow {
    std::unique_ptr<ShowState> show;
    int exitCode = 0;
    std::string error;  // the reason said on stderr, for a driver that also shows it elsewhere
};

StartedShow startShow(const ShowStartup& startup);

}  // namespace player
