// MusicTimeline: seqlock slots in a ring.
#include "platform/music/music_timeline.h"

namespace player {

void MusicTimeline::clear() {
    for (Slot& s : slots_) s.version.store(0, std::memory_order_relaxed);
    count_.store(0, std::memory_order_release);
}

void MusicTimeline::append(const MusicMark& mark) {
    const uint64_t n = count_.load(std::memory_order_relaxed);
    Slot& s = slots_[n % kCapacity];
    s.version.store(2 * n + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    s.frame.store(mark.frame, std::memory_order_relaxed);
    s.position.store(mark.position, std::memory_order_relaxed);
    s.syncCount.store(mark.syncCount, std::memory_order_relaxed);
    s.version.store(2 * n + 2, std::memory_order_release);
    count_.store(n + 1, std::memory_order_release);
}

bool MusicTimeline::read(uint64_t index, MusicMark* mark) const {
    if (index >= count_.load(std::memory_order_acquire)) return false;
    const Slot& s = slots_[index % kCapacity];
    const uint64_t before = s.version.load(std::memory_order_acquire);
    if (before != 2 * index + 2) return false;
    mark->frame = s.frame.load(std::memory_order_relaxed);
    mark->position = s.position.load(std::memory_order_relaxed);
    mark->syncCount = s.syncCount.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    return s.version.load(std::memory_order_relaxed) == before;
}

bool MusicTimeline::at(int64_t frame, MusicMark* mark) const {
    const uint64_t n = count_.load(std::memory_order_acquire);
    const uint64_t oldest = n > kCapacity ? n - kCapacity : 0;
    bool found = false;
    MusicMark candidate;
    for (uint64_t i = n; i > oldest; --i) {
        // Overwritten by newer marks while we looked: the oldest mark read is the best answer left.
        if (!read(i - 1, &candidate)) return found;
        *mark = candidate;
        found = true;
        if (candidate.frame <= frame) return true;
    }
    // Every mark held lies after `frame`: if older ones were dropped from the ring, the oldest held
    // is the best answer left; if none ever came before `frame`, nothing played yet.
    return found && oldest > 0;
}

}  // namespace player
