// The still of a paused show, as the desktop's interactive mode keeps it: read back when the
// pause begins and drawn again over the whole canvas when the picture must be made anew while
// the show stands (its WebGL context lost and given back). Redrawing the show there would not
// do: its parts move on a step with every frame drawn.
#pragma once

#include <cstdint>
#include <vector>

namespace player {

class HeldStill {
public:
    // Reads the canvas's `width` x `height` pixels as they are now.
    void keep(int width, int height);
    // Draws what keep() read over the viewport of the same size, the GL state put back after.
    // False when nothing is kept.
    bool draw() const;
    void forget() { pixels_.clear(); }
    bool kept() const { return !pixels_.empty(); }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;  // RGBA, bottom row first
};

}  // namespace player
