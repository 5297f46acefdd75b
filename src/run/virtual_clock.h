// The show on a virtual clock, as the capture and the show page's deterministic mode draw it:
// frame k is shown k x 1000 / fps milliseconds after the start, the audio that plays while it is
// shown runs from sample floor(k x rate / fps) up to the next frame's first sample, and that
// audio is rendered before the frame is drawn, the music state drawn being the one at its first
// sample (notes later in the interval belong to the next frames). Both are computed from k in
// integers, so nothing drifts however long the clock runs, and the samples of all frames add up
// to exactly the audio of their time.
#pragma once

#include <cstdint>

#include "platform/music/music_position.h"
#include "run/running_show.h"

namespace player {

class MusicEngine;
class MusicTimeline;

// The audio rate of a virtual clock's music, in samples per second.
constexpr int kCaptureSampleRate = 48000;

// ShowState::now of frame 0. The parts only ever subtract ticks, so any start would do; 0 makes
// the tick the clock's own millisecond count.
constexpr uint32_t kVirtualClockStart = 0;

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

// The next frame's music, as VirtualClock::nextMusic found it.
struct VirtualFrame {
    int64_t index = 0;      // 0 = the first frame
    uint32_t ms = 0;        // FrameTiming::frameMs(index)
    int samples = 0;        // audio frames rendered for it (stereo pairs)
    bool musicEnded = false;  // the music ended before this frame's first sample: nothing to draw
    uint32_t position = kNoMusicPosition;  // the music state at its first sample
    int syncCount = 0;
};

class VirtualClock {
public:
    // `music` renders at timing.sampleRate and reports its positions into `marks`.
    VirtualClock(MusicEngine& music, const MusicTimeline& marks, FrameTiming timing)
        : music_(music), marks_(marks), timing_(timing) {}

    // Renders the next frame's audio into `audio` (room for 2 x maxSamplesPerFrame() samples,
    // interleaved stereo) and looks up the music state the frame shows. Called again without
    // draw() it renders the audio that follows for the same frame: the drivers stop instead.
    VirtualFrame nextMusic(int16_t* audio);
    // Draws the frame nextMusic gave (the driver presents it) and moves on to the next.
    ShowFrame draw(RunningShow& show, const VirtualFrame& frame);

    const FrameTiming& timing() const { return timing_; }

private:
    MusicEngine& music_;
    const MusicTimeline& marks_;
    FrameTiming timing_;
    int64_t next_ = 0;
    int64_t musicEndSample_ = -1;  // the first sample the music did not fill; -1 while it plays
};

}  // namespace player
