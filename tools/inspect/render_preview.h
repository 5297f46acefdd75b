// Render preview: one frame of a scene file drawn offscreen through its first camera and
// written as a PNG picture (the inspector's --render).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace player {

struct RenderPreviewRequest {
    std::filesystem::path scenePath;
    std::filesystem::path outputPath;     // the PNG to write
    std::optional<float> frame;           // default: the scene's firstFrame
    int width = 640;                      // image size, in pixels
    int height = 480;
    uint32_t flags = 0;                   // prepareScene flags (PrepareFlags)
};

struct RenderPreviewResult {
    int exitCode = 0;     // 0 = the picture was written; 1 = nothing was written
    std::string message;  // on failure: what went wrong; on success: notes, e.g. a texture that failed
};

// Loads the scene, opens an offscreen OpenGL context of the requested size, prepares the scene
// with the request's flags and the map files beside the scene file, updates it for the frame,
// draws it through its first camera on black and writes the picture. A file that does not load
// gives its load message (the scene's error text) and exit code 1, and no picture.
RenderPreviewResult renderScenePreview(const RenderPreviewRequest& request);

}  // namespace player
