// Frame timing of a capture: frame k is shown k x 1000 / fps milliseconds after the start, and
// the audio that plays while it is shown runs from sample floor(k x rate / fps) up to the next
// frame's first sample. Both are computed from k in integers, so nothing drifts however long
// the capture runs, and the samples of all frames add up to exactly the audio of their time.
#pragma once

#include <cstdint>

namespace player {

// The capture's audio rate, in samples per second.
constexpr int kCaptureSampleRate = 48000;

struct FrameTiming {
    int fps = 60;  // frames per second, >= 1
    int sampleRate = kCaptureSampleRate;

    // Milliseconds from the start to frame k, rounded down.
    constexpr uint32_t frameMs(int64_t k) const { return static_cast<uint32_t>(k * 1000 / fps); }
    // The first sample of frame k's audio; the music state drawn in frame k is the one at this
    // sample (every note that starts at it or before).
    constexpr int64_t frameSample(int64_t k) const { return k * sampleRate / fps; }
    // Samples of audio that belong to frame k.
    constexpr int samplesOfFrame(int64_t k) const { return static_cast<int>(frameSample(k + 1) - frameSample(k)); }
    // The most samples any frame gets.
    constexpr int maxSamplesPerFrame() const { return (sampleRate + fps - 1) / fps; }
};

// One drawn frame of a capture and the music state it shows.
struct CaptureFrame {
    int64_t index = 0;   // 0 = the first frame
    uint32_t ms = 0;     // frameMs(index)
    int order = 0;       // music position at the frame's first sample
    int row = 0;
    int syncCount = 0;   // sync-instrument notes at or before that sample
};

}  // namespace player
