// The show's capture: the show on the virtual clock (run/virtual_clock.h), the frames handed to
// the capture loop.
#include "capture/capture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "capture/frame_readback.h"
#include "platform/offscreen_context.h"
#include "platform/music/module_timing.h"
#include "platform/music/music_engine.h"
#include "platform/music/music_timeline.h"
#include "run/running_show.h"
#include "run/show_startup.h"
#include "run/virtual_clock.h"
#include "show/show_files.h"
#include "show/show_state.h"
#include "show/timeline.h"

namespace player {

namespace {

std::string minutesAndSeconds(double seconds) {
    // Rounds to tenths first so the fields agree: 83.46 s is 835 tenths, printed as 1:23.5 (835 /
    // 600 = 1 minute, 83 % 60 = 23 seconds, 5 tenths).
    const long tenths = std::lround(seconds * 10.0);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return text;
}

}  // namespace

double captureEndSeconds(const ModuleTiming& timing, int toOrder) {
    // Starts from the whole module's length and keeps the minimum with each earlier stop; a
    // position the song never plays gives no seconds and is ignored.
    double end = timing.durationSeconds();
    // The show quits at the first frame of the row after kLastRow of kLastOrder.
    if (auto showEnd = timing.secondsAt(kLastOrder, kLastRow + 1)) end = std::min(end, *showEnd);
    // -1 means no --to-order, so only the show's end and the module's end count.
    if (toOrder >= 0) {
        if (auto stop = timing.secondsAt(toOrder, 0)) end = std::min(end, *stop);
    }
    return end;
}

// The context is declared before readback because readback is built from it during member
// initialisation.
struct ShowCapture::Impl {
    std::unique_ptr<MusicEngine> music;
    MusicTimeline musicMarks;
    OffscreenContext context;
    FrameReadback readback{context};
    std::unique_ptr<RunningShow> show;
    std::unique_ptr<VirtualClock> clock;
};

ShowCapture::ShowCapture() : impl_(std::make_unique<Impl>()) {}

ShowCapture::~ShowCapture() {
    // The show's textures belong to the context: release them while it is still current.
    impl_->show.reset();
    impl_->context.close();
}

std::optional<int> ShowCapture::open(const CaptureSettings& settings, const std::function<std::optional<int>()>& checks) {
    settings_ = settings;
    timing_ = FrameTiming{settings.fps, kCaptureSampleRate};

    ShowStartup startup;
    startup.dataDir = settings.dataDir;
    startup.startOrder = settings.startOrder;
    startup.openModule = [this](const std::filesystem::path& path, int startOrder) {
        // Read once: the engine renders the music, the timing answers when orders play without
        // moving the engine.
        ModuleOpening opening;
        const std::optional<FileBytes> bytes = readModuleFile(path.string(), &opening.error);
        // Each early return leaves the opening before loaded is set, with the reason in error, for
        // the start-up to report.
        if (!bytes) return opening;
        moduleTiming_ = ModuleTiming::load(bytes->bytes(), path.string(), &opening.error);
        if (!moduleTiming_) return opening;
        impl_->music = MusicEngine::load(bytes->bytes(), path.string(), kCaptureSampleRate, &opening.error);
        if (!impl_->music) return opening;
        opening.orderCount = impl_->music->orderCount();
        opening.loaded = true;
        // ready is false when the start order is beyond the module; orderCount is filled first so
        // the refusal can name the range, and the timeline is attached only to a ready engine.
        opening.ready = impl_->music->seekOrder(startOrder);
        if (opening.ready) impl_->music->setTimeline(&impl_->musicMarks);
        return opening;
    };
    startup.checkModule = [&settings, &checks](const ModuleOpening& module) -> std::optional<int> {
        // --to-order equal to the order count is allowed and means to the end: a 40-order module
        // accepts 40 but refuses 41. The -1 default never exceeds it.
        if (settings.toOrder > module.orderCount) {
            std::fprintf(stderr, "3ds-player: --to-order %d: %s has orders 0 to %d (--to-order %d captures to its end)\n",
                         settings.toOrder, kMusicFile, module.orderCount - 1, module.orderCount);
            return ExitCode::BadInput;
        }
        // The caller's checks run only after the module has passed, before the scenes and assets
        // are loaded.
        if (checks) return checks();
        return std::nullopt;
    };
    startup.openDisplay = [this, &settings](ShowState&) -> std::optional<int> {
        OffscreenContext& context = impl_->context;
        if (!context.open(settings.width, settings.height)) {
            std::fprintf(stderr, "3ds-player: cannot render without a display: %s\n", context.error().c_str());
            return ExitCode::Failure;
        }
        return std::nullopt;
    };
    startup.present = [this] { impl_->context.swapBuffers(); };
    StartedShow started = startShow(startup);
    // The start-up has already reported the failure on stderr; its exit code is passed on.
    if (!started.show) return started.exitCode;
    impl_->show = std::make_unique<RunningShow>(std::move(started.show));
    // The virtual clock drives the engine loaded by openModule and reads the marks it writes into
    // musicMarks.
    impl_->clock = std::make_unique<VirtualClock>(*impl_->music, impl_->musicMarks, timing_);

    // A start order the timing cannot place counts as 0 s; the expected length is clamped at 0
    // when the end lies before the start.
    const double startSeconds = moduleTiming_->secondsAt(settings.startOrder, 0).value_or(0.0);
    expectedSeconds_ = std::max(0.0, captureEndSeconds(*moduleTiming_, settings.toOrder) - startSeconds);

    // Room for the largest frame's audio, two int16 values (left, right) per sample frame.
    audio_.assign(2 * static_cast<size_t>(timing_.maxSamplesPerFrame()), 0);
    return std::nullopt;
}

bool ShowCapture::drawNextFrame() {
    // Once an end is recorded, every later call returns false without moving the clock.
    if (end_ != CaptureEnd::Running) return false;
    const VirtualFrame next = impl_->clock->nextMusic(audio_.data());
    audioFrames_ = next.samples;
    // audioFrames_ is already set to what this call rendered, although no frame is drawn.
    if (next.musicEnded) {
        end_ = CaptureEnd::MusicEnded;
        return false;
    }
    const uint32_t position = next.position;
    // A frame without a music position has no order to compare. Stopping happens before drawing,
    // so no frame at toOrder or later is ever captured.
    if (settings_.toOrder >= 0 && position != kNoMusicPosition && musicOrderOf(position) >= settings_.toOrder) {
        end_ = CaptureEnd::ToOrder;
        return false;
    }

    frame_.index = next.index;
    frame_.ms = next.ms;
    frame_.order = musicOrderOf(position);
    frame_.row = musicRowOf(position);
    frame_.syncCount = next.syncCount;

    const ShowFrame drawn = impl_->clock->draw(*impl_->show, next);
    // Only a frame the show presented is swapped.
    if (drawn.present) impl_->context.swapBuffers();
    // ShowEnded is recorded after this frame is drawn and true is returned, so the show's last
    // frame is still captured; the next call returns false.
    if (drawn.ended) end_ = CaptureEnd::ShowEnded;
    return true;
}

const std::vector<uint8_t>& ShowCapture::readRgb() { return impl_->readback.readRgb(); }

double ShowCapture::capturedSeconds(int64_t frames) const {
    // The sample offset where frame `frames` starts, divided by the capture's sample rate.
    return static_cast<double>(timing_.frameSample(frames)) / kCaptureSampleRate;
}

std::string ShowCapture::endReason() const {
    switch (end_) {
        case CaptureEnd::ShowEnded: return "the show ended";
        case CaptureEnd::ToOrder: return "the music reached --to-order " + std::to_string(settings_.toOrder);
        case CaptureEnd::MusicEnded: return "the music ended before the show did";
        case CaptureEnd::Running: break;
    }
    return "";
}

std::string ShowCapture::contentSummary(int64_t frames) const {
    char text[96];
    // Order and row are those of the last frame drawn.
    std::snprintf(text, sizeof text, "%s of music, last order %d row %d", minutesAndSeconds(capturedSeconds(frames)).c_str(),
                  frame_.order, frame_.row);
    return text;
}

int runCapture(const CaptureSettings& settings, const std::filesystem::path& output, const std::string& searchPath,
               std::chrono::steady_clock::time_point launched) {
    std::optional<CaptureOutput> out = beginCapture("3ds-player", output);
    // The output is checked before anything is opened; a refused output is bad input.
    if (!out) return ExitCode::BadInput;
    // Looked for once the module is known to be good and before anything else is loaded.
    auto findEncoder = [&]() { return findCaptureEncoder(*out, searchPath); };
    ShowCapture capture;
    if (auto failed = capture.open(settings, findEncoder)) return *failed;

    out->width = settings.width;
    out->height = settings.height;
    out->fps = settings.fps;
    out->launched = launched;
    char announcement[160];
    std::snprintf(announcement, sizeof announcement, "capturing %dx%d at %d frames per second from order %d to ",
                  settings.width, settings.height, settings.fps, settings.startOrder);
    // The path is appended as a std::string, so a long output path is not cut by the 160-byte
    // buffer.
    out->announcement = announcement + output.string();
    return runCaptureLoop(*out, capture);
}

}  // namespace player
