// The audio output on SDL's dummy driver, which takes the audio at a real device's pace: opened
// paused, it pulls samples only while playing, in buffers of the size asked for.
#include "platform/audio_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace player {
namespace {

struct Pulled {
    std::atomic<int64_t> frames{0};
    std::atomic<int> calls{0};
    std::atomic<int> wrongSize{0};
    int bufferFrames = 0;
};

void countFrames(void* user, int16_t* stereo, int frames) {
    Pulled* pulled = static_cast<Pulled*>(user);
    for (int i = 0; i < 2 * frames; ++i) stereo[i] = 0;
    if (frames != pulled->bufferFrames) pulled->wrongSize.fetch_add(1);
    pulled->frames.fetch_add(frames);
    pulled->calls.fetch_add(1);
}

TEST(AudioOutput, PullsSamplesOnlyWhilePlaying) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Pulled pulled;
    pulled.bufferFrames = 1024;
    AudioOutput output;
    EXPECT_FALSE(output.isOpen());
    std::string error;
    ASSERT_TRUE(output.open(48000, 1024, &countFrames, &pulled, &error)) << error;
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(output.bufferFrames(), 1024);

    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pulled.calls.load(), 0) << "a paused output asked for samples";

    const auto start = std::chrono::steady_clock::now();
    output.setPaused(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    output.setPaused(true);
    output.lock();  // a call under way has returned: the count stands from here
    const int64_t played = pulled.frames.load();
    output.unlock();
    const auto playing = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // At the device's pace: never more than the time played allows (and the buffer the device
    // fills ahead), however long the sleep really took.
    EXPECT_GE(played, 1024);
    EXPECT_LE(played, playing.count() * 48 + 2 * 1024) << played << " frames in " << playing.count() << " ms";
    EXPECT_EQ(pulled.wrongSize.load(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pulled.frames.load(), played) << "a held output went on asking";

    output.close();
    output.close();
    EXPECT_FALSE(output.isOpen());
    EXPECT_EQ(output.bufferFrames(), 0);
}

}  // namespace
}  // namespace player
