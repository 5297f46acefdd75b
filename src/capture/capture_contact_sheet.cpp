// The contact sheet: a capture run that keeps one frame per timeline range.
#include "capture/capture_contact_sheet.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "capture/capture_progress.h"
#include "capture/frame_writer.h"
#include "image/bitmap_font.h"
#include "platform/codecs/png_writer.h"
#include "platform/music/module_timing.h"
#include "platform/process/signals.h"
#include "show/show_files.h"
#include "show/timeline.h"

namespace player {

namespace {

// The most cells in one row of the sheet; fewer ranges give fewer columns.
constexpr int kColumns = 4;
constexpr uint8_t kBackground = 24;  // grey of the sheet around the pictures
constexpr uint8_t kLabelGrey = 230;

// Where the sheet is written before it is renamed over the file asked for, so that a sheet that
// cannot be completed leaves an earlier one as it was. An existing file that is not a regular
// file (a device, a pipe) is written directly.
std::filesystem::path sheetTemporary(const std::filesystem::path& output) {
    // An error from status counts as no file, so the hidden .part file is used.
    std::error_code ignored;
    const auto status = std::filesystem::status(output, ignored);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return output;
    // The part file sits in the output's own directory, so the final rename stays within it:
    // out/sheet.png is first written as out/.sheet.png.part.
    return output.parent_path() / ("." + output.filename().string() + ".part");
}

// Whether a file can be created beside `output`: found out before the run, not after it.
// Empty when it can, the reason otherwise.
std::string cannotWriteBeside(const std::filesystem::path& output) {
    // A bare file name is checked against the current directory.
    const std::filesystem::path folder = output.has_parent_path() ? output.parent_path() : std::filesystem::path(".");
    std::error_code ignored;
    if (!std::filesystem::is_directory(folder, ignored)) return "no directory " + folder.string();
    if (std::filesystem::is_directory(output, ignored)) return output.string() + " is a directory";
    const std::filesystem::path probe = sheetTemporary(output);
    // A device or pipe is written directly, so no probe file is made.
    if (probe == output) return {};
    // The probe is created exclusively and removed at once; an already existing .part file makes
    // the open fail with EEXIST, which is reported as the reason.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

std::string upperCase(std::string text) {
    // The character goes through unsigned char because toupper on a negative char value is
    // undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

int sheetTextWidth(const std::string& text, int scale) {
    if (text.empty()) return 0;
    // n characters take n * (kGlyphWidth + 1) * scale pixels, less the one scale-wide gap after
    // the last character.
    return static_cast<int>(text.size()) * (kGlyphWidth + 1) * scale - scale;
}

void drawSheetText(std::vector<uint8_t>& rgb, int width, int height, int x, int y, const std::string& text,
                   int scale, uint8_t grey) {
    for (size_t i = 0; i < text.size(); ++i) {
        const GlyphRows* glyph = fontGlyph(text[i]);
        // A character without a glyph leaves a blank of one glyph's width, so the following
        // characters stay in place.
        if (glyph == nullptr) continue;
        const int left = x + static_cast<int>(i) * (kGlyphWidth + 1) * scale;
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int column = 0; column < kGlyphWidth; ++column) {
                if (!glyphPixel(*glyph, column, row)) continue;
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) {
                        const int px = left + column * scale + dx;
                        const int py = y + row * scale + dy;
                        // Each pixel is clipped on its own, so a label wider than its cell may
                        // start at a negative x and still draw its visible part.
                        if (px < 0 || py < 0 || px >= width || py >= height) continue;
                        // RGB, three bytes per pixel, each row `width` pixels long.
                        uint8_t* pixel = &rgb[(static_cast<size_t>(py) * width + px) * 3];
                        pixel[0] = pixel[1] = pixel[2] = grey;
                    }
                }
            }
        }
    }
}

std::vector<SheetRange> sheetRanges(const ModuleTiming& timing) {
    std::vector<SheetRange> ranges;
    // The show quits within kLastOrder: later orders never reach the screen.
    const int lastShown = std::min(timing.orderCount() - 1, static_cast<int>(kLastOrder));
    for (int order = 0; order <= lastShown; ++order) {
        const DemoPartId part = timelinePart(order);
        // Consecutive orders of one part join a single range; a part that comes back after another
        // part starts a new range.
        if (!ranges.empty() && ranges.back().part == part && ranges.back().lastOrder == order - 1) {
            ranges.back().lastOrder = order;
            continue;
        }
        SheetRange range;
        range.part = part;
        range.firstOrder = range.lastOrder = order;
        ranges.push_back(range);
    }
    std::vector<SheetRange> played;
    for (SheetRange& range : ranges) {
        // The pick is the middle order of the range and the middle row of that order: orders 4-7
        // pick order 5, and a 64-row order picks row 32.
        range.pickOrder = (range.firstOrder + range.lastOrder) / 2;
        range.pickRow = timing.rowCount(range.pickOrder) / 2;
        const std::optional<double> at = timing.secondsAt(range.pickOrder, range.pickRow);
        if (!at) continue;  // the song never plays it
        range.pickSeconds = *at;
        range.label = std::to_string(range.firstOrder) + "-" + std::to_string(range.lastOrder) + " " +
                      upperCase(demoPartName(range.part));
        played.push_back(range);
    }
    // Sorted by when the song reaches each pick, because the run meets the picks in playing order
    // and takes them strictly in list order.
    std::sort(played.begin(), played.end(),
              [](const SheetRange& a, const SheetRange& b) { return a.pickSeconds < b.pickSeconds; });
    return played;
}

int runContactSheet(const CaptureSettings& requested, const std::filesystem::path& output) {
    catchEndSignals({SIGINT, SIGTERM, SIGHUP});
    ignoreBrokenPipes();
    // Found out once the module is known to be good, before anything else is loaded, rather
    // than after the whole run.
    auto checkOutput = [&output]() -> std::optional<int> {
        const std::string why = cannotWriteBeside(output);
        if (why.empty()) return std::nullopt;
        std::fprintf(stderr, "3ds-player: cannot write the contact sheet %s: %s\n", output.c_str(), why.c_str());
        return ExitCode::Failure;
    };
    CaptureSettings settings = requested;
    settings.startOrder = 0;  // every part as the whole show leads up to it
    // No stop order: the run goes on until every range is taken or the capture ends by itself.
    settings.toOrder = -1;
    ShowCapture capture;
    if (auto failed = capture.open(settings, checkOutput)) return *failed;

    const std::vector<SheetRange> ranges = sheetRanges(capture.moduleTiming());
    if (ranges.empty()) {
        std::fprintf(stderr, "3ds-player: the music plays none of the show's orders: no contact sheet\n");
        return ExitCode::Failure;
    }
    // Each range takes the first frame at or past its picked position.
    auto reached = [](const CaptureFrame& frame, const SheetRange& range) {
        return frame.order > range.pickOrder || (frame.order == range.pickOrder && frame.row >= range.pickRow);
    };

    const int w = settings.width, h = settings.height;
    // The label scale follows the frame height: 480 gives 4, and anything below 240 gives 1.
    const int scale = std::max(1, h / 120);
    const int gap = 4 * scale;
    const int labelHeight = kGlyphHeight * scale + 2 * gap;
    // 10 ranges give 4 columns and 3 rows; at 640 x 480 with a gap of 16 the sheet is 4 * 640 + 5
    // * 16 = 2640 pixels wide.
    const int columns = std::min<int>(kColumns, static_cast<int>(ranges.size()));
    const int rows = (static_cast<int>(ranges.size()) + columns - 1) / columns;
    const int sheetWidth = columns * w + (columns + 1) * gap;
    const int sheetHeight = rows * (h + labelHeight) + gap;
    // Every byte starts at the background grey, so a cell no frame reaches stays plain.
    std::vector<uint8_t> sheet(static_cast<size_t>(sheetWidth) * sheetHeight * 3, kBackground);

    auto cellOrigin = [&](size_t i, int& x, int& y) {
        x = gap + static_cast<int>(i % columns) * (w + gap);
        y = gap + static_cast<int>(i / columns) * (h + labelHeight);
    };
    // Labels are drawn before the run, centred under their cells, so an empty cell still shows
    // which range it stands for.
    for (size_t i = 0; i < ranges.size(); ++i) {
        int x = 0, y = 0;
        cellOrigin(i, x, y);
        const std::string& label = ranges[i].label;
        drawSheetText(sheet, sheetWidth, sheetHeight, x + (w - sheetTextWidth(label, scale)) / 2, y + h + gap, label,
                      scale, kLabelGrey);
    }

    std::fprintf(stderr, "3ds-player: contact sheet of %zu ranges, %dx%d each, from a run at %d frames per second\n",
                 ranges.size(), w, h, settings.fps);
    CaptureProgress progress(stderr, isatty(STDERR_FILENO) != 0);
    const auto started = std::chrono::steady_clock::now();
    size_t next = 0;
    // Stops once every range has its frame, on an end signal, or when drawNextFrame reports the
    // capture's end.
    while (next < ranges.size() && endSignal() == 0 && capture.drawNextFrame()) {
        const CaptureFrame& frame = capture.frame();
        // A loop rather than an if: at a low frame rate one frame can pass several close picks,
        // and each of those cells then gets this same frame.
        while (next < ranges.size() && reached(frame, ranges[next])) {
            // readRgb gives the frame top row first, w * 3 bytes a row, copied row by row into the
            // cell's place in the sheet.
            const std::vector<uint8_t>& rgb = capture.readRgb();
            int x = 0, y = 0;
            cellOrigin(next, x, y);
            for (int row = 0; row < h; ++row) {
                std::copy_n(&rgb[static_cast<size_t>(row) * w * 3], static_cast<size_t>(w) * 3,
                            &sheet[(static_cast<size_t>(y + row) * sheetWidth + x) * 3]);
            }
            ++next;
        }
        ProgressFigures figures;
        figures.order = frame.order;
        figures.row = frame.row;
        figures.frames = frame.index + 1;
        // Music seconds are counted from frames at the frame rate, since the run always starts at
        // order 0.
        figures.musicSeconds = static_cast<double>(frame.index + 1) / settings.fps;
        // The run stops at the last pick, so that is its expected length rather than the song's
        // end.
        figures.expectedSeconds = ranges.back().pickSeconds;
        figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        progress.update(figures);
    }
    progress.endLine();
    // A cut-short run writes nothing, so an earlier sheet stays as it was.
    if (endSignal() != 0) {
        std::fprintf(stderr, "3ds-player: contact sheet cut short by %s; nothing written\n",
                     signalName(endSignal()));
        return 128 + endSignal();
    }
    // Not a failure: the sheet is still written, with this range's cell and any later ones empty.
    if (next < ranges.size())
        std::fprintf(stderr, "3ds-player: the show ended before the range %s; its cell stays empty\n",
                     ranges[next].label.c_str());

    const std::filesystem::path written = sheetTemporary(output);
    std::error_code code;
    // A sheet cut off by a write error is removed by the writer.
    if (const std::string error = writePngFile(written, sheet.data(), sheetWidth, sheetHeight, PngInput::Rgb);
        !error.empty()) {
        std::fprintf(stderr, "3ds-player: cannot write the contact sheet: %s\n", error.c_str());
        return ExitCode::Failure;
    }
    // The rename replaces the output in one step; when the output is written directly, no rename
    // happens and code stays clear.
    if (written != output) std::filesystem::rename(written, output, code);
    if (code) {
        std::fprintf(stderr, "3ds-player: cannot write the contact sheet %s: %s\n", output.c_str(),
                     code.message().c_str());
        // After a failed rename the part file is removed so nothing is left beside the output.
        std::filesystem::remove(written, code);
        return ExitCode::Failure;
    }
    std::fprintf(stderr, "3ds-player: contact sheet written to %s (%dx%d)\n", output.string().c_str(), sheetWidth,
                 sheetHeight);
    return ExitCode::Ok;
}

}  // namespace player
