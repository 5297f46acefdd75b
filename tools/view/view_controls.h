// What the viewer's window does with keys and the mouse: the playback position over the file's
// key frames, and the view's camera and display switches. Kept apart from the window so that
// events can be fed to it directly.
#pragma once

#include <string>

#include "platform/events.h"

namespace player {

class SceneView;

// Where the playback is: a key frame that runs on while playing and loops over the range.
struct Playback {
    double frame = 0.0;
    double first = 0.0, last = 0.0;
    bool paused = false;

    // Moves on by `keyFrames` unless paused, wrapping from the last key frame to the first.
    void advance(double keyFrames);
    // One whole key frame forward or back, wrapping at the range's ends; pauses.
    void step(int by);
};

class ViewControls {
public:
    // Plays `view` (prepared) from `startFrame`, clamped to its range.
    ViewControls(SceneView& view, double startFrame);

    // Space pauses and plays; Left and Right step a key frame; Home goes to the first; c is the
    // next camera; o, t and l switch outline mode, maps and the added light; a drag with the
    // left button turns the orbit camera, the wheel zooms it.
    void handle(const Event& event);
    // "3ds-view - FILE - frame F of A..B - camera NAME", and " - paused".
    std::string title() const;

    Playback& playback() { return playback_; }

    static constexpr float kDragDegrees = 0.4f;  // orbit turn per pixel dragged
    static constexpr float kWheelZoom = 1.1f;    // zoom per wheel step

private:
    SceneView& view_;
    Playback playback_;
};

}  // namespace player
