// Exports without a display: a still picture of one key frame, or a capture of a range of key
// frames into PNG frames or a video through the capture loop, drawn in an offscreen OpenGL
// context. The same arguments give the same files.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "capture/capture_loop.h"
#include "capture/frame_readback.h"
#include "platform/codecs/png_writer.h"
#include "platform/offscreen_context.h"
#include "view/scene_view.h"
#include "view/view_run.h"

namespace player {

namespace {

// A turntable of a still scene lasts at least this long.
constexpr int kTurntableSeconds = 4;

void printNotes(const SceneView& view) {
    if ((view.upIsGuessed() && view.upAxis() != UpAxis::Z) || (view.poseIsGuessed() && view.pose() != Pose::Keyframes))
        std::fprintf(stderr, "3ds-view: note: guessed %s\n", view.guessNote().c_str());
    for (const std::string& note : view.notes())
        std::fprintf(stderr, "3ds-view: note: %s\n", note.c_str());
}

// Opens the context and prepares the loaded view for it, with the options' settings and first
// camera; an exit code on failure.
std::optional<int> openOffscreen(OffscreenContext& context, SceneView& view, const ViewOptions& options) {
    // A context that will not open ends the run with exit code 1, before the view is given any
    // settings.
    if (!context.open(options.width, options.height)) {
        std::fprintf(stderr, "3ds-view: cannot open an offscreen OpenGL context: %s\n", context.error().c_str());
        return 1;
    }
    view.setSettings(options.settings);
    // The aspect ratio is width over height, so a 640x480 picture prepares the view at about
    // 1.333.
    view.prepare(static_cast<float>(options.width) / static_cast<float>(options.height));
    printNotes(view);
    // The camera is picked last, after the settings and prepare; a camera name the file lacks
    // gives exit code 2 through chooseCamera.
    return chooseStartCamera(view, options);
}

}  // namespace

// An empty result means the file loaded and the caller goes on, and the load's warnings go to
// stderr, each after the file's path; a failed load prints the view's message and gives exit code
// 2.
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
    // Any of --azimuth, --elevation or --distance switches to the orbit camera even without
    // --camera; the command line refuses them with any other camera name, so this only ever
    // overrides an empty name or "orbit".
    if (options.anglesGiven) view.selectCamera(view.orbitCameraIndex());
    return std::nullopt;
}

// Fills rgba with four bytes per pixel read from the context. An opaque background takes one draw.
// A transparent one takes two draws over plain white and black, and the view's own background is
// set back afterwards.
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
    // Over black a pixel of coverage a and colour c reads c*a; over white it reads c*a +
    // 255*(1-a). Their difference is the share of background showing, and it is the same in every
    // channel.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        int shows = 0;  // how much of the background shows through, 0..255
        // The largest channel difference is taken; starting from 0 means a channel that reads
        // darker over white never gives a negative share.
        for (int c = 0; c < 3; ++c) shows = std::max(shows, overWhite[i + c] - rgba[i + c]);
        const int alpha = 255 - shows;
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = alpha > 0 ? static_cast<uint8_t>(std::min(255, (rgba[i + c] * 255 + alpha / 2) / alpha)) : 0;
        rgba[i + 3] = static_cast<uint8_t>(alpha);
    }
}

// An empty name keeps the camera the view already has. The file's own camera called "orbit" wins
// over the free camera. When nothing matches, the file's cameras are listed quoted, such as
// "Cam1", "Top", and the exit code is 2.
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

// The order is load, open the context, set the key frame, draw, write. A load or camera failure
// gives 2, and a context or PNG write failure gives 1.
int runStill(const ViewOptions& options) {
    SceneView view;
    if (auto failed = loadView(view, options)) return *failed;
    OffscreenContext context;
    if (auto failed = openOffscreen(context, view, options)) return *failed;

    // --frame may fall between key frames; without it the picture shows the file's first key
    // frame.
    view.setFrame(options.frame.value_or(static_cast<float>(view.firstFrame())));
    std::vector<uint8_t> rgba;
    drawStill(view, context, rgba);
    // The alpha channel is asked for only when drawStill computed one from a transparent
    // background.
    const PngInput kept = options.settings.background.transparent ? PngInput::RgbaWithAlpha : PngInput::Rgba;
    if (const std::string error = writePngFile(options.output, rgba.data(), options.width, options.height, kept);
        !error.empty()) {
        std::fprintf(stderr, "3ds-view: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

namespace {

// The viewer's side of the capture loop: key frames `first` to `last` drawn one per frame at
// --fps (a turntable's longer run loops over them while the orbit camera goes once round), no
// music, and each frame's key frame and camera for a directory's frame table.
class ViewCapture final : public CaptureSource {
public:
    // The frame table's header, in the same order as the fields of tableRow.
    static constexpr const char* kTableColumns = "key_frame\tcamera";

    // range_ is worked out in 64 bits so last - first + 1 cannot overflow for extreme frame
    // numbers. start_ keeps the view's framingPose as it stands at construction, so the turntable
    // turns from the camera chosen before.
    ViewCapture(SceneView& view, const OffscreenContext& context, const ViewOptions& options, int32_t first,
                int32_t last, int64_t count)
        : view_(view), readback_(context), options_(options), timing_{.fps = options.fps}, first_(first),
          range_(static_cast<int64_t>(last) - first + 1), count_(count), start_(view.framingPose()) {}

    bool drawNextFrame() override {
        // k runs from 0 to count - 1, and each call draws exactly one frame.
        const int64_t k = next_;
        if (k >= count_) return false;
        if (options_.turntable) {
            OrbitPose pose = start_;
            // The yaw steps evenly from the start pose. With count 120 each step is 3 degrees,
            // from 0 to 357, so the last frame does not repeat the first.
            pose.yaw = start_.yaw + 360.0f * static_cast<float>(k) / static_cast<float>(count_);
            view_.setOrbitPose(pose);
        }
        // The key frame wraps around the range. With first 0, last 9 and count 120, k 25 draws key
        // frame 5; without a turntable count equals range_, so no wrap happens.
        keyFrame_ = static_cast<int32_t>(first_ + k % range_);
        view_.setFrame(static_cast<float>(keyFrame_));
        view_.draw(options_.width, options_.height);
        frame_.index = k;
        // The frame's time comes from its index through FrameTiming, not from a clock, so two
        // captures with the same arguments time their frames alike.
        frame_.ms = timing_.frameMs(k);
        std::snprintf(position_, sizeof position_, "key frame %d", keyFrame_);
        ++next_;
        return true;
    }
    const CaptureFrame& frame() const override { return frame_; }
    // Reads the pixels from the offscreen context through FrameReadback, as RGB.
    const std::vector<uint8_t>& readRgb() override { return readback_.readRgb(); }
    std::string tableRow() const override {
        // One row per frame: the key frame just drawn and the name of the camera in use.
        return std::to_string(keyFrame_) + "\t" + view_.cameraName(view_.cameraIndex());
    }

    // Seconds come from the frame count and --fps; 90 frames at 30 per second is 3.0 s.
    double capturedSeconds(int64_t frames) const override { return static_cast<double>(frames) / options_.fps; }
    double expectedSeconds() const override { return static_cast<double>(count_) / options_.fps; }
    const char* position() const override { return position_; }

    // True once all count_ frames are drawn, the same test that makes drawNextFrame return false.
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
    FrameReadback readback_;
    // A reference: the options must outlive the capture, as they do in runViewCapture.
    const ViewOptions& options_;
    const FrameTiming timing_;
    const int32_t first_;
    const int64_t range_, count_;
    const OrbitPose start_;
    // Index of the next frame to draw, which is also the number drawn so far.
    int64_t next_ = 0;
    // The key frame of the last drawn frame, read by tableRow and contentSummary.
    int32_t keyFrame_ = 0;
    CaptureFrame frame_;
    char position_[48] = {};
};

}  // namespace

// The output path and the encoder are checked before the scene loads, so a bad path or a missing
// encoder ends the run before any drawing.
int runViewCapture(const ViewOptions& options, const std::string& searchPath,
                   std::chrono::steady_clock::time_point launched) {
    std::optional<CaptureOutput> output = beginCapture("3ds-view", options.output);
    if (!output) return 2;
    if (auto failed = findCaptureEncoder(*output, searchPath)) return *failed;

    SceneView view;
    if (auto failed = loadView(view, options)) return *failed;
    OffscreenContext context;
    if (auto failed = openOffscreen(context, view, options)) return *failed;

    const int32_t first = options.from.value_or(view.firstFrame());
    // Without --to, the last key frame is the file's last, but never below first. For example,
    // --from 50 on a file that ends at 30 captures key frame 50 alone.
    const int32_t last = options.to.value_or(std::max(first, view.lastFrame()));
    int64_t count = static_cast<int64_t>(last) - first + 1;
    // A turntable runs at least kTurntableSeconds; at 30 per second and 10 key frames that is 120
    // frames, with the key frames looping 12 times.
    if (options.turntable) count = std::max<int64_t>(count, int64_t{kTurntableSeconds} * options.fps);

    output->width = options.width;
    output->height = options.height;
    output->fps = options.fps;
    output->writer = {.music = false, .tableColumns = ViewCapture::kTableColumns};
    output->launched = launched;
    // A long file name may be cut to fit the 256 bytes, but the output path is appended as a
    // std::string and is never cut.
    char announcement[256];
    std::snprintf(announcement, sizeof announcement,
                  "capturing %s: key frames %d to %d%s, %lld frames at %dx%d, %d per second, to ",
                  options.file().filename().string().c_str(), first, last, options.turntable ? " (turntable)" : "",
                  static_cast<long long>(count), options.width, options.height, options.fps);
    output->announcement = announcement + options.output.string();
    // The capture borrows view, context and options, which all live on this stack until
    // runCaptureLoop returns.
    ViewCapture capture(view, context, options, first, last, count);
    return runCaptureLoop(*output, capture);
}

}  // namespace player
