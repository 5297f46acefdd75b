// The viewer's window: the file's key frames played in a loop, with keys to pause, step,
// change camera and display switches, and the mouse to orbit and zoom the free camera.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/display.h"
#include "view/scene_view.h"
#include "view/view_run.h"

namespace player {

namespace {

// Degrees the orbit camera turns per pixel of mouse drag; zoom per wheel step.
constexpr float kDragDegrees = 0.4f;
constexpr float kWheelZoom = 1.1f;
// The window is redrawn at most this often.
constexpr int kFrameIntervalMs = 16;

// Where the playback is: a key frame that runs on while playing and loops over the range.
struct Playback {
    double frame = 0.0;
    double first = 0.0, last = 0.0;
    bool paused = false;

    void advance(double keyFrames) {
        if (paused) return;
        frame += keyFrames;
        const double length = last - first;
        if (length <= 0.0) {
            frame = first;
        } else if (frame > last) {
            frame = first + std::fmod(frame - first, length);
        }
    }
    // One whole key frame forward or back, wrapping at the range's ends; pauses.
    void step(int by) {
        paused = true;
        double next = std::floor(frame + 0.5) + by;
        if (next > last) next = first;
        if (next < first) next = last;
        frame = next;
    }
};

std::string titleOf(const SceneView& view, const Playback& playback) {
    char text[512];
    std::snprintf(text, sizeof text, "3ds-view - %s - frame %d of %d..%d - camera %s%s",
                  view.file().filename().string().c_str(), static_cast<int>(std::floor(playback.frame + 0.5)),
                  static_cast<int>(playback.first), static_cast<int>(playback.last),
                  view.cameraName(view.cameraIndex()).c_str(), playback.paused ? " - paused" : "");
    return text;
}

}  // namespace

int runWindow(const ViewOptions& options) {
    SceneView view;
    if (auto failed = loadView(view, options)) return *failed;

    DisplaySettings settings;
    settings.title = "3ds-view - " + options.file.filename().string();
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
    settings.fullscreen = options.fullscreen;
    DisplayWindow window;
    if (!window.open(settings)) {
        std::fprintf(stderr, "3ds-view: without a display, export with --still OUT.png or --capture PATH\n");
        return 1;
    }
    view.prepare(static_cast<float>(window.clientWidth()) / static_cast<float>(std::max(1, window.clientHeight())));
    for (const std::string& note : view.notes()) std::fprintf(stderr, "3ds-view: note: %s\n", note.c_str());
    if (auto failed = chooseCamera(view, options.camera)) return *failed;

    Playback playback;
    playback.first = view.firstFrame();
    playback.last = view.lastFrame();
    playback.frame = std::clamp(static_cast<double>(options.frame.value_or(view.firstFrame())), playback.first,
                                playback.last);

    window.setEventListener([&](const SDL_Event& event) {
        switch (event.type) {
            case SDL_KEYDOWN:
                switch (event.key.keysym.sym) {
                    case SDLK_SPACE: playback.paused = !playback.paused; break;
                    case SDLK_RIGHT: playback.step(1); break;
                    case SDLK_LEFT: playback.step(-1); break;
                    case SDLK_HOME: playback.frame = playback.first; break;
                    case SDLK_c: view.nextCamera(); break;
                    case SDLK_o: view.setOutlined(!view.outlined()); break;
                    case SDLK_t: view.setTextured(!view.textured()); break;
                    case SDLK_l: view.setAddedLightOn(!view.addedLightOn()); break;
                    default: break;
                }
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.state & SDL_BUTTON_LMASK)
                    view.orbitBy(kDragDegrees * static_cast<float>(event.motion.xrel),
                                 kDragDegrees * static_cast<float>(event.motion.yrel));
                break;
            case SDL_MOUSEWHEEL:
                view.zoomBy(std::pow(kWheelZoom, static_cast<float>(event.wheel.y)));
                break;
            default:
                break;
        }
    });

    std::string title;
    auto last = std::chrono::steady_clock::now();
    while (!window.pump().quit) {
        const auto now = std::chrono::steady_clock::now();
        playback.advance(std::chrono::duration<double>(now - last).count() * options.fps);
        last = now;
        view.setFrame(static_cast<float>(playback.frame));
        view.draw(window.clientWidth(), window.clientHeight());
        window.swapBuffers();
        const std::string nextTitle = titleOf(view, playback);
        if (nextTitle != title) window.setTitle(title = nextTitle);
        const auto spent = std::chrono::steady_clock::now() - now;
        const int rest = kFrameIntervalMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count());
        if (rest > 0) SDL_Delay(static_cast<Uint32>(rest));
    }
    window.close();
    return 0;
}

}  // namespace player
