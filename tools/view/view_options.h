// The viewer's command line: the file, how to show it (window, full screen) or what to export
// (a still picture, a capture to PNG frames or a video).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace player {

enum class ViewMode {
    Window,   // look at the file in a window (or full screen)
    Still,    // --still OUT.png
    Capture,  // --capture PATH
};

struct ViewOptions {
    ViewMode mode = ViewMode::Window;
    std::filesystem::path file;
    std::filesystem::path output;      // --still or --capture
    bool fullscreen = false;           // --fullscreen; a window by default
    int windowWidth = 640, windowHeight = 480;  // --window-size
    int width = 640, height = 480;     // --size of a still or capture
    int fps = 30;                      // key frames per second
    std::optional<int32_t> from, to;   // --from, --to: the capture's key frames
    std::optional<float> frame;        // --frame: the still's key frame, or where the window starts
    std::string camera;                // --camera NAME ("orbit" for the free camera)
    bool turntable = false;            // --turntable: the orbit camera goes once round the scene
};

// Parses the arguments. Returns an exit code when the program must stop at once: 0 after
// --help or --version, 2 after a bad option or value (a message naming it goes to stderr).
std::optional<int> parseViewCommandLine(int argc, const char* const* argv, ViewOptions& options);

}  // namespace player
