// The capture mode: the show rendered without a display, frame after frame on a virtual clock,
// with its music rendered offline in step with the frames, so every run with the same settings
// gives the same frames, sample-exact music positions and the same audio.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_loop.h"
#include "capture/capture_timing.h"

namespace player {

class ModuleTiming;

struct CaptureSettings {
    std::filesystem::path dataDir = ".";  // where the show's files are
    int startOrder = 0;                   // the music starts at this order, row 0
    int toOrder = -1;                     // stop before the first frame at this order or later; -1 = no limit
    int fps = 60;                         // frames per second of the virtual clock, >= 1
    int width = 640;                      // frame size in pixels
    int height = 480;
};

// Why a capture stopped.
enum class CaptureEnd {
    Running,     // not yet
    ShowEnded,   // the closing titles ended the show; the last frame drawn was its last
    ToOrder,     // the music reached the order where the capture was to stop
    MusicEnded,  // the module ended before the show did
};

// The music time at which a capture from `startOrder` ends by itself, in seconds from the
// start of the song: the show's last frame, the module's end, or `toOrder` when given (-1 =
// none), whichever comes first.
double captureEndSeconds(const ModuleTiming& timing, int toOrder);

// One capture run of the show: the start-up, then one frame per call, each drawn by the show's
// frame step (RunningShow) at the capture's virtual clock and the music rendered offline.
class ShowCapture final : public CaptureSource {
public:
    ShowCapture();
    ~ShowCapture() override;
    ShowCapture(const ShowCapture&) = delete;
    ShowCapture& operator=(const ShowCapture&) = delete;

    // The start-up: the module (read once, for the offline engine and the timing both), then
    // `checks` (optional: the caller's own refusals, such as a missing ffmpeg, made before
    // anything else is loaded), the show's scenes (checked against what the parts need), an
    // offscreen OpenGL context of the settings' size and the show's assets. On failure the
    // reason goes to stderr and the exit code is returned: 2 for a start order or --to-order
    // beyond the module or show data the show cannot run on, 1 otherwise, or what `checks`
    // returned.
    std::optional<int> open(const CaptureSettings& settings, const std::function<std::optional<int>()>& checks = {});

    // Renders the next frame's audio, sets the show to the music state at the frame's first
    // sample and the clock to the frame's time, and draws the frame. False, with nothing drawn,
    // when the capture ends before this frame (end() says why).
    bool drawNextFrame() override;

    // The frame drawn last, and its audio (stereo, interleaved).
    const CaptureFrame& frame() const override { return frame_; }
    std::span<const int16_t> audio() const override {
        return {audio_.data(), 2 * static_cast<size_t>(audioFrames_)};
    }
    // The frame drawn last as RGB8, top row first. The buffers are reused from frame to frame.
    const std::vector<uint8_t>& readRgb() override;

    // For the capture loop: seconds of music in the first `frames` frames and from the start
    // order to the natural end of this capture, the end and the summary.
    double capturedSeconds(int64_t frames) const override;
    double expectedSeconds() const override { return expectedSeconds_; }
    bool reachedEnd() const override { return end_ != CaptureEnd::Running; }
    std::string endReason() const override;
    std::string contentSummary(int64_t frames) const override;

    // Running while frames keep coming; ShowEnded as soon as the frame just drawn ended the show.
    CaptureEnd end() const { return end_; }
    const FrameTiming& timing() const { return timing_; }
    const ModuleTiming& moduleTiming() const { return *moduleTiming_; }
    int width() const { return settings_.width; }
    int height() const { return settings_.height; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    CaptureSettings settings_;
    FrameTiming timing_;
    std::unique_ptr<ModuleTiming> moduleTiming_;
    double expectedSeconds_ = 0.0;
    CaptureFrame frame_;
    std::vector<int16_t> audio_;
    int audioFrames_ = 0;
    CaptureEnd end_ = CaptureEnd::Running;
};

// The --capture mode: frames to `output` (a directory of PNG frames, or a video encoded by the
// ffmpeg program found in `searchPath`, a PATH value). Progress goes to stderr. Returns the
// exit code: 0 when the capture is complete, 1 when it could not be made or written (a video is
// then not left behind, and an earlier file of its name stays as it was), 2 for show data the
// show cannot run on, 128 + the signal number when SIGINT, SIGTERM or SIGHUP cut it short (the
// output is then complete up to that frame). `launched` is when the program started, for the
// start-up time in the summary.
int runCapture(const CaptureSettings& settings, const std::filesystem::path& output, const std::string& searchPath,
               std::chrono::steady_clock::time_point launched);

}  // namespace player
