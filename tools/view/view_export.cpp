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

#include "capture/capture_progress.h"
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

double secondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Opens the context and prepares the loaded view for it; an exit code on failure.
std::optional<int> openOffscreen(OffscreenContext& context, SceneView& view, const ViewOptions& options) {
    if (!context.open(options.width, options.height)) {
        std::fprintf(stderr, "3ds-view: cannot open an offscreen OpenGL context: %s\n", context.error().c_str());
        return 1;
    }
    view.prepare(static_cast<float>(options.width) / static_cast<float>(options.height));
    printNotes(view);
    return chooseCamera(view, options.camera);
}

// The drawn frame as RGB8, top row first.
void readRgb(const OffscreenContext& context, std::vector<uint8_t>& rgba, std::vector<uint8_t>& rgb) {
    glFinish();
    context.readPixels(rgba);
    rgbFromRgba(rgba, rgb);
}

}  // namespace

std::optional<int> loadView(SceneView& view, const ViewOptions& options) {
    if (view.load(options.file) == 0) return std::nullopt;
    std::fprintf(stderr, "3ds-view: %s: %s\n", options.file.string().c_str(), view.loadMessage().c_str());
    return 2;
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
    view.draw(options.width, options.height);
    glFinish();
    std::vector<uint8_t> rgba;
    context.readPixels(rgba);
    if (const std::string error = writePngFile(options.output, rgba.data(), options.width, options.height, PngInput::Rgba);
        !error.empty()) {
        std::fprintf(stderr, "3ds-view: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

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
    const int64_t range = static_cast<int64_t>(last) - first + 1;
    int64_t count = range;
    if (options.turntable) count = std::max<int64_t>(count, int64_t{kTurntableSeconds} * options.fps);
    const OrbitPose start = view.framingPose();

    const FrameWriterOptions silent{.music = false};
    std::unique_ptr<FrameWriter> writer =
        *kind == CaptureKind::PngDirectory
            ? openPngDirectoryWriter(options.output, options.width, options.height, error, silent)
            : openVideoWriter(options.output, *kind, ffmpeg, options.width, options.height, options.fps, error, silent);
    if (!writer) {
        std::fprintf(stderr, "3ds-view: cannot capture to %s: %s\n", options.output.string().c_str(), error.c_str());
        return 1;
    }
    // A directory's frame table: the key frame and camera of every picture.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> table(nullptr, std::fclose);
    const std::filesystem::path tablePath = options.output / kFrameTableFile;
    if (*kind == CaptureKind::PngDirectory) {
        table.reset(std::fopen(tablePath.c_str(), "we"));
        if (!table || std::fprintf(table.get(), "frame\tms\tkey_frame\tcamera\n") < 0) {
            std::fprintf(stderr, "3ds-view: cannot write %s\n", tablePath.string().c_str());
            return 1;
        }
    }

    std::fprintf(stderr, "3ds-view: capturing %s: key frames %d to %d%s, %lld frames at %dx%d, %d per second, to %s\n",
                 options.file.filename().string().c_str(), first, last, options.turntable ? " (turntable)" : "",
                 static_cast<long long>(count), options.width, options.height, options.fps,
                 options.output.string().c_str());
    const FrameTiming timing{.fps = options.fps};
    CaptureProgress progress(stderr, isatty(STDERR_FILENO) != 0);
    std::vector<uint8_t> rgba, rgb;
    const auto firstFrameStart = std::chrono::steady_clock::now();
    double startUpSeconds = -1.0;
    int64_t written = 0;
    bool failed = false;
    for (int64_t k = 0; k < count && endSignal() == 0; ++k) {
        if (options.turntable) {
            OrbitPose pose = start;
            pose.yaw = start.yaw + 360.0f * static_cast<float>(k) / static_cast<float>(count);
            view.setOrbitPose(pose);
        }
        const int32_t keyFrame = static_cast<int32_t>(first + k % range);
        view.setFrame(static_cast<float>(keyFrame));
        view.draw(options.width, options.height);
        readRgb(context, rgba, rgb);
        CaptureFrame frame;
        frame.index = k;
        frame.ms = timing.frameMs(k);
        if (!writer->writeFrame(frame, rgb.data(), {})) {
            failed = true;
            break;
        }
        if (table && std::fprintf(table.get(), "%lld\t%u\t%d\t%s\n", static_cast<long long>(k), frame.ms, keyFrame,
                                  view.cameraName(view.cameraIndex()).c_str()) < 0) {
            error = "cannot write " + tablePath.string();
            failed = true;
            break;
        }
        if (written == 0) startUpSeconds = secondsSince(launched);
        ++written;
        char position[48];
        std::snprintf(position, sizeof position, "key frame %d", keyFrame);
        ProgressFigures figures;
        figures.position = position;
        figures.frames = written;
        figures.musicSeconds = static_cast<double>(written) / options.fps;
        figures.expectedSeconds = static_cast<double>(count) / options.fps;
        figures.wallSeconds = secondsSince(firstFrameStart);
        progress.update(figures);
    }
    progress.endLine();
    const double wallSeconds = secondsSince(firstFrameStart);

    if (failed) {
        std::fprintf(stderr, "3ds-view: capture failed at frame %lld: %s\n", static_cast<long long>(written),
                     writer->error().empty() ? error.c_str() : writer->error().c_str());
        writer->discard();
        std::fprintf(stderr, "3ds-view: the capture to %s is incomplete\n", options.output.string().c_str());
        return 1;
    }
    const bool tableClosed = !table || std::fclose(table.release()) == 0;
    if (!writer->finish() || !tableClosed) {
        std::fprintf(stderr, "3ds-view: cannot complete %s: %s\n", options.output.string().c_str(),
                     tableClosed ? writer->error().c_str() : ("cannot write " + tablePath.string()).c_str());
        return 1;
    }
    std::fprintf(stderr, "3ds-view: %lld frames in %.1f s, %.1f frames per second; start-up %.2f s\n",
                 static_cast<long long>(written), wallSeconds, wallSeconds > 0.0 ? written / wallSeconds : 0.0,
                 startUpSeconds);
    if (endSignal() != 0) {
        std::fprintf(stderr, "3ds-view: %s holds the %lld frames captured before %s\n", options.output.string().c_str(),
                     static_cast<long long>(written), signalName(endSignal()));
        return 128 + endSignal();
    }
    std::fprintf(stderr, "3ds-view: capture written to %s\n", options.output.string().c_str());
    return 0;
}

}  // namespace player
