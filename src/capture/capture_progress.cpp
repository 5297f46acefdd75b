// Capture progress: formatting and when to print.
#include "capture/capture_progress.h"

#include <cmath>

namespace player {

namespace {
constexpr double kTerminalInterval = 0.25;  // seconds between rewrites of the terminal line
}

// The line is built piece by piece, each snprintf appending at out + used. Speed is music over
// wall time: 30 s of music in 12 s gives 2.50x.
const char* formatProgress(const ProgressFigures& f, char* out, size_t size) {
    const double speed = f.wallSeconds > 0.0 ? f.musicSeconds / f.wallSeconds : 0.0;
    int used = f.position != nullptr
                   ? std::snprintf(out, size, "%s | %lld frames", f.position, static_cast<long long>(f.frames))
                   : std::snprintf(out, size, "order %d row %d | %lld frames", f.order, f.row,
                                   static_cast<long long>(f.frames));
    // Checked after every piece: once the text fills the buffer, size - used would wrap around, so
    // what fits is returned.
    if (used < 0 || static_cast<size_t>(used) >= size) return out;
    if (f.expectedSeconds > 0.0) {
        double share = 100.0 * f.musicSeconds / f.expectedSeconds;
        // Clamped to 0..100 because the captured music can run past the expected length.
        share = std::fmin(100.0, std::fmax(0.0, share));
        used += std::snprintf(out + used, size - used, " | %.1f %%", share);
        if (used < 0 || static_cast<size_t>(used) >= size) return out;
    }
    used += std::snprintf(out + used, size - used, " | %.2fx real time", speed);
    if (used < 0 || static_cast<size_t>(used) >= size) return out;
    if (f.expectedSeconds > 0.0 && speed > 0.0) {
        // The music left divided by the speed: 60 s left at 2.00x gives "0:30 left".
        const double left = std::fmax(0.0, (f.expectedSeconds - f.musicSeconds) / speed);
        const long seconds = std::lround(left);
        std::snprintf(out + used, size - used, " | %ld:%02ld left", seconds / 60, seconds % 60);
    }
    return out;
}

void CaptureProgress::update(const ProgressFigures& figures) {
    char line[160];
    if (terminal_) {
        // The first update always prints, because lastPrint_ starts at -1; after that it prints at
        // most every quarter second of wall time.
        if (lastPrint_ >= 0.0 && figures.wallSeconds - lastPrint_ < kTerminalInterval) return;
        lastPrint_ = figures.wallSeconds;
        // \r back to the start, then erase what the last line left beyond this one.
        std::fprintf(out_, "\r%s\033[K", formatProgress(figures, line, sizeof line));
        std::fflush(out_);
        lineOpen_ = true;
        return;
    }
    if (figures.expectedSeconds > 0.0) {
        // Truncated to whole tenths, and each new tenth is printed once: at 27.5 % tenth 2 prints.
        // Tenths 0 and 10 are never printed.
        const int tenths = static_cast<int>(10.0 * figures.musicSeconds / figures.expectedSeconds);
        if (tenths <= tenthsPrinted_ || tenths >= 10) return;
        tenthsPrinted_ = tenths;
    } else {
        // The threshold rises by 10 s after each report.
        if (figures.musicSeconds < nextUnknownReport_) return;
        nextUnknownReport_ += 10.0;
    }
    std::fprintf(out_, "%s\n", formatProgress(figures, line, sizeof line));
    std::fflush(out_);
}

void CaptureProgress::endLine() {
    // Only the terminal mode leaves a line without its newline.
    if (!lineOpen_) return;
    std::fputc('\n', out_);
    lineOpen_ = false;
}

}  // namespace player
