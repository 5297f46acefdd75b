// The capture loop: the output, writer, progress, failure, summary.
#include "capture/capture_loop.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <system_error>

#include "capture/capture_progress.h"
#include "platform/process/ffmpeg_pipe.h"
#include "platform/process/signals.h"

namespace player {

namespace {

// Measured on the steady clock, so a change to the system time while capturing does not bend the
// reported durations.
double secondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Peak resident memory of this process, in megabytes.
double peakMegabytes() {
    // Zero-initialised, so a call that fills nothing leaves the peak at 0 MB.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux counts kilobytes
}

}  // namespace

// The stop signals are caught before the path is even looked at, so a signal that arrives while
// the caller loads is already recorded and runCaptureLoop refuses to start. Size, rate, writer
// options and ffmpeg keep their defaults here for the caller to set.
std::optional<CaptureOutput> beginCapture(const char* program, const std::filesystem::path& path) {
    catchEndSignals({SIGINT, SIGTERM, SIGHUP});
    ignoreBrokenPipes();
    std::string error;
    // The text is passed as typed, since a trailing '/' is what asks for a PNG directory that does
    // not exist yet.
    const std::optional<CaptureKind> kind = captureKindOf(path.string(), error);
    if (!kind) {
        std::fprintf(stderr, "%s: --capture: %s\n", program, error.c_str());
        return std::nullopt;
    }
    CaptureOutput output;
    output.program = program;
    output.path = path;
    output.kind = *kind;
    return output;
}

// Nothing means "go on" and a value is the exit code. A PNG directory needs no encoder and
// searches nothing; "show.mp4" with no ffmpeg on `searchPath` prints the message and gives 1.
std::optional<int> findCaptureEncoder(CaptureOutput& output, const std::string& searchPath) {
    if (output.kind == CaptureKind::PngDirectory) return std::nullopt;
    output.ffmpeg = findProgram("ffmpeg", searchPath);
    if (!output.ffmpeg.empty()) return std::nullopt;
    std::fprintf(stderr,
                 "%s: cannot capture to %s: the ffmpeg program is not on the PATH (install ffmpeg, or capture PNG "
                 "frames to a directory: --capture DIR/)\n",
                 output.program, output.path.c_str());
    return 1;
}

int runCaptureLoop(const CaptureOutput& output, CaptureSource& source) {
    const char* program = output.program;
    const char* path = output.path.c_str();
    // A signal during loading ends the run before the writer opens, so no output is created:
    // SIGINT (2) gives 130.
    if (endSignal() != 0) {
        std::fprintf(stderr, "%s: stopped by %s before the first frame\n", program, signalName(endSignal()));
        return 128 + endSignal();
    }
    std::error_code ignored;
    // Only the first frame file, 000000.png, is checked as the sign of an earlier capture.
    if (output.kind == CaptureKind::PngDirectory && std::filesystem::exists(output.path / frameFileName(0), ignored))
        std::fprintf(stderr,
                     "%s: note: %s already holds frames; they are overwritten, and any past this capture's last frame "
                     "stay as they are%s\n",
                     program, path, output.writer.columns().empty() ? "" : " (frames.tsv lists this capture's)");

    std::string error;
    std::unique_ptr<FrameWriter> writer =
        output.kind == CaptureKind::PngDirectory
            ? openPngDirectoryWriter(output.path, output.width, output.height, error, output.writer)
            : openVideoWriter(output.path, output.kind, output.ffmpeg, output.width, output.height, output.fps, error,
                              output.writer);
    if (!writer) {
        std::fprintf(stderr, "%s: cannot capture to %s: %s\n", program, path, error.c_str());
        return 1;
    }
    if (!output.announcement.empty()) std::fprintf(stderr, "%s: %s\n", program, output.announcement.c_str());

    CaptureProgress progress(stderr, isatty(STDERR_FILENO) != 0);
    // The speed and wall time are measured from here, after the writer is open; the start-up time
    // is measured from the program's launch instead and stays -1 when no frame is written.
    const auto firstFrameStart = std::chrono::steady_clock::now();
    double startUpSeconds = -1.0;
    int64_t written = 0;
    bool writeFailed = false;
    // The signal is checked before each draw, so a stop lets the frame already drawn be written
    // and the loop ends between frames.
    while (endSignal() == 0 && source.drawNextFrame()) {
        const CaptureFrame& frame = source.frame();
        if (!writer->writeFrame(frame, source.readRgb().data(), source.audio(), source.tableRow())) {
            // With a stop, writeFailed stays false and the run goes on to finish(), keeping the
            // frames written as for a signal.
            writeFailed = !writer->stopped();  // a stop completes the frames before this one
            break;
        }
        // Start-up covers loading and the first draw and write, up to the first frame written.
        if (written == 0) startUpSeconds = secondsSince(output.launched);
        ++written;
        ProgressFigures figures;
        figures.order = frame.order;
        figures.row = frame.row;
        figures.position = source.position();
        figures.frames = written;
        // Uses the count after the increment, so the figures include the frame just written.
        figures.musicSeconds = source.capturedSeconds(written);
        figures.expectedSeconds = source.expectedSeconds();
        figures.wallSeconds = secondsSince(firstFrameStart);
        progress.update(figures);
    }
    // Closes the terminal's rewritten line first, so the summary does not overwrite it.
    progress.endLine();
    const double wallSeconds = secondsSince(firstFrameStart);
    // The speed is this over the wall time: 30 s captured in 12.5 s gives 2.40x.
    const double capturedSeconds = source.capturedSeconds(written);

    if (writeFailed) {
        std::fprintf(stderr, "%s: capture failed at frame %lld: %s\n", program, static_cast<long long>(written),
                     writer->error().c_str());
        // The partial output is dropped rather than completed.
        writer->discard();
        std::fprintf(stderr, "%s: the capture to %s is incomplete\n", program, path);
        return 1;
    }
    // Completing a video takes a moment (the audio is muxed in); the frames are all there.
    if (output.kind != CaptureKind::PngDirectory && output.writer.music)
        std::fprintf(stderr, "%s: muxing the audio into %s\n", program, path);
    // All frames are written by now, yet a failing finish still leaves the capture incomplete and
    // exits 1.
    if (!writer->finish()) {
        std::fprintf(stderr, "%s: cannot complete %s: %s\n", program, path, writer->error().c_str());
        std::fprintf(stderr, "%s: the capture to %s is incomplete\n", program, path);
        return 1;
    }

    const int signal = endSignal();
    // Whether the capture was cut short is the source's judgment, and the summary then names the
    // recorded signal.
    const bool cutShort = !source.reachedEnd();
    const std::string why = cutShort ? std::string("cut short by ") + signalName(signal) : source.endReason();
    std::fprintf(stderr,
                 "%s: %s: %lld frames (%s) in %.1f s, %.2fx real time; start-up %.2f s, peak memory %.0f MB\n",
                 program, why.c_str(), static_cast<long long>(written), source.contentSummary(written).c_str(),
                 wallSeconds, wallSeconds > 0.0 ? capturedSeconds / wallSeconds : 0.0, startUpSeconds,
                 peakMegabytes());
    if (cutShort) {
        std::fprintf(stderr, "%s: %s holds the %lld frames captured before %s\n", program, path,
                     static_cast<long long>(written), signalName(signal));
        // The output is complete up to the stop, yet the exit code still reports the signal:
        // SIGTERM (15) gives 143.
        return 128 + signal;
    }
    std::fprintf(stderr, "%s: capture written to %s\n", program, path);
    return 0;
}

}  // namespace player
