// The viewer's three ways to run: the window, a still picture, a capture. Each returns the
// program's exit code: 0 done; 1 it could not run (no display, no OpenGL context, no ffmpeg for
// a video, an output that cannot be written); 2 a file the reader refuses (its message and code
// on stderr) or a camera the file does not have; 128 + the signal number when SIGINT or SIGTERM
// cut a capture short (the output is complete up to that frame).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "view/view_options.h"

namespace player {

class OffscreenContext;
class SceneView;

// Loads the options' (first) file into `view`; on refusal prints "3ds-view: FILE: what is
// wrong (message, code ...)" and returns 2.
std::optional<int> loadView(SceneView& view, const ViewOptions& options);
// Selects the camera --camera names (after prepare); prints what the file has and returns 2
// when it has no such camera.
std::optional<int> chooseCamera(SceneView& view, const std::string& name);
// The first view: --camera's camera, or the orbit camera when an angle or distance was given.
std::optional<int> chooseStartCamera(SceneView& view, const ViewOptions& options);
// Draws the view's current frame into the context and reads it back as RGBA8, top row first;
// with a transparent background, alpha is 0 where nothing was drawn.
void drawStill(SceneView& view, const OffscreenContext& context, std::vector<uint8_t>& rgba);

int runWindow(const ViewOptions& options);
// --export: the file written as glTF; 1 when the output cannot be written (nothing is left).
int runGltfExport(const ViewOptions& options);
int runStill(const ViewOptions& options);
// `searchPath` is where ffmpeg is looked for (a PATH value); `launched` is when the program
// started, for the start-up time in the summary.
int runViewCapture(const ViewOptions& options, const std::string& searchPath,
                   std::chrono::steady_clock::time_point launched);

}  // namespace player
