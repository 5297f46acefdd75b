// MusicTimeline: the recent changes of music position and sync count by sample frame, written by
// the audio thread ahead of what is heard and read by the main thread for the frame it hears.
//
// Single producer, single consumer, no locks and no allocation after construction: every slot is
// a small seqlock, so a reader that meets a slot being rewritten skips it instead of waiting.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/music/music_position.h"

namespace player {

class MusicTimeline {
public:
    // Marks kept; a second of the busiest module (a row and a delayed note every tick at tempo 255)
    // makes about 200, and the reader looks back a few hundred milliseconds at most.
    static constexpr int kCapacity = 1024;

    // Forgets every mark. Only while no thread appends or reads.
    void clear();

    // Producer: adds a mark; frames must not decrease from one mark to the next.
    void append(const MusicMark& mark);

    // Consumer: the latest mark at or before `frame`. False when there is none: nothing was
    // appended yet or every mark lies after `frame`. When the marks that old have been overwritten,
    // the oldest one still held is given.
    bool at(int64_t frame, MusicMark* mark) const;

    // Marks appended since the last clear().
    uint64_t count() const { return count_.load(std::memory_order_acquire); }

    // Consumer: mark number `index` (0 = the first appended); false once the ring has dropped it.
    bool read(uint64_t index, MusicMark* mark) const;

private:
    struct Slot {
        std::atomic<uint64_t> version{0};  // 2n + 2 once mark n is complete, odd while it is written
        std::atomic<int64_t> frame{0};
        std::atomic<uint32_t> position{kNoMusicPosition};
        std::atomic<int32_t> syncCount{0};
    };

    std::array<Slot, kCapacity> slots_;
    std::atomic<uint64_t> count_{0};
};

}  // namespace player
