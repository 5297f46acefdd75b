// Frame writers: choosing the output kind from the capture path.
#include "capture/frame_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace player {

// A trailing '/' or an existing directory means PNG frames, even if the directory does not exist
// yet. An error from is_directory counts as "not a directory". The extension is compared in lower
// case, so "Show.MP4" is Mp4.
std::optional<CaptureKind> captureKindOf(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "the capture path is empty";
        return std::nullopt;
    }
    std::error_code ignored;
    if (path.back() == '/' || std::filesystem::is_directory(path, ignored)) return CaptureKind::PngDirectory;
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".mp4") return CaptureKind::Mp4;
    if (extension == ".mkv") return CaptureKind::Matroska;
    if (extension == ".webm") return CaptureKind::WebM;
    error = "\"" + path + "\" is neither a directory (end it with '/' for PNG frames) nor a .mp4, .mkv or .webm video";
    return std::nullopt;
}

std::string musicTableRow(const CaptureFrame& frame) {
    char row[48];
    // Three tab-separated fields: order, row, sync count. Order 4, row 5, no sync notes gives
    // "4\t5\t0".
    std::snprintf(row, sizeof row, "%d\t%d\t%d", frame.order, frame.row, frame.syncCount);
    return row;
}

std::string frameFileName(int64_t index) {
    char name[32];
    // Zero-padded to six digits: index 12 gives "000012.png". Past 999999 the name grows longer.
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(index));
    return name;
}

}  // namespace player
