// Hide track: bare key frames that toggle a node's visibility, starting visible.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <vector>

namespace player {

struct HideTrack {
    HideTrack() = default;
    // Frames allocated from keyMemory (a scene's block of keys) instead of from the heap.
    explicit HideTrack(std::pmr::memory_resource* keyMemory) : frames(keyMemory) {}

    int32_t keyCount = 0;
    int32_t lastKey = -1;
    int32_t lastKeyFrame = 0;
    std::pmr::vector<int32_t> frames;

    void prepare() {
        lastKey = keyCount - 1;
        if (keyCount > 0) lastKeyFrame = frames[lastKey];
    }
    // Hidden when an odd number of keys lie at or before the frame. No wrap, no cursor.
    bool evaluate(float frame) const {
        int count = 0;
        while (count < keyCount && static_cast<float>(frames[count]) <= frame) ++count;
        return (count & 1) != 0;
    }
};

}  // namespace player
