// The capture loop every program shares: the output named on the command line (its kind, the
// ffmpeg program for a video), frames drawn one after another into an offscreen context and
// handed to a frame writer (a PNG directory or a video through ffmpeg, each holding its lock on
// the output), the progress line, the handling of a write that fails or of a stop signal, and
// the summary. What is drawn and how the capture's clock runs are the caller's: a
// CaptureSource. The show's capture is one (ShowCapture: the show on a virtual clock with its
// music rendered offline); 3ds-view's export of a file's key frames is another.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_timing.h"
#include "capture/frame_writer.h"

namespace player {

// The caller's side of the loop.
class CaptureSource {
public:
    virtual ~CaptureSource() = default;

    // Draws the next frame into the current GL context. False, with nothing drawn, when the
    // capture has come to its end before it.
    virtual bool drawNextFrame() = 0;
    // The frame drawn last: its number and time, and the music it shows (0 without music).
    virtual const CaptureFrame& frame() const = 0;
    // The frame drawn last as RGB8, top row first, width x height x 3 bytes.
    virtual const std::vector<uint8_t>& readRgb() = 0;
    // Its audio, stereo interleaved; empty for a capture without music.
    virtual std::span<const int16_t> audio() const { return {}; }
    // Its values of a directory's frame table columns (CaptureOutput::writer), tab-separated:
    // by default the music position.
    virtual std::string tableRow() const { return musicTableRow(frame()); }

    // The capture's own time covered by its first `frames` frames, in seconds, and what the
    // whole capture will cover (0 when not known): the progress and the speed are told in it.
    virtual double capturedSeconds(int64_t frames) const = 0;
    virtual double expectedSeconds() const = 0;
    // Where the frame drawn last is, for the progress line; null to show its order and row.
    virtual const char* position() const { return nullptr; }

    // Whether the capture came to its own end (rather than being cut short by a signal), and
    // the summary's words for that end ("the show ended").
    virtual bool reachedEnd() const = 0;
    virtual std::string endReason() const = 0;
    // What the summary says of the `frames` frames' content ("0:12.3 of music, last order 4
    // row 5").
    virtual std::string contentSummary(int64_t frames) const = 0;
};

// Where the frames go and how the loop speaks.
struct CaptureOutput {
    const char* program = "3ds-player";  // the prefix of every message
    std::filesystem::path path;          // as the user named it
    CaptureKind kind = CaptureKind::PngDirectory;
    std::filesystem::path ffmpeg;        // the encoder, for a video
    int width = 640, height = 480, fps = 60;
    FrameWriterOptions writer;           // the audio and the frame table's columns
    std::string announcement;            // said once the writer is open, before the first frame
    std::chrono::steady_clock::time_point launched;  // the program's start, for the start-up time
};

// The first step of a capture command, before anything is loaded: catches the stop signals
// (SIGINT, SIGTERM, SIGHUP) and ignores broken pipes (an encoder that ends early is a failed
// write), and reads what `path` asks for. Nothing, with "PROGRAM: --capture: why" on stderr,
// when it names no output the capture can write (the caller exits with 2).
std::optional<CaptureOutput> beginCapture(const char* program, const std::filesystem::path& path);

// For a video: the ffmpeg program found on `searchPath` (a PATH value) into output.ffmpeg.
// Where it is missing, says so on stderr and returns 1, the exit code.
std::optional<int> findCaptureEncoder(CaptureOutput& output, const std::string& searchPath);

// Opens the writer and captures every frame `source` draws until it ends, a stop signal comes
// or a write fails; then completes the output and says so on stderr. Returns the exit code: 0
// when the capture is complete, 1 when it could not be written (a video is then not left
// behind, and an earlier file of its name stays as it was), 128 + the signal number when a
// signal came before the first frame or cut the capture short (the output is then complete up
// to that frame).
int runCaptureLoop(const CaptureOutput& output, CaptureSource& source);

}  // namespace player
