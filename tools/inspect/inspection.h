// Inspection: what 3ds-inspect reports on one scene file — the reader's verdict, what it
// loaded and, when asked, the scene placed at one frame — as readable text or as JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "math/fcol.h"
#include "math/vector.h"
#include "scene/scene.h"

namespace player {

struct Inspection {
    std::string file;                  // as given on the command line
    int32_t result = ErrorCode::Ok;    // the load's ErrorCode
    Scene scene;
    std::optional<float> frame;        // set when the scene was updated for this frame

    // Camera and light values as the file gave them, by index in scene.cameras and
    // scene.lights: an update overwrites the records with the animated values.
    struct CameraValues {
        Vector position, target;
        float roll, fieldOfView;
    };
    struct LightValues {
        Vector position;
        Fcol color;
    };
    std::vector<CameraValues> fileCameras;
    std::vector<LightValues> fileLights;

    bool loaded() const { return result == ErrorCode::Ok; }
};

// Loads `path` into `out`; when `frame` is set and the load succeeded, prepares every track
// (as scene preparation does, without any drawing state) and updates the scene for that frame.
// `read` says how (by default as the player reads; 3ds-view reads files without a camera too).
void inspectScene(Inspection& out, const std::string& path, std::optional<float> frame, const ReadOptions& read = {});

// One JSON object: file, result, message, diagnostic, cut (where a file cut short ends), frames,
// ambient, textures, materials, records and nodes (with matrices and animated camera and light values at the frame, if any).
std::string inspectionJson(const Inspection& inspection);

// A readable summary; for a file that did not load, the message and the reader's diagnostic;
// for a file cut short, where it ends.
std::string inspectionText(const Inspection& inspection);

}  // namespace player
