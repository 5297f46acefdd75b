// The timeline: which show part draws the frame for a given music order.
#pragma once

#include <cstdint>

namespace player {

enum class DemoPartId : uint8_t {
    Opening,        // orders 0..9
    Fog,            // 10..13
    Slide,          // 14..17
    Chain,          // 18..21, drawing on
    Trails,         // 22..25
    Sprites,        // 26..33
    Credits,        // 34..37
    ClosingTitles,  // 38 and above, and the "nothing plays" position
};

// The ranges do not overlap and cover every order from 0 up. A negative order cannot come from
// the music position (it is the low 16 bits) and falls to the first part.
constexpr DemoPartId timelinePart(int32_t musicOrder) {
    if (musicOrder <= 9) return DemoPartId::Opening;
    if (musicOrder <= 13) return DemoPartId::Fog;
    if (musicOrder <= 17) return DemoPartId::Slide;
    if (musicOrder <= 21) return DemoPartId::Chain;
    if (musicOrder <= 25) return DemoPartId::Trails;
    if (musicOrder <= 33) return DemoPartId::Sprites;
    if (musicOrder <= 37) return DemoPartId::Credits;
    return DemoPartId::ClosingTitles;
}

const char* demoPartName(DemoPartId part);

// The show's end: the closing titles end it on the first frame of a row after kLastRow in
// kLastOrder, whatever the module holds after it.
constexpr int32_t kLastOrder = 42;  // white fading to black, then the end
constexpr int32_t kLastRow = 48;

}  // namespace player
