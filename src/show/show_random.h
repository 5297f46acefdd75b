// The show's random numbers: the classic linear congruential sequence the show was authored
// with (state starts at 1), uniform integers 0..32767, drawn in a fixed order.
#pragma once

#include <cstdint>

namespace player {

class ShowRandom {
public:
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }
    void reset() { state_ = 1; }

private:
    uint32_t state_ = 1;
};

}  // namespace player
