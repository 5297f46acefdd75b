// The file managers' thumbnailer: `3ds-view --thumbnail SIZE INPUT OUTPUT` draws a file's first
// key frame through the framing orbit camera without a display and writes it as a PNG whose
// sides are at most SIZE pixels, cropped to what was drawn (the model's own aspect), with an
// alpha channel: clear around the model, so a file manager shows it on its own background.
//
// The arguments come in a fixed order and are never read as options, so an input named "-x.3ds"
// is a file like any other (file managers substitute the paths into the command line of
// share/thumbnailers/3ds-view.thumbnailer).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace player {

// Largest SIZE taken (the largest thumbnails file managers ask for are 1024 pixels).
constexpr int kMaxThumbnailSize = 4096;

// When argv asks for a thumbnail (its first argument is --thumbnail), makes it and returns the
// exit code: 0 written; 1 it could not be drawn or written (no output file is left); 2 a bad
// command line, or a file the reader refuses (nothing is written). Otherwise std::nullopt.
std::optional<int> runThumbnailCommand(int argc, const char* const* argv);

// Draws `input` and writes its thumbnail to `output`; the exit codes above.
int writeThumbnail(const std::filesystem::path& input, const std::filesystem::path& output, int size);

// A picture as RGBA8, top row first.
struct RgbaPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// The part of `frame` (RGBA, not premultiplied) whose alpha is not 0, with a margin of 4 % of
// its longer side, scaled down (never up) so that neither side exceeds `size`. A frame that is
// all clear is kept whole, scaled down the same way.
RgbaPicture fitThumbnail(const RgbaPicture& frame, int size);

}  // namespace player
