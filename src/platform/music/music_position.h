// The music position as one 32-bit value: pattern-order number in the low 16 bits, row in the high 16.
#pragma once

#include <cstdint>

namespace player {

// The position while nothing plays (before the music starts): order 65535, row -1 when the high
// half is read as a signed number.
constexpr uint32_t kNoMusicPosition = 0xFFFFFFFFu;

// The instrument whose notes the show follows; its note starts are counted as syncs.
constexpr int kSyncInstrument = 47;

constexpr uint32_t packMusicPosition(int order, int row) {
    return (static_cast<uint32_t>(order) & 0xFFFFu) | ((static_cast<uint32_t>(row) & 0xFFFFu) << 16);
}

constexpr int musicOrderOf(uint32_t position) { return static_cast<int>(position & 0xFFFFu); }

// The row with the sign kept, so kNoMusicPosition gives -1.
constexpr int musicRowOf(uint32_t position) { return static_cast<int16_t>(position >> 16); }

// One change of what the music plays: from sample frame `frame` on, the position is `position`
// and `syncCount` syncs have fired.
struct MusicMark {
    int64_t frame = 0;
    uint32_t position = kNoMusicPosition;
    int32_t syncCount = 0;
};

}  // namespace player
