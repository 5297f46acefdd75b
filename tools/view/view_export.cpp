// Exports without a display: a still picture of one key frame, or a capture of a range of key
// frames into PNG frames or a video, drawn in an offscreen OpenGL context. The same arguments
// give the same files.
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include "capture/capture_loop.h"
#include "capture/frame_writer.h"
#include "image/pixel_formats.h"
#include "platform/codecs/png_writer.h"
#include "platform/desktop/offscreen_context.h"
#include "platform/process/ffmpeg_pipe.h"
#include "platform/process/signals.h"
#include "view/scene_view.h"
#include "view/view_run.h"

namespace player {

namespace {

// A turntable of a still scene lasts at least this long.
constexpr int kTurntableSeconds = 4;

void printNotes(const SceneView& view) {
    for (const std::string& note : view.notes())
        std::fprintf(stderr, "3ds-view: note: %s\n", note.c_str());
}

// Opens the context and prepares the loaded view for it, with the options' settings and first
// camera; an exit code on failure.
std::optional<int> openOffscreen(OffscreenContext& context, SceneView& view, const ViewOptions& options) {
    if (!context.open(options.width, options.height)) {
        std::fprintf(stderr, "3ds-view: cannot open an offscreen OpenGL context: %s\n", context.error().c_str());
        return 1;
    }
    view.setSettings(options.settings);
    view.prepare(static_cast<float>(options.width) / static_cast<float>(options.height));
    printNotes(view);
    return chooseStartCamera(view, options);
}

// The drawn frame as RGB8, top row first.
void readRgbOf(const OffscreenContext& context, std::vector<uint8_t>& rgba, std::vector<uint8_t>& rgb) {
    glFinish();
    context.readPixels(rgba);
    rgbFromRgba(rgba, rgb);
}

}  // namespace

std::optional<int> loadView(SceneView& view, const ViewOptions& options) {
    if (view.load(options.file(), options.partialFiles) == 0) {
        for (const std::string& warning : view.warnings())
            std::fprintf(stderr, "3ds-view: warning: %s: %s\n", options.file().string().c_str(), warning.c_str());
        return std::nullopt;
    }
    std::fprintf(stderr, "3ds-view: %s: %s\n", options.file().string().c_str(), view.loadMessage().c_str());
    return 2;
}

std::optional<int> chooseStartCamera(SceneView& view, const ViewOptions& options) {
    if (auto failed = chooseCamera(view, options.camera)) return failed;
    if (options.anglesGiven) view.selectCamera(view.orbitCameraIndex());
    return std::nullopt;
}

void drawStill(SceneView& view, const OffscreenContext& context, std::vector<uint8_t>& rgba) {
    const int width = context.width(), height = context.height();
    const Background background = view.settings().background;
    if (!background.transparent) {
        view.draw(width, height);
        glFinish();
        context.readPixels(rgba);
        return;
    }
    // The surface has no alpha channel: the frame drawn over black and over white tells each
    // pixel's coverage (how much of the white shows through) and its colour.
    std::vector<uint8_t> overWhite;
    Background plain = background;
    plain.transparent = false;
    plain.red = plain.green = plain.blue = 1.0f;
    view.setBackground(plain);
    view.draw(width, height);
    glFinish();
    context.readPixels(overWhite);
    plain.red = plain.green = plain.blue = 0.0f;
    view.setBackground(plain);
    view.draw(width, height);
    glFinish();
    context.readPixels(rgba);
    view.setBackground(background);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        int shows = 0;  // how much of the background shows through, 0..255
        for (int c = 0; c < 3; ++c) shows = std::max(shows, overWhite[i + c] - rgba[i + c]);
        const int alpha = 255 - shows;
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = alpha > 0 ? static_cast<uint8_t>(std::min(255, (rgba[i + c] * 255 + alpha / 2) / alpha)) : 0;
        rgba[i + 3] = static_cast<uint8_t>(alpha);
    }
}

std::optional<int> chooseCamera(SceneView& view, const std::string& name) {
    if (name.empty()) return std::nullopt;
    int index = view.findCamera(name);
    if (index < 0 && name == "orbit") index = view.orbitCameraIndex();
    if (index >= 0) {
        view.selectCamera(index);
        return std::nullopt;
    }
    std::string names;
    for (int i = 0; i < view.cameraCount(); ++i) names += (i ? ", \"" : "\"") + view.cameraName(i) + "\"";
    std::fprintf(stderr, "3ds-view: --camera: %s has no camera \"%s\"; its cameras: %s\n",
                 view.file().filename().string().c_str(), name.c_str(), names.c_str());
    return 2;
}

int runStill(const ViewOptions& options) {
    SceneView view;
    if (auto failed = loadView(view, options)) return *failed;
    OffscreenContext context;
    if (auto failed = openOffscreen(context, view, options)) return *failed;

    view.setFrame(options.frame.value_or(static_cast<float>(view.firstFrame())));
    std::vector<uint8_t> rgba;
    drawStill(view, context, rgba);
    const PngInput kept = options.settings.background.transparent ? PngInput::RgbaWithAlpha : PngInput::Rgba;
    if (const std::string error = writePngFile(options.output, rgba.data(), options.width, options.height, kept);
        !error.empty()) {
        std::fprintf(stderr, "3ds-view: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

namespace {

// The viewer's side of the capture loop: key frames `first` to `last` played at the options'
// frame rate, looping over a turntable's longer run, and the table of the key frame and camera
// of every picture in a PNG directory.
class ViewCapture final : public CaptureSource {
public:
    ViewCapture(SceneView& view, const OffscreenContext& context, const ViewOptions& options, int32_t first,
                int32_t last, int64_t count, bool table)
        : view_(view), context_(context), options_(options), timing_{.fps = options.fps}, first_(first),
          range_(static_cast<int64_t>(last) - first + 1), count_(count), start_(view.framingPose()),
          tablePath_(table ? options.output / kFrameTableFile : std::filesystem::path()) {}

    bool drawNextFrame() override {
        const int64_t k = next_;
        if (k >= count_) return false;
        if (options_.turntable) {
            OrbitPose pose = start_;
            pose.yaw = start_.yaw + 360.0f * static_cast<float>(k) / static_cast<float>(count_);
            view_.setOrbitPose(pose);
        }
        keyFrame_ = static_cast<int32_t>(first_ + k % range_);
        view_.setFrame(static_cast<float>(keyFrame_));
        view_.draw(options_.width, options_.height);
        frame_ = CaptureFrame{};
        frame_.index = k;
        frame_.ms = timing_.frameMs(k);
        std::snprintf(position_, sizeof position_, "key frame %d", keyFrame_);
        ++next_;
        return true;
    }
    const CaptureFrame& frame() const override { return frame_; }
    const std::vector<uint8_t>& readRgb() override {
        readRgbOf(context_, rgba_, rgb_);
        return rgb_;
    }

    double capturedSeconds(int64_t frames) const override { return static_cast<double>(frames) / options_.fps; }
    double expectedSeconds() const override { return static_cast<double>(count_) / options_.fps; }
    const char* position() const override { return position_; }

    bool outputOpened(std::string& error) override {
        if (tablePath_.empty()) return true;
        table_.reset(std::fopen(tablePath_.c_str(), "we"));
        if (table_ && std::fprintf(table_.get(), "frame\tms\tkey_frame\tcamera\n") >= 0) return true;
        error = "cannot write " + tablePath_.string();
        return false;
    }
    bool frameWritten(std::string& error) override {
        if (!table_ || std::fprintf(table_.get(), "%lld\t%u\t%d\t%s\n", static_cast<long long>(frame_.index),
                                    frame_.ms, keyFrame_, view_.cameraName(view_.cameraIndex()).c_str()) >= 0)
            return true;
        error = "cannot write " + tablePath_.string();
        return false;
    }
    bool complete(std::string& error) override {
        if (!table_ || std::fclose(table_.release()) == 0) return true;
        error = "cannot write " + tablePath_.string();
        return false;
    }

    bool reachedEnd() const override { return next_ >= count_; }
    std::string endReason() const override {
        return options_.turntable ? "the turntable went round" : "the last key frame is drawn";
    }
    std::string contentSummary(int64_t frames) const override {
        char text[96];
        std::snprintf(text, sizeof text, "%.1f s of key frames at %d per second, last key frame %d",
                      capturedSeconds(frames), options_.fps, keyFrame_);
        return text;
    }

private:
    SceneView& view_;
    const OffscreenContext& context_;
    const ViewOptions& options_;
    const FrameTiming timing_;
    const int32_t first_;
    const int64_t range_, count_;
    const OrbitPose start_;
    const std::filesystem::path tablePath_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> table_{nullptr, std::fclose};
    int64_t next_ = 0;
    int32_t keyFrame_ = 0;
    CaptureFrame frame_;
    char position_[48] = {};
    std::vector<uint8_t> rgba_, rgb_;
};

}  // namespace

int runViewCapture(const ViewOptions& options, const std::string& searchPath,
                   std::chrono::steady_clock::time_point launched) {
    catchEndSignals({SIGINT, SIGTERM, SIGHUP});
    ignoreBrokenPipes();
    std::string error;
    const std::optional<CaptureKind> kind = captureKindOf(options.output.string(), error);
    if (!kind) {
        std::fprintf(stderr, "3ds-view: --capture: %s\n", error.c_str());
        return 2;
    }
    std::filesystem::path ffmpeg;
    if (*kind != CaptureKind::PngDirectory) {
        ffmpeg = findProgram("ffmpeg", searchPath);
        if (ffmpeg.empty()) {
            std::fprintf(stderr,
                         "3ds-view: cannot capture to %s: the ffmpeg program is not on the PATH (install ffmpeg, or "
                         "capture PNG frames to a directory: --capture DIR/)\n",
                         options.output.string().c_str());
            return 1;
        }
    }

    SceneView view;
    if (auto failed = loadView(view, options)) return *failed;
    OffscreenContext context;
    if (auto failed = openOffscreen(context, view, options)) return *failed;

    const int32_t first = options.from.value_or(view.firstFrame());
    const int32_t last = options.to.value_or(std::max(first, view.lastFrame()));
    int64_t count = static_cast<int64_t>(last) - first + 1;
    if (options.turntable) count = std::max<int64_t>(count, int64_t{kTurntableSeconds} * options.fps);

    CaptureOutput output;
    output.program = "3ds-view";
    output.path = options.output;
    output.kind = *kind;
    output.ffmpeg = ffmpeg;
    output.width = options.width;
    output.height = options.height;
    output.fps = options.fps;
    output.writer.music = false;
    output.launched = launched;
    char announcement[256];
    std::snprintf(announcement, sizeof announcement,
                  "capturing %s: key frames %d to %d%s, %lld frames at %dx%d, %d per second, to ",
                  options.file().filename().string().c_str(), first, last, options.turntable ? " (turntable)" : "",
                  static_cast<long long>(count), options.width, options.height, options.fps);
    output.announcement = announcement + options.output.string();
    ViewCapture capture(view, context, options, first, last, count, *kind == CaptureKind::PngDirectory);
    return runCaptureLoop(output, capture);
}

}  // namespace player
