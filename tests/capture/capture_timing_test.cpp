// Frame timing of the capture: frame times in whole milliseconds and audio samples per frame
// computed from the frame number, so that the audio of any number of frames is exactly the
// audio of their time, whatever the frame rate.
#include <gtest/gtest.h>

#include "capture/capture_timing.h"

namespace player {
namespace {

TEST(CaptureTimingTest, FrameTimesAreWholeMillisecondsFromTheFrameNumber) {
    struct Case {
        int fps;
        int64_t frame;
        uint32_t ms;
        int64_t sample;
    };
    const Case cases[] = {
        {60, 0, 0, 0},         {60, 1, 16, 800},         {60, 2, 33, 1600},
        {60, 3, 50, 2400},     {60, 60, 1000, 48000},    {60, 19711, 328516, 15768800},
        {7, 1, 142, 6857},     {7, 2, 285, 13714},       {7, 7, 1000, 48000},
        {24, 1, 41, 2000},     {1, 5, 5000, 240000},     {1000, 1, 1, 48},
        {30, 1000000, 33333333, 1600000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, frame " << c.frame);
        const FrameTiming timing{c.fps};
        EXPECT_EQ(timing.frameMs(c.frame), c.ms);
        EXPECT_EQ(timing.frameSample(c.frame), c.sample);
    }
}

TEST(CaptureTimingTest, SamplesOfEveryFrameAddUpWithoutDrift) {
    for (const int fps : {1, 7, 24, 25, 29, 30, 60, 144, 1000}) {
        SCOPED_TRACE(testing::Message() << fps << " fps");
        const FrameTiming timing{fps};
        const int low = kCaptureSampleRate / fps;
        int64_t total = 0;
        // An hour of frames: any drift of even a sample per frame would show long before.
        const int64_t frames = 3600LL * fps;
        for (int64_t k = 0; k < frames; ++k) {
            const int samples = timing.samplesOfFrame(k);
            ASSERT_TRUE(samples == low || samples == low + 1) << "frame " << k << " has " << samples;
            ASSERT_LE(samples, timing.maxSamplesPerFrame());
            total += samples;
            ASSERT_EQ(total, timing.frameSample(k + 1)) << "frame " << k;
        }
        EXPECT_EQ(total, 3600LL * kCaptureSampleRate);
        // The first sample of a frame lies within the millisecond its time names.
        for (int64_t k = 0; k < 1000; ++k) {
            const int64_t sampleOfMs = static_cast<int64_t>(timing.frameMs(k)) * kCaptureSampleRate / 1000;
            EXPECT_GE(timing.frameSample(k), sampleOfMs);
            EXPECT_LT(timing.frameSample(k) - sampleOfMs, kCaptureSampleRate / 1000);
        }
    }
}

}  // namespace
}  // namespace player
