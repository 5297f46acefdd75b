// AudioOutput: the system's sound output, pulling 16-bit stereo samples from the program on an
// audio thread of its own. The music player feeds it; what it plays is the player's business.
//
// This is the platform's interface: every platform defines the members in its own folder
// (src/platform/desktop over SDL2's audio device) and the build links exactly one of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace player {

class AudioOutput {
public:
    // Fills `frames` stereo frames (2 * frames interleaved values, left first) on the audio
    // thread. Must not block or allocate.
    using Fill = void (*)(void* user, int16_t* stereo, int frames);

    AudioOutput();
    ~AudioOutput();  // close()
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the system's default output at `rate` Hz, asking for `bufferFrames` frames a call
    // to `fill`. The rate holds whatever the hardware runs at (the platform converts), and the
    // output starts paused: `fill` is not called before setPaused(false). False, with *error
    // (when given) saying why, when there is no output to open; nothing is left open then.
    bool open(int rate, int bufferFrames, Fill fill, void* user, std::string* error);
    // Stops the output and releases it; waits for a call of `fill` under way. Safe to call twice.
    void close();
    bool isOpen() const;
    // Frames of one call of `fill`, as the output granted them (0 while closed).
    int bufferFrames() const;

    // Holds the output (no more calls of `fill`) or lets it play.
    void setPaused(bool paused);
    // Between lock() and unlock() no call of `fill` runs (one under way has returned): the
    // program may change what `fill` reads. Keep it short, the output is waiting.
    void lock();
    void unlock();

private:
    struct Native;  // the platform's device handle and what it needs
    std::unique_ptr<Native> native_;
};

}  // namespace player
