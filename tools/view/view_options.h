// The viewer's command line: the files, how to show them (window, full screen) or what to
// export (a still picture, a capture to PNG frames or a video), and how to look at them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "view/view_settings.h"

namespace player {

enum class ViewMode {
    Window,   // look at the files in a window (or full screen)
    Still,    // --still OUT.png
    Capture,  // --capture PATH
    Export,   // --export OUT.glb or OUT.gltf
};

struct ViewOptions {
    ViewMode mode = ViewMode::Window;
    // The files in the order the window steps through them: each FILE given, a folder's .3ds
    // files sorted by name in its place. An export has exactly one.
    std::vector<std::filesystem::path> files;
    std::filesystem::path output;      // --still, --capture or --export
    bool fullscreen = false;           // --fullscreen; a window by default
    int windowWidth = 640, windowHeight = 480;  // --window-size
    int width = 640, height = 480;     // --size of a still or capture
    int fps = 30;                      // key frames per second
    std::optional<int32_t> from, to;   // --from, --to: the key frames captured or exported
    float scale = 1.0f;                // --scale: glTF metres per file unit
    bool addedLights = false;          // --added-lights: the export writes the viewer's lights
    std::optional<float> frame;        // --frame: the still's key frame, or where the window starts
    std::string camera;                // --camera NAME ("orbit" for the free camera)
    bool turntable = false;            // --turntable: the orbit camera goes once round the scene
    bool watch = false;                // --watch: the window reloads when the file or a map changes
    // --pose, --up, --azimuth, --elevation, --distance, --background, --grid, --axes.
    ViewSettings settings;
    // An angle or distance was given: the view starts at the free camera.
    bool anglesGiven = false;
    // A file cut short shows what precedes the cut (the thumbnailer refuses it instead).
    bool partialFiles = true;

    const std::filesystem::path& file() const { return files.front(); }
};

// Parses the arguments. Returns an exit code when the program must stop at once: 0 after
// --help or --version, 2 after a bad option or value (a message naming it goes to stderr).
std::optional<int> parseViewCommandLine(int argc, const char* const* argv, ViewOptions& options);

// The .3ds files (any letter case) directly in `dir`, sorted by name.
std::vector<std::filesystem::path> sceneFilesIn(const std::filesystem::path& dir);

}  // namespace player
