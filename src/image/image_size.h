// Picture sizes as the command lines write them: "WxH".
#pragma once

#include <string_view>

namespace player {

// The largest picture side the programs accept, in pixels.
constexpr int kMaxImageSide = 8192;

// Parses "WxH" (e.g. "800x600", also with 'X'); false for anything else or a side outside
// 1..kMaxImageSide, and then width and height are left as they were.
bool parseImageSize(std::string_view text, int& width, int& height);

}  // namespace player
