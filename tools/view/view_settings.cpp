// The words and colours of the view settings as the command line writes them.
#include "view/view_settings.h"

#include <array>
#include <cctype>
#include <string>

namespace player {

namespace {

// Copies the text and lowers its ASCII letters; each char goes through unsigned char first,
// because std::tolower is undefined for negative values other than EOF.
std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Only lower-case hex letters count, so parseBackground lowers its text first; any other character
// gives -1.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<Pose> parsePose(std::string_view text) {
    const std::string word = lower(text);
    if (word == "keyframes") return Pose::Keyframes;
    if (word == "modelled" || word == "modeled") return Pose::Modelled;
    return std::nullopt;
}

std::optional<UpAxis> parseUpAxis(std::string_view text) {
    const std::string word = lower(text);
    if (word == "x") return UpAxis::X;
    if (word == "y") return UpAxis::Y;
    if (word == "z") return UpAxis::Z;
    return std::nullopt;
}

// Any value other than Modelled is named "keyframes".
const char* poseName(Pose pose) { return pose == Pose::Modelled ? "modelled" : "keyframes"; }

const char* upAxisName(UpAxis up) {
    switch (up) {
        case UpAxis::X: return "x";
        case UpAxis::Y: return "y";
        // Z breaks out of the switch and shares the final return with any value outside the three
        // cases.
        case UpAxis::Z: break;
    }
    return "z";
}

std::optional<Background> parseBackground(std::string_view text) {
    std::string word = lower(text);
    // Starts from Background's defaults, so "transparent" keeps the default colour and changes
    // only the flag.
    Background result;
    if (word == "transparent") {
        result.transparent = true;
        return result;
    }
    // Colour names become six hex digits before the '#' is stripped, so "#black" is refused.
    if (word == "black") word = "000000";
    if (word == "white") word = "ffffff";
    if (word == "grey" || word == "gray") word = "808080";
    if (!word.empty() && word[0] == '#') word.erase(0, 1);
    // Three digits are doubled: "f80" becomes "ff8800".
    if (word.size() == 3) word = {word[0], word[0], word[1], word[1], word[2], word[2]};
    if (word.size() != 6) return std::nullopt;
    std::array<float, 3> channels{};
    for (int i = 0; i < 3; ++i) {
        const int high = hexDigit(word[2 * i]), low = hexDigit(word[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // For example, "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    result.red = channels[0];
    result.green = channels[1];
    result.blue = channels[2];
    return result;
}

}  // namespace player
