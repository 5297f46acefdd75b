// The viewer's keys and mouse, and its playback position.
#include "view/view_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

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

void ViewControls::handle(const Event& event) {
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        if (!key->down) return;
        switch (key->key) {
            case Key::Space: playback_.paused = !playback_.paused; break;
            case Key::Right: playback_.step(1); break;
            case Key::Left: playback_.step(-1); break;
            case Key::Home: playback_.frame = playback_.first; break;
            case Key::C: view_.nextCamera(); break;
            case Key::O: view_.setOutlined(!view_.outlined()); break;
            case Key::T: view_.setTextured(!view_.textured()); break;
            case Key::L: view_.setAddedLightOn(!view_.addedLightOn()); break;
            default: break;
        }
    } else if (const auto* motion = std::get_if<MouseMotionEvent>(&event)) {
        if (motion->held.left)
            view_.orbitBy(kDragDegrees * static_cast<float>(motion->dx), kDragDegrees * static_cast<float>(motion->dy));
    } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
        view_.zoomBy(std::pow(kWheelZoom, wheel->dy));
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
