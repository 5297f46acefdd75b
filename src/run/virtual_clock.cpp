// The show stepped on a virtual clock: the music rendered offline frame by frame.
#include "run/virtual_clock.h"

#include "platform/music/music_engine.h"
#include "platform/music/music_timeline.h"

namespace player {

VirtualFrame VirtualClock::nextMusic(int16_t* audio) {
    VirtualFrame frame;
    frame.index = next_;
    frame.ms = timing_.frameMs(next_);
    const int64_t first = timing_.frameSample(next_);
    frame.samples = timing_.samplesOfFrame(next_);
    const int played = music_.render(audio, frame.samples);
    // The first short render fixes where the music ended and later renders never move it: at 60
    // fps and 48000 Hz frame 60 starts at sample 48000, and 300 of its 800 samples filled puts the
    // end at 48300.
    if (played < frame.samples && musicEndSample_ < 0) musicEndSample_ = first + played;
    // The frame that holds the end is still drawn; only a frame starting at or past it is not.
    if (musicEndSample_ >= 0 && first >= musicEndSample_) {
        frame.musicEnded = true;
        return frame;
    }
    MusicMark mark;
    if (marks_.at(first, &mark)) {
        frame.position = mark.position;
        frame.syncCount = mark.syncCount;
    }
    return frame;
}

ShowFrame VirtualClock::draw(RunningShow& show, const VirtualFrame& frame) {
    // Counting the frame here, not in nextMusic(), lets a driver stop after nextMusic() without
    // skipping a frame index.
    ++next_;
    return show.advance(FrameTime{kVirtualClockStart + frame.ms, frame.position, frame.syncCount});
}

}  // namespace player
