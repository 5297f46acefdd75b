// Parsing "WxH".
#include "image/image_size.h"

#include <charconv>

namespace player {

namespace {

bool parseSide(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars skips no spaces, and the end must reach the text's end, so " 600" and "600px"
    // fail; "-5" parses but fails the range.
    return error == std::errc() && end == text.data() + text.size() && value >= 1 && value <= kMaxImageSide;
}

}  // namespace

bool parseImageSize(std::string_view text, int& width, int& height) {
    // Cuts at the first 'x' or 'X', so "8x6x4" leaves the height text "6x4", which parseSide
    // rejects.
    const size_t cut = text.find_first_of("xX");
    if (cut == std::string_view::npos) return false;
    int w = 0, h = 0;
    if (!parseSide(text.substr(0, cut), w) || !parseSide(text.substr(cut + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace player
