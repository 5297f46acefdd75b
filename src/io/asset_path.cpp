// Asset lookup inside the show's data directory, with a case-insensitive fallback.
#include "io/asset_path.h"

#include <system_error>

namespace player {

namespace {

// ASCII only: any other byte, including those of UTF-8 names, must match exactly.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

bool isRegularFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::string_view assetBaseName(std::string_view name) {
    // A name ending in a separator gives an empty component, which resolveAsset refuses.
    const size_t cut = name.find_last_of("/\\");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

std::filesystem::path resolveAsset(const std::filesystem::path& dataDir, std::string_view name) {
    const std::string_view base = assetBaseName(name);
    if (base.empty() || base == "." || base == ".." || name.find('\0') != std::string_view::npos) {
        return {};
    }
    const std::filesystem::path exact = dataDir / std::filesystem::path(base);
    // An exact match skips the directory scan.
    if (isRegularFile(exact)) return exact;

    // Scan the directory once; the error-code overloads keep an unreadable directory quiet.
    std::error_code ec;
    // An empty dataDir is scanned as the working directory, and the returned path then stays
    // relative.
    std::filesystem::directory_iterator it(dataDir.empty() ? std::filesystem::path(".") : dataDir, ec);
    std::string best;
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (!equalIgnoringCase(candidate, base)) continue;
        // Keeping the byte-wise smallest match makes the result independent of directory order:
        // "Brick.jpg" beats "brick.jpg" because 'B' (0x42) sorts before 'b' (0x62).
        if (!best.empty() && candidate >= best) continue;
        // Checked last, so only a name that would win costs a status call.
        if (isRegularFile(it->path())) best = candidate;
    }
    // With no case-insensitive match, the nonexistent exact path is returned.
    return best.empty() ? exact : dataDir / best;
}

}  // namespace player
