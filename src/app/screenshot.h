// Screenshots of --interactive: the frame as the show drew it, as `shot-OO-RR.png` (music order
// and row) in a directory, never over an existing file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace player {

// Creates the first free name of shot-OO-RR.png, shot-OO-RR-2.png, shot-OO-RR-3.png ... in
// `dir` (created empty, exclusively, so two takes never share a file) and returns it; nothing,
// with `error` set, when none can be created.
std::optional<std::filesystem::path> reserveScreenshot(const std::filesystem::path& dir, int order, int row,
                                                       std::string& error);

// Whether `fileName` is one reserveScreenshot gives (shot-OO-RR.png, shot-OO-RR-N.png).
bool isScreenshotName(const std::string& fileName);

// Writes `rgba` (width x height, bottom row first, as GL reads it) to the reserved `path` as
// PNG. An empty text, or what failed.
std::string writeScreenshot(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width,
                            int height);

}  // namespace player
