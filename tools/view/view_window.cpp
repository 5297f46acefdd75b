// The viewer's window: the file's key frames played in a loop, with keys to pause, step,
// change camera and display switches, and the mouse to orbit and zoom the free camera.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/display.h"
#include "platform/frame_pacer.h"
#include "view/scene_view.h"
#include "view/view_controls.h"
#include "view/view_run.h"

namespace player {

int runWindow(const ViewOptions& options) {
    SceneView view;
    if (auto failed = loadView(view, options)) return *failed;

    DisplaySettings settings;
    settings.title = "3ds-view - " + options.file.filename().string();
    settings.width = options.windowWidth;  // full screen: the picture's size, scaled where the display has no such mode
    settings.height = options.windowHeight;
    settings.windowWidth = options.windowWidth;
    settings.windowHeight = options.windowHeight;
    settings.fullscreen = options.fullscreen;
    DisplayWindow window;
    if (!window.open(settings)) {
        std::fprintf(stderr, "3ds-view: without a display, export with --still OUT.png or --capture PATH\n");
        return 1;
    }
    // As the player's loop: no frame drawn that the display would not show.
    FramePacer pacer(FramePacer::modeFor(settings.vsync, window.swapSync() != SwapSync::Off), window.refreshRate());
    view.prepare(static_cast<float>(window.renderWidth()) / static_cast<float>(std::max(1, window.renderHeight())));
    for (const std::string& note : view.notes()) std::fprintf(stderr, "3ds-view: note: %s\n", note.c_str());
    if (auto failed = chooseCamera(view, options.camera)) return *failed;

    ViewControls controls(view, options.frame.value_or(static_cast<float>(view.firstFrame())));
    Playback& playback = controls.playback();
    window.setEventListener([&](const Event& event) { controls.handle(event); });

    std::string title;
    auto last = std::chrono::steady_clock::now();
    while (!window.pump().quit) {
        const auto now = std::chrono::steady_clock::now();
        playback.advance(std::chrono::duration<double>(now - last).count() * options.fps);
        last = now;
        view.setFrame(static_cast<float>(playback.frame));
        view.draw(window.renderWidth(), window.renderHeight());
        window.swapBuffers();
        const std::string nextTitle = controls.title();
        if (nextTitle != title) window.setTitle(title = nextTitle);
        const FramePacer::Clock::duration wait = pacer.afterFrame(FramePacer::Clock::now());
        if (wait > FramePacer::Clock::duration::zero()) std::this_thread::sleep_for(wait);
    }
    window.close();
    return 0;
}

}  // namespace player
