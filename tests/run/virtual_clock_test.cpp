// The virtual clock the capture and the show page step the show on: frame times, each frame's
// audio rendered before it, the music state at the frame's first sample, the end of the music.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/music/music_engine.h"
#include "platform/music/music_position.h"
#include "platform/music/music_timeline.h"
#include "run/virtual_clock.h"
#include "show/show_state.h"
#include "support/fixture_show.h"

namespace player {
namespace {

// Two orders of one 64-row pattern at 50 rows a second: 1.28 s (61440 samples at 48 kHz) each,
// rows of 960 samples. At 10 frames a second a frame has 4800 samples.
class VirtualClockTest : public testing::Test {
protected:
    void SetUp() override {
        const std::vector<uint8_t> module = test::fixtureModuleBytes(2);
        std::string error;
        music_ = MusicEngine::load(module, "fixture.xm", kCaptureSampleRate, &error);
        ASSERT_NE(music_, nullptr) << error;
        music_->setTimeline(&marks_);
        // A show that has ended draws nothing: the clock is looked at without a GL context.
        auto state = std::make_unique<ShowState>();
        state->quitRequested = true;
        show_ = std::make_unique<RunningShow>(std::move(state));
    }

    std::unique_ptr<MusicEngine> music_;
    MusicTimeline marks_;
    std::unique_ptr<RunningShow> show_;
};

TEST_F(VirtualClockTest, EachFrameHasItsTimeItsAudioAndTheMusicAtItsFirstSample) {
    VirtualClock clock(*music_, marks_, FrameTiming{10, kCaptureSampleRate});
    std::vector<int16_t> audio(2 * static_cast<size_t>(clock.timing().maxSamplesPerFrame()));
    struct Expected {
        int64_t index;
        uint32_t ms;
        int order, row;
    };
    // Frame 13 starts at sample 62400: order 1 began at 61440, row 1 at 62400 (a row starting on
    // the frame's first sample is in it). Frame 25 starts at 120000, in order 1's row 61.
    const Expected table[] = {{0, 0, 0, 0}, {5, 500, 0, 25}, {12, 1200, 0, 60}, {13, 1300, 1, 1}, {25, 2500, 1, 61}};
    size_t next = 0;
    for (int64_t k = 0; k <= 25; ++k) {
        const VirtualFrame frame = clock.nextMusic(audio.data());
        ASSERT_FALSE(frame.musicEnded) << "frame " << k;
        EXPECT_EQ(frame.index, k);
        EXPECT_EQ(frame.samples, 4800);
        if (next < std::size(table) && table[next].index == k) {
            EXPECT_EQ(frame.ms, table[next].ms) << "frame " << k;
            EXPECT_EQ(musicOrderOf(frame.position), table[next].order) << "frame " << k;
            EXPECT_EQ(musicRowOf(frame.position), table[next].row) << "frame " << k;
            ++next;
        }
        const ShowFrame drawn = clock.draw(*show_, frame);
        EXPECT_TRUE(drawn.ended);
    }
    EXPECT_EQ(next, std::size(table));
    // The module ends at sample 122880; frame 26 starts at 124800, after it: nothing to draw.
    EXPECT_TRUE(clock.nextMusic(audio.data()).musicEnded);
}

TEST_F(VirtualClockTest, AFrameIsCountedOnlyOnceDrawn) {
    VirtualClock clock(*music_, marks_, FrameTiming{30, kCaptureSampleRate});
    std::vector<int16_t> audio(2 * static_cast<size_t>(clock.timing().maxSamplesPerFrame()));
    EXPECT_EQ(clock.nextMusic(audio.data()).index, 0);
    clock.draw(*show_, clock.nextMusic(audio.data()));
    const VirtualFrame second = clock.nextMusic(audio.data());
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(second.ms, 33u);  // 1000 / 30, rounded down
    EXPECT_EQ(second.samples, 1600);
}

}  // namespace
}  // namespace player
