// The capture driver: the show's frame step on a virtual clock, the music rendered offline in
// step, frames handed to a frame writer.
#include "capture/capture.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <system_error>

#include "capture/capture_progress.h"
#include "capture/frame_writer.h"
#include "image/pixel_formats.h"
#include "parts/closing_titles.h"
#include "platform/desktop/offscreen_context.h"
#include "platform/music/module_timing.h"
#include "platform/music/music_engine.h"
#include "platform/music/music_timeline.h"
#include "platform/process/ffmpeg_pipe.h"
#include "platform/process/signals.h"
#include "run/frame_step.h"
#include "run/show_startup.h"
#include "show/show_files.h"
#include "show/show_state.h"

namespace player {

namespace {

// ShowState::now of frame 0. The parts only ever subtract ticks, so any start would do; 0 makes
// the tick the capture's own millisecond count.
constexpr uint32_t kClockStart = 0;

double secondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string minutesAndSeconds(double seconds) {
    const long tenths = std::lround(seconds * 10.0);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return text;
}

// Peak resident memory of this process, in megabytes.
double peakMegabytes() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux counts kilobytes
}

}  // namespace

double captureEndSeconds(const ModuleTiming& timing, int toOrder) {
    double end = timing.durationSeconds();
    // The show quits at the first frame of the row after kLastRow of kLastOrder.
    if (auto showEnd = timing.secondsAt(kLastOrder, kLastRow + 1)) end = std::min(end, *showEnd);
    if (toOrder >= 0) {
        if (auto stop = timing.secondsAt(toOrder, 0)) end = std::min(end, *stop);
    }
    return end;
}

struct ShowCapture::Impl {
    std::unique_ptr<MusicEngine> music;
    MusicTimeline musicMarks;
    OffscreenContext context;
    std::unique_ptr<ShowState> show;
};

ShowCapture::ShowCapture() : impl_(std::make_unique<Impl>()) {}

ShowCapture::~ShowCapture() {
    // The show's textures belong to the context: release them while it is still current.
    impl_->show.reset();
    impl_->context.close();
}

std::optional<int> ShowCapture::open(const CaptureSettings& settings) {
    settings_ = settings;
    timing_ = FrameTiming{settings.fps, kCaptureSampleRate};

    ShowStartup startup;
    startup.dataDir = settings.dataDir;
    startup.startOrder = settings.startOrder;
    startup.openModule = [this](const std::filesystem::path& path, int startOrder) {
        ModuleOpening opening;
        moduleTiming_ = ModuleTiming::open(path.string(), &opening.error);
        impl_->music = moduleTiming_ ? MusicEngine::open(path.string(), kCaptureSampleRate, &opening.error) : nullptr;
        if (!impl_->music) return opening;
        opening.orderCount = impl_->music->orderCount();
        opening.ready = impl_->music->seekOrder(startOrder);
        if (opening.ready) impl_->music->setTimeline(&impl_->musicMarks);
        return opening;
    };
    startup.openDisplay = [this, &settings](ShowState& show) -> std::optional<int> {
        OffscreenContext& context = impl_->context;
        if (!context.open(settings.width, settings.height)) {
            std::fprintf(stderr, "3ds-player: cannot render without a display: %s\n", context.error().c_str());
            return ExitCode::Failure;
        }
        show.present = [&context] { context.swapBuffers(); };
        return std::nullopt;
    };
    StartedShow started = startShow(startup);
    if (!started.show) return started.exitCode;
    impl_->show = std::move(started.show);

    const double startSeconds = moduleTiming_->secondsAt(settings.startOrder, 0).value_or(0.0);
    expectedSeconds_ = std::max(0.0, captureEndSeconds(*moduleTiming_, settings.toOrder) - startSeconds);

    audio_.assign(2 * static_cast<size_t>(timing_.maxSamplesPerFrame()), 0);
    rgba_.reserve(static_cast<size_t>(settings.width) * settings.height * 4);
    rgb_.assign(static_cast<size_t>(settings.width) * settings.height * 3, 0);
    return std::nullopt;
}

bool ShowCapture::drawNextFrame() {
    if (end_ != CaptureEnd::Running) return false;
    MusicEngine& music = *impl_->music;
    const int64_t k = nextFrame_;
    const int64_t first = timing_.frameSample(k);
    audioFrames_ = timing_.samplesOfFrame(k);
    // The frame's whole interval is rendered before it is drawn, but the state drawn is looked
    // up at its first sample: notes later in the interval belong to the next frames.
    const int played = music.render(audio_.data(), audioFrames_);
    if (played < audioFrames_ && musicEndSample_ < 0) musicEndSample_ = first + played;
    if (musicEndSample_ >= 0 && first >= musicEndSample_) {
        end_ = CaptureEnd::MusicEnded;
        return false;
    }
    MusicMark mark;
    uint32_t position = kNoMusicPosition;
    int syncCount = 0;
    if (impl_->musicMarks.at(first, &mark)) {
        position = mark.position;
        syncCount = mark.syncCount;
    }
    if (settings_.toOrder >= 0 && position != kNoMusicPosition && musicOrderOf(position) >= settings_.toOrder) {
        end_ = CaptureEnd::ToOrder;
        return false;
    }

    frame_.index = k;
    frame_.ms = timing_.frameMs(k);
    frame_.order = musicOrderOf(position);
    frame_.row = musicRowOf(position);
    frame_.syncCount = syncCount;
    ++nextFrame_;

    ShowState& show = *impl_->show;
    beginFrame(show, kClockStart + frame_.ms, position, syncCount);
    runFrame(show);
    if (show.quitRequested) end_ = CaptureEnd::ShowEnded;
    return true;
}

const std::vector<uint8_t>& ShowCapture::readRgb() {
    impl_->context.readPixels(rgba_);
    rgbFromRgba(rgba_, rgb_);
    return rgb_;
}

int runCapture(const CaptureSettings& settings, const std::filesystem::path& output, const std::string& searchPath,
               std::chrono::steady_clock::time_point launched) {
    catchEndSignals({SIGINT, SIGTERM, SIGHUP});
    ignoreBrokenPipes();
    std::string error;
    const std::optional<CaptureKind> kind = captureKindOf(output.string(), error);
    if (!kind) {
        std::fprintf(stderr, "3ds-player: --capture: %s\n", error.c_str());
        return ExitCode::BadInput;
    }
    std::filesystem::path ffmpeg;
    if (*kind != CaptureKind::PngDirectory) {
        ffmpeg = findProgram("ffmpeg", searchPath);
        if (ffmpeg.empty()) {
            std::fprintf(stderr,
                         "3ds-player: cannot capture to %s: the ffmpeg program is not on the PATH (install ffmpeg, "
                         "or capture PNG frames to a directory: --capture DIR/)\n",
                         output.string().c_str());
            return ExitCode::Failure;
        }
    }

    ShowCapture capture;
    if (auto failed = capture.open(settings)) return *failed;
    if (endSignal() != 0) {
        std::fprintf(stderr, "3ds-player: stopped by %s before the first frame\n", signalName(endSignal()));
        return 128 + endSignal();
    }

    std::error_code ignored;
    if (*kind == CaptureKind::PngDirectory && std::filesystem::exists(output / frameFileName(0), ignored))
        std::fprintf(stderr,
                     "3ds-player: note: %s already holds frames; they are overwritten, and any past this capture's "
                     "last frame stay as they are (frames.tsv lists this capture's)\n",
                     output.string().c_str());
    std::unique_ptr<FrameWriter> writer =
        *kind == CaptureKind::PngDirectory
            ? openPngDirectoryWriter(output, settings.width, settings.height, error)
            : openVideoWriter(output, *kind, ffmpeg, settings.width, settings.height, settings.fps, error);
    if (!writer) {
        std::fprintf(stderr, "3ds-player: cannot capture to %s: %s\n", output.string().c_str(), error.c_str());
        return ExitCode::Failure;
    }

    std::fprintf(stderr, "3ds-player: capturing %dx%d at %d frames per second from order %d to %s\n", settings.width,
                 settings.height, settings.fps, settings.startOrder, output.string().c_str());
    CaptureProgress progress(stderr, isatty(STDERR_FILENO) != 0);
    const auto firstFrameStart = std::chrono::steady_clock::now();
    double startUpSeconds = -1.0;
    int64_t written = 0;
    bool writeFailed = false;
    while (endSignal() == 0 && capture.drawNextFrame()) {
        const CaptureFrame& frame = capture.frame();
        if (!writer->writeFrame(frame, capture.readRgb().data(), capture.audio())) {
            writeFailed = !writer->stopped();  // a stop completes the frames before this one
            break;
        }
        if (written == 0) startUpSeconds = secondsSince(launched);
        ++written;
        ProgressFigures figures;
        figures.order = frame.order;
        figures.row = frame.row;
        figures.frames = written;
        figures.musicSeconds = static_cast<double>(capture.timing().frameSample(written)) / kCaptureSampleRate;
        figures.expectedSeconds = capture.expectedSeconds();
        figures.wallSeconds = secondsSince(firstFrameStart);
        progress.update(figures);
    }
    progress.endLine();
    const double wallSeconds = secondsSince(firstFrameStart);
    const double musicSeconds = static_cast<double>(capture.timing().frameSample(written)) / kCaptureSampleRate;
    const CaptureFrame& last = capture.frame();

    if (writeFailed) {
        std::fprintf(stderr, "3ds-player: capture failed at frame %lld: %s\n", static_cast<long long>(written),
                     writer->error().c_str());
        writer->discard();
        std::fprintf(stderr, "3ds-player: the capture to %s is incomplete\n", output.string().c_str());
        return ExitCode::Failure;
    }
    // Completing a video takes a moment (the audio is muxed in); the frames are all there.
    if (*kind != CaptureKind::PngDirectory) std::fprintf(stderr, "3ds-player: muxing the audio into %s\n", output.string().c_str());
    if (!writer->finish()) {
        std::fprintf(stderr, "3ds-player: cannot complete %s: %s\n", output.string().c_str(), writer->error().c_str());
        std::fprintf(stderr, "3ds-player: the capture to %s is incomplete\n", output.string().c_str());
        return ExitCode::Failure;
    }

    const int signal = endSignal();
    char why[64];
    switch (capture.end()) {
        case CaptureEnd::ShowEnded: std::snprintf(why, sizeof why, "the show ended"); break;
        case CaptureEnd::ToOrder: std::snprintf(why, sizeof why, "the music reached --to-order %d", settings.toOrder); break;
        case CaptureEnd::MusicEnded: std::snprintf(why, sizeof why, "the music ended before the show did"); break;
        case CaptureEnd::Running: std::snprintf(why, sizeof why, "cut short by %s", signalName(signal)); break;
    }
    std::fprintf(stderr,
                 "3ds-player: %s: %lld frames (%s of music, last order %d row %d) in %.1f s, %.2fx real time; "
                 "start-up %.2f s, peak memory %.0f MB\n",
                 why, static_cast<long long>(written), minutesAndSeconds(musicSeconds).c_str(), last.order, last.row,
                 wallSeconds, wallSeconds > 0.0 ? musicSeconds / wallSeconds : 0.0, startUpSeconds, peakMegabytes());
    if (capture.end() == CaptureEnd::Running) {
        std::fprintf(stderr, "3ds-player: %s holds the %lld frames captured before %s\n", output.string().c_str(),
                     static_cast<long long>(written), signalName(signal));
        return 128 + signal;
    }
    std::fprintf(stderr, "3ds-player: capture written to %s\n", output.string().c_str());
    return ExitCode::Ok;
}

}  // namespace player
