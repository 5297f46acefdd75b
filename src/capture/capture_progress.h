// Capture progress on stderr: on a terminal one line rewritten in place (music position,
// frames written, share of the capture done, speed as a multiple of real time, time left); on
// anything else a line at every tenth of the capture, so logs stay short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace player {

struct ProgressFigures {
    int order = 0, row = 0;
    const char* position = nullptr;  // shown instead of the order and row when set (e.g. "frame 12")
    int64_t frames = 0;           // frames written
    double musicSeconds = 0.0;    // music captured
    double expectedSeconds = 0.0; // music the whole capture covers; 0 = not known
    double wallSeconds = 0.0;     // time spent since the first frame began
};

// The progress line (music seconds are the captured time of a capture without music), e.g. "order 12 row 33 | 1234 frames | 27.5 % | 2.41x real time | 0:45 left".
// Without a known length the share and the time left are left out. Returns `out`.
const char* formatProgress(const ProgressFigures& figures, char* out, size_t size);

class CaptureProgress {
public:
    // `terminal`: whether `out` is a terminal.
    CaptureProgress(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
    // After each frame written; prints when it is time to. Allocates nothing.
    void update(const ProgressFigures& figures);
    // Ends the rewritten line so that the next message starts on a line of its own.
    void endLine();

private:
    std::FILE* out_;
    bool terminal_;
    bool lineOpen_ = false;
    double lastPrint_ = -1.0;  // wall seconds of the last terminal update
    int tenthsPrinted_ = 0;    // tenths of the capture reported on a non-terminal
    double nextUnknownReport_ = 10.0;  // music seconds of the next report when the length is unknown
};

}  // namespace player
