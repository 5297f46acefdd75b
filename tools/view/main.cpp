// 3ds-view: any 3D Studio file played in a window to look around in, or exported as a picture
// or a video.
#include <chrono>
#include <cstdlib>

#include "view/view_options.h"
#include "view/view_run.h"
#include "view/view_thumbnail.h"

int main(int argc, char** argv) {
    const auto launched = std::chrono::steady_clock::now();
    // The thumbnailer's fixed argument order comes before any option parsing.
    if (auto exitCode = player::runThumbnailCommand(argc, argv)) return *exitCode;
    player::ViewOptions options;
    if (auto exitCode = player::parseViewCommandLine(argc, argv, options)) return *exitCode;
    switch (options.mode) {
        case player::ViewMode::Still:
            return player::runStill(options);
        case player::ViewMode::Export:
            return player::runGltfExport(options);
        case player::ViewMode::Capture: {
            // Without PATH, programs are looked for where execvp would look.
            const char* path = std::getenv("PATH");
            return player::runViewCapture(options, path != nullptr ? path : "/bin:/usr/bin", launched);
        }
        case player::ViewMode::Window:
            break;
    }
    return player::runWindow(options);
}
