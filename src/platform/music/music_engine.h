// MusicEngine: renders a tracker module with libopenmpt and follows, at sample precision, its
// position (order and row) and the note starts of the sync instrument. No audio device: the caller
// pulls samples, so it owns time (the real-time player from its audio callback, frame capture
// directly).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "io/whole_file.h"
#include "platform/music/music_position.h"

namespace openmpt {
class module;
}

namespace player {

class MusicTimeline;

// Largest module file accepted. Modules are a few megabytes at most; anything far larger is
// not one, and reading it whole could exhaust the memory.
constexpr uint64_t kMaxModuleBytes = uint64_t{64} << 20;

// The bytes of the module file at `path`: a regular file of at most kMaxModuleBytes bytes.
// Nothing, with *error (when given) naming the file and saying what is there, otherwise.
std::optional<FileBytes> readModuleFile(const std::string& path, std::string* error);

class MusicEngine {
public:
    static constexpr int kDefaultRate = 48000;

    // Loads the module file at `path` for rendering at `sampleRate` Hz. On failure returns null and
    // sets *error (when given) to a message naming the file.
    static std::unique_ptr<MusicEngine> open(const std::string& path, int sampleRate, std::string* error);
    // The same from the file's bytes; `name` stands for the file in messages.
    static std::unique_ptr<MusicEngine> load(std::span<const uint8_t> bytes, const std::string& name,
                                             int sampleRate, std::string* error);

    ~MusicEngine();
    MusicEngine(const MusicEngine&) = delete;
    MusicEngine& operator=(const MusicEngine&) = delete;

    int sampleRate() const { return rate_; }
    int orderCount() const;
    int channelCount() const { return channels_; }

    // Continues playing from `order`, row 0 (0 <= order < orderCount()); false when out of range.
    // Meant before the first render(); later it jumps, keeping the frame count and sync count.
    bool seekOrder(int order);

    // Renders `frames` stereo frames (interleaved int16, 2 * frames values) and advances the
    // position and sync count through them. After the module's end the rest is silence. Returns
    // the frames that held music: `frames`, fewer at the end, 0 after it.
    int render(int16_t* stereoOut, int frames);

    // The position of the last rendered frame; kNoMusicPosition before any. Once the module has
    // ended it stays at the last order and row played. Safe to read from another thread.
    uint32_t position() const { return position_.load(std::memory_order_acquire); }
    // Note starts of the sync instrument at or before the last rendered frame. Safe from another thread.
    int syncCount() const { return syncCount_.load(std::memory_order_acquire); }
    bool ended() const { return ended_; }
    // Frames rendered so far, silence after the end included.
    int64_t renderedFrames() const { return frame_; }

    // Where to record each change of position or sync count with its frame (null = nowhere).
    // The timeline must outlive the engine's rendering.
    void setTimeline(MusicTimeline* timeline) { timeline_ = timeline; }

private:
    // A note waiting for its delay tick within the current row.
    struct DelayedNote {
        int64_t frame = -1;  // -1 = none
        bool sync = false;
    };

    explicit MusicEngine(int sampleRate);
    void startRow(int64_t frame, int order, int row);
    void fireDelayedNotes(int64_t upTo);
    void publish(int64_t frame);

    std::ostringstream log_;  // libopenmpt's messages; must outlive module_
    std::unique_ptr<openmpt::module> module_;
    int rate_ = kDefaultRate;
    int channels_ = 0;
    MusicTimeline* timeline_ = nullptr;

    int64_t frame_ = 0;       // frames rendered
    bool ended_ = false;
    int order_ = -1, row_ = -1;  // the row being played, -1 before the first
    int64_t rowCheck_ = 0;    // frame at which a new row is expected: rendered alone and examined
    int64_t tickFrames_ = 0;  // frames per tick of the current row
    std::vector<uint8_t> lastInstrument_;  // per channel, for notes without an instrument number
    std::vector<DelayedNote> delayed_;     // per channel
    int64_t nextDelayed_ = -1;             // earliest DelayedNote frame, -1 = none

    std::atomic<uint32_t> position_{kNoMusicPosition};
    std::atomic<int32_t> syncCount_{0};
};

}  // namespace player
