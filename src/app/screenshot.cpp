/*
 * Reserves, recognises and writes PNG screenshots. reserveScreenshot creates an empty file under
 * the first free shot name, so a later writeScreenshot can fill that path without overwriting
 * anything. isScreenshotName accepts exactly the two name forms it hands out. writeScreenshot
 * flips the rows of a GL-order frame to top first and writes them as PNG.
 */
#include "app/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/pixel_formats.h"
#include "platform/codecs/png_writer.h"

namespace player {

std::optional<std::filesystem::path> reserveScreenshot(const std::filesystem::path& dir, int order, int row,
                                                       std::string& error) {
    char base[48];
    // %02d pads to at least two digits: order 3 row 7 gives shot-03-07, while order 123 keeps all
    // three digits.
    std::snprintf(base, sizeof base, "shot-%02d-%02d", order, row);
    // A bound on the tries, so a directory that refuses every name cannot keep us here.
    for (int take = 1; take <= 10000; ++take) {
        const std::string name = take == 1 ? std::string(base) + ".png" : std::string(base) + "-" + std::to_string(take) + ".png";
        const std::filesystem::path path = dir / name;
        // O_EXCL makes creation fail with EEXIST when the name already exists, so two takes racing
        // for one name cannot both get it; the empty file is closed at once and stays as the
        // reservation.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Any error other than an existing name ends the search here rather than going on to
        // further names.
        if (errno != EEXIST) {
            error = "cannot create " + path.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    error = std::string("no free name for ") + base + ".png in " + dir.string();
    return std::nullopt;
}

bool isScreenshotName(const std::string& fileName) {
    int order = 0, row = 0, take = 0, length = 0;
    // %n stores how many characters were consumed, and it is reached only if ".png" matched;
    // requiring it to equal the whole length rejects trailing text such as shot-03-07.png.bak.
    if (std::sscanf(fileName.c_str(), "shot-%d-%d.png%n", &order, &row, &length) == 2 &&
        static_cast<size_t>(length) == fileName.size())
        return true;
    // Reset so a length left by the first attempt cannot make the second form look complete.
    length = 0;
    return std::sscanf(fileName.c_str(), "shot-%d-%d-%d.png%n", &order, &row, &take, &length) == 3 &&
           static_cast<size_t>(length) == fileName.size();
}

std::string writeScreenshot(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width,
                            int height) {
    const size_t row = static_cast<size_t>(width) * 4;
    // The buffer may hold more than the frame; only the first width * 4 * height bytes are copied,
    // e.g. 1,228,800 for 640 x 480.
    if (width <= 0 || height <= 0 || rgba.size() < row * static_cast<size_t>(height))
        return "no frame to write to " + path.string();
    std::vector<uint8_t> topFirst(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(row * height));
    // GL gives the bottom row first; PNG wants the top row first.
    flipRows(topFirst, row, height);
    return writePngFile(path, topFirst.data(), width, height, PngInput::Rgba);
}

}  // namespace player
