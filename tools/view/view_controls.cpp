// The viewer's keys and mouse, its playback position and its overlays.
#include "view/view_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

#include "render/overlay_text.h"
#include "view/scene_view.h"

namespace player {

// Only the upper end wraps, modulo the range's length. With first 0, last 100 and frame 95,
// advancing by 10 gives 105, then 0 + fmod(105, 100) = 5. An empty or inverted range pins the
// frame to first.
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

// Rounds to the nearest whole frame before stepping: 3.6 with by = 1 gives 4 + 1 = 5. Stepping
// past an end jumps to the opposite end rather than wrapping by the overshoot, so one step back
// from first lands exactly on last.
void Playback::step(int by) {
    paused = true;
    double next = std::floor(frame + 0.5) + by;
    if (next > last) next = first;
    if (next < first) next = last;
    frame = next;
}

ViewControls::ViewControls(SceneView& view, double startFrame) { attach(view, startFrame); }

// Everything in the playback is reset except the paused flag, so a paused file stays paused after
// the next file or a reload. std::clamp needs first not above last.
void ViewControls::attach(SceneView& view, double startFrame) {
    view_ = &view;
    const bool paused = playback_.paused;
    playback_ = Playback{};
    playback_.first = view.firstFrame();
    playback_.last = view.lastFrame();
    playback_.frame = std::clamp(startFrame, playback_.first, playback_.last);
    playback_.paused = paused;
}

WindowRequest ViewControls::handle(const Event& event) {
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        // Taken from every key event, releases included, before the key-down check, so letting go
        // of Shift ends a Shift-drag pan on the next motion.
        shift_ = key->modifiers.shift;
        if (!key->down) return {};
        if (const auto action = actionForKey(key->key)) return act(*action);
    } else if (const auto* motion = std::get_if<MouseMotionEvent>(&event)) {
        const float dx = static_cast<float>(motion->dx), dy = static_cast<float>(motion->dy);
        // The middle button, or Shift with the left button, pans. A plain left drag orbits by 0.4
        // degrees per pixel, so 100 pixels turns 40 degrees.
        if (motion->held.middle || (motion->held.left && shift_))
            view_->panBy(dx, dy);
        else if (motion->held.left)
            view_->orbitBy(kDragDegrees * dx, kDragDegrees * dy);
    } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
        // Zoom is exponential in wheel steps: dy = 2 gives 1.1² = 1.21, and dy = -1 gives about
        // 0.909.
        view_->zoomBy(std::pow(kWheelZoom, wheel->dy));
    } else if (const auto* drop = std::get_if<FileDroppedEvent>(&event)) {
        return WindowRequest{WindowRequest::Kind::OpenFile, drop->path};
    }
    return {};
}

// Actions on the view return a None request. Only NextFile, PreviousFile, ToggleFullscreen,
// SaveGltf and Quit return a request that the window must carry out.
WindowRequest ViewControls::act(ViewAction action) {
    using Kind = WindowRequest::Kind;
    SceneView& view = *view_;
    switch (action) {
        case ViewAction::PlayPause: playback_.paused = !playback_.paused; break;
        case ViewAction::StepForward: playback_.step(1); break;
        case ViewAction::StepBack: playback_.step(-1); break;
        // Unlike the step actions, this one does not pause, so a playing view restarts from the
        // first frame.
        case ViewAction::FirstFrame: playback_.frame = playback_.first; break;
        case ViewAction::NextCamera: view.nextCamera(); break;
        case ViewAction::TogglePose: view.setPose(view.pose() == Pose::Modelled ? Pose::Keyframes : Pose::Modelled); break;
        case ViewAction::CycleUp: view.cycleUpAxis(); break;
        case ViewAction::ResetView: view.resetView(); break;
        case ViewAction::Brighter: view.setLightLevel(view.lightLevel() + 1); break;
        case ViewAction::Darker: view.setLightLevel(view.lightLevel() - 1); break;
        case ViewAction::ToggleLight: view.setAddedLightOn(!view.addedLightOn()); break;
        case ViewAction::ToggleOutline: view.setOutlined(!view.outlined()); break;
        case ViewAction::ToggleMaps: view.setTextured(!view.textured()); break;
        case ViewAction::ToggleGrid: view.setGrid(!view.settings().grid); break;
        case ViewAction::ToggleAxes: view.setAxes(!view.settings().axes); break;
        // Help and info share one overlay: turning either on turns the other off, while turning
        // one off leaves the other off.
        case ViewAction::ToggleHelp:
            help_ = !help_;
            if (help_) info_ = false;
            break;
        case ViewAction::ToggleInfo:
            info_ = !info_;
            if (info_) help_ = false;
            break;
        case ViewAction::NextFile: return {Kind::NextFile, {}};
        case ViewAction::PreviousFile: return {Kind::PreviousFile, {}};
        case ViewAction::ToggleFullscreen: return {Kind::ToggleFullscreen, {}};
        case ViewAction::SaveGltf: return {Kind::SaveGltf, {}};
        case ViewAction::Quit: return {Kind::Quit, {}};
    }
    return {};
}

// The title is written into a fixed 512-byte buffer, and snprintf truncates anything longer. The
// temporary std::string behind the up-axis text lives until the end of the full expression, so its
// c_str() stays valid during the call.
std::string ViewControls::title() const {
    const SceneView& view = *view_;
    char text[512];
    std::snprintf(text, sizeof text, "3ds-view - %s%s - frame %d of %d..%d - camera %s%s%s%s%s",
                  view.file().filename().string().c_str(), view.cutShort() ? " (cut short)" : "",
                  static_cast<int>(std::floor(playback_.frame + 0.5)),
                  static_cast<int>(playback_.first), static_cast<int>(playback_.last),
                  view.cameraName(view.cameraIndex()).c_str(), playback_.paused ? " - paused" : "",
                  view.pose() == Pose::Modelled ? (view.poseIsGuessed() ? " - modelled (guessed)" : " - modelled") : "",
                  view.upAxis() != UpAxis::Z ? " - up " : "",
                  view.upAxis() != UpAxis::Z ? (std::string(upAxisName(view.upAxis())) + (view.upIsGuessed() ? " (guessed)" : "")).c_str() : "");
    return text;
}

std::vector<std::string> ViewControls::overlayLines() const {
    // Help takes precedence over the summary; with neither shown there are no lines.
    if (help_) return helpLines();
    if (!info_) return {};
    SceneView& view = *view_;
    const SceneSummary s = view.summary();
    std::vector<std::string> lines;
    lines.push_back("file: " + view.file().filename().string());
    for (const std::string& warning : view.warnings()) lines.push_back(warning);
    lines.push_back("objects: " + std::to_string(s.objects) + ", vertices: " + std::to_string(s.vertices) +
                    ", faces: " + std::to_string(s.faces));
    lines.push_back("key frames: " + std::to_string(s.firstFrame) + " to " + std::to_string(s.lastFrame));
    std::string cameras = "cameras: " + std::to_string(s.cameras);
    for (int i = 0; i < s.cameras; ++i) cameras += (i == 0 ? " (" : ", ") + view.cameraName(i);
    lines.push_back(cameras + (s.cameras > 0 ? ")" : ""));
    // Zero lights in the file is reported as the added lights the view supplies.
    lines.push_back("lights: " + (s.lights > 0 ? std::to_string(s.lights) : std::string("none, a key and a fill light added")));
    lines.push_back("maps: " + std::to_string(s.maps));
    lines.push_back(std::string("pose: ") + poseName(view.pose()) + (view.poseIsGuessed() ? " (guessed)" : "") +
                    ", up: " + upAxisName(view.upAxis()) + (view.upIsGuessed() ? " (guessed)" : "") +
                    ", light level: " + std::to_string(view.lightLevel()));
    // The guess note is shown only while the pose or the up axis is actually guessed.
    if (!view.guessNote().empty() && (view.poseIsGuessed() || view.upIsGuessed())) lines.push_back("guessed " + view.guessNote());
    return lines;
}

// The order matters: playback advances first, the view is placed at the reached frame and drawn,
// and the overlay text is drawn last so that it sits on top.
void ViewControls::drawFrame(double seconds, double keyFramesPerSecond, int width, int height) {
    playback_.advance(seconds * keyFramesPerSecond);
    view_->setFrame(static_cast<float>(playback_.frame));
    view_->draw(width, height);
    const std::vector<std::string> overlay = overlayLines();
    if (!overlay.empty()) drawOverlayText(overlay, width, height);
}

}  // namespace player
