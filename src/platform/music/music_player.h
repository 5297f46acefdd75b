// MusicPlayer: plays a module in real time through the platform's audio output and answers, for the
// audio being heard, the music position and the count of sync-instrument notes.
//
// The audio callback renders ahead of what is heard and records each change of position and sync
// count with its sample frame in a MusicTimeline; the main thread looks up the frame it hears
// (frames handed to the device minus one device buffer, advanced with the clock between
// callbacks). Without an audio device the music runs silently on the steady clock: each query
// renders, and discards, the audio up to the current time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "io/whole_file.h"
#include "platform/audio_output.h"
#include "platform/music/music_engine.h"
#include "platform/music/music_position.h"
#include "platform/music/music_timeline.h"

namespace player {

enum class MusicOutput {
    Device,  // the platform's audio output; silent clock when none can be opened
    Silent,  // the silent clock only
};

class MusicPlayer {
public:
    static constexpr int kRate = 48000;
    static constexpr int kDeviceBufferFrames = 1024;

    // Loads the module at `path`, ready to play from `startOrder`, row 0, and opens the output.
    // Returns null with *error set when the module cannot be read or loaded, or when startOrder
    // lies outside the module's order list. A missing audio device is no error: a warning goes to
    // stderr once and the music runs on the clock.
    // `orderCount`, when given, is set whenever the module loaded, refused start order or not.
    static std::unique_ptr<MusicPlayer> open(const std::string& path, int startOrder, std::string* error,
                                             MusicOutput output = MusicOutput::Device, int* orderCount = nullptr);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Orders in the module's order list (valid start orders are 0 .. orderCount() - 1).
    int orderCount() const { return orderCount_; }
    // True when an audio device plays the music; false on the silent clock.
    bool audible() const { return output_.isOpen(); }

    // Opens the audio device for a player opened with MusicOutput::Silent, before start(): a
    // module can be checked without a device and take one over once the old player let it go.
    // Without a device the music runs on the silent clock, as at open().
    void openOutput();

    // Starts playing. From then on position() is at least the start order, row 0.
    void start();

    // Holds the music where it is heard (the device stops asking for audio; the silent clock
    // stops) and lets it go on from there. position() and syncCount() stand still while held.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // Plays from `order`, row 0, as a player opened there would: a fresh engine on the module
    // loaded at open(), the sync count from 0, the heard position at that order's row 0 until
    // the new audio is heard. Keeps a pause. False (nothing changed) for an order outside the
    // module.
    bool restartAt(int order);

    // The heard position: order in the low 16 bits, row in the high 16; kNoMusicPosition before
    // start(). At the module's end it stays at the last order and row. No allocation, no lock.
    uint32_t position();
    // Sync-instrument notes heard since start(). No allocation, no lock.
    int syncCount();

private:
    MusicPlayer() = default;
    static void fillAudio(void* user, int16_t* stereo, int frames);
    // Brings heard_ up to now: the frame being heard and the mark in force there.
    void follow();
    int64_t heardFrame(std::chrono::steady_clock::time_point now);

    // Makes the heard-frame estimate start again at frame 0 (the engine's first frame).
    void resetHeard();

    FileBytes moduleBytes_;    // kept for restartAt
    std::string modulePath_;
    std::unique_ptr<MusicEngine> engine_;
    MusicTimeline timeline_;
    int orderCount_ = 0;
    int startOrder_ = 0;
    AudioOutput output_;  // closed: the silent clock
    int deviceFrames_ = kDeviceBufferFrames;  // frames of one device buffer
    bool started_ = false;
    bool paused_ = false;
    std::chrono::steady_clock::time_point startTime_;
    std::chrono::steady_clock::time_point pausedAt_;

    // Written by the audio callback: frames handed over before its latest call, and when that call
    // began (nanoseconds since startTime_). The sequence is odd while the pair is written.
    std::atomic<uint32_t> callbackSequence_{0};
    std::atomic<int64_t> callbackFrames_{0};
    std::atomic<int64_t> callbackNanos_{-1};

    // Main thread only.
    int64_t lastHeard_ = 0;   // heard frames never go back
    MusicMark heard_;
    int16_t scratch_[2 * kDeviceBufferFrames] = {};  // silent clock: audio rendered and dropped
};

}  // namespace player
