// The viewer's keys and mouse, and its playback position.
#include "view/view_controls.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "view/scene_view.h"

namespace player {

void Playback::advance(double keyFrames) {
    if (paused) return;
    frame += keyFrames;
    const double length = last - first;
    if (length <= 0.0) {
        frame = first;
    } else if (frame > last) {
        frame = first + std::fmod(frame - first, length);
    }
}

void Playback::step(int by) {
    paused = true;
    double next = std::floor(frame + 0.5) + by;
    if (next > last) next = first;
    if (next < first) next = last;
    frame = next;
}

ViewControls::ViewControls(SceneView& view, double startFrame) : view_(view) {
    playback_.first = view.firstFrame();
    playback_.last = view.lastFrame();
    playback_.frame = std::clamp(startFrame, playback_.first, playback_.last);
}

void ViewControls::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
                case SDLK_SPACE: playback_.paused = !playback_.paused; break;
                case SDLK_RIGHT: playback_.step(1); break;
                case SDLK_LEFT: playback_.step(-1); break;
                case SDLK_HOME: playback_.frame = playback_.first; break;
                case SDLK_c: view_.nextCamera(); break;
                case SDLK_o: view_.setOutlined(!view_.outlined()); break;
                case SDLK_t: view_.setTextured(!view_.textured()); break;
                case SDLK_l: view_.setAddedLightOn(!view_.addedLightOn()); break;
                default: break;
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.state & SDL_BUTTON_LMASK)
                view_.orbitBy(kDragDegrees * static_cast<float>(event.motion.xrel),
                              kDragDegrees * static_cast<float>(event.motion.yrel));
            break;
        case SDL_MOUSEWHEEL:
            view_.zoomBy(std::pow(kWheelZoom, static_cast<float>(event.wheel.y)));
            break;
        default:
            break;
    }
}

std::string ViewControls::title() const {
    char text[512];
    std::snprintf(text, sizeof text, "3ds-view - %s - frame %d of %d..%d - camera %s%s",
                  view_.file().filename().string().c_str(), static_cast<int>(std::floor(playback_.frame + 0.5)),
                  static_cast<int>(playback_.first), static_cast<int>(playback_.last),
                  view_.cameraName(view_.cameraIndex()).c_str(), playback_.paused ? " - paused" : "");
    return text;
}

}  // namespace player
