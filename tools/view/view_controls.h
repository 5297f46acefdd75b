// What the viewer's window does with keys and the mouse: the playback position over the file's
// key frames, the view's camera, pose, up axis, lights and display switches, and the overlays.
// Kept apart from the window so that events can be fed to it directly; what only the window
// can do (another file, full screen, quit) comes back as a request.
#pragma once

#include <string>
#include <vector>

#include "platform/events.h"
#include "view/view_keys.h"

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

// What the window is asked to do after an event.
struct WindowRequest {
    enum class Kind { None, NextFile, PreviousFile, OpenFile, ToggleFullscreen, SaveGltf, Quit };
    Kind kind = Kind::None;
    std::string path;  // OpenFile: the file dropped on the window
};

class ViewControls {
public:
    // Plays `view` (prepared) from `startFrame`, clamped to its range.
    ViewControls(SceneView& view, double startFrame);
    // Goes on with another view (the next file, or the same file reloaded); the overlays stay.
    void attach(SceneView& view, double startFrame);

    // Keys as the key table says; a left drag turns the orbit camera, a middle drag or a left
    // drag with Shift moves it across, the wheel zooms it; a dropped file asks to be opened.
    WindowRequest handle(const Event& event);
    // Does what the action says to the view; the window's own actions come back as requests.
    WindowRequest act(ViewAction action);

    // "3ds-view - FILE - frame F of A..B - camera NAME", then " - paused", " - modelled",
    // " - up y" when they apply; "FILE (cut short)" for a file that ends before its chunks do.
    std::string title() const;
    // The overlay's lines: the help, or the file's summary, or none.
    std::vector<std::string> overlayLines() const;
    bool helpShown() const { return help_; }
    bool infoShown() const { return info_; }

    Playback& playback() { return playback_; }

    // One frame of the viewer, as the window and the page draw it: the key frames played on by
    // `seconds` at `keyFramesPerSecond`, the view drawn at the frame they reach in a
    // width x height viewport, and the overlay (help, file summary) on top. The caller presents.
    void drawFrame(double seconds, double keyFramesPerSecond, int width, int height);

    static constexpr float kDragDegrees = 0.4f;  // orbit turn per pixel dragged
    static constexpr float kWheelZoom = 1.1f;    // zoom per wheel step

private:
    SceneView* view_;
    Playback playback_;
    bool shift_ = false;  // Shift held, as the last key event said
    bool help_ = false;
    bool info_ = false;
};

}  // namespace player
