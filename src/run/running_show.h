// RunningShow: a started show, advanced one frame per call. The driver (the real-time player,
// the capture, the contact sheet, a test; a browser's animation callback would do the same)
// hands in the frame's time and music, the show draws the part the music position selects, and
// the driver presents what was drawn. Nothing here loops, waits or presents: pacing and
// presenting are the driver's, so a call fits wherever a platform asks for one frame.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/music/music_position.h"
#include "show/timeline.h"

namespace player {

struct ShowState;

// One frame's inputs.
struct FrameTime {
    uint32_t now = 0;                           // the show's millisecond tick
    uint32_t musicPosition = kNoMusicPosition;  // order | row << 16; all ones while nothing plays
    int32_t syncCount = 0;                      // notes of the sync instrument so far
};

// What one call did.
struct ShowFrame {
    DemoPartId part = DemoPartId::ClosingTitles;  // the part that drew the frame
    bool present = false;  // a frame was drawn: the driver presents it, once
    bool ended = false;    // the show has ended: this frame was its last, or it ended before
};

class RunningShow {
public:
    explicit RunningShow(std::unique_ptr<ShowState> show);
    ~RunningShow();
    RunningShow(RunningShow&&) noexcept;
    RunningShow& operator=(RunningShow&&) noexcept;

    // Copies the inputs into the show state and draws the one part whose timeline range holds
    // the music order; every part draws a whole frame, so `present` is set on every frame drawn.
    // Once the show has ended (the closing titles' last frame) nothing more is drawn: the call
    // returns `ended` without `present` until the show state is put back (a seek's snapshot).
    ShowFrame advance(const FrameTime& time);

    bool ended() const;
    ShowState& show() { return *show_; }
    const ShowState& show() const { return *show_; }

private:
    std::unique_ptr<ShowState> show_;
    DemoPartId part_ = DemoPartId::ClosingTitles;
};

}  // namespace player
