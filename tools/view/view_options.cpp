// The viewer's command line, parsed with CLI11; each refusal names the option and what it takes.
#include "view/view_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "image/image_size.h"
#include "capture/frame_writer.h"

namespace player {

namespace {

constexpr int kMaxFps = 1000;

template <class T>
bool parseNumber(const std::string& text, T& value) {
    T parsed{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    if (text.empty() || error != std::errc() || stop != end) return false;
    value = parsed;
    return true;
}

int refuse(const std::string& message) {
    std::fprintf(stderr, "3ds-view: %s\nRun with --help for the options.\n", message.c_str());
    return 2;
}

}  // namespace

std::optional<int> parseViewCommandLine(int argc, const char* const* argv, ViewOptions& options) {
    CLI::App app{"3ds-view: plays any 3D Studio file in a window to look around in, or exports it as a "
                 "picture or a video.",
                 "3ds-view"};
    app.footer("Thumbnails for file managers: 3ds-view --thumbnail SIZE INPUT OUTPUT writes a PNG of at most SIZE x SIZE "
               "pixels (the arguments in this order, never read as options).");
    std::string file, stillText, captureText, sizeText, windowSizeText, fpsText, fromText, toText, frameText, camera;
    bool windowed = false, fullscreen = false, turntable = false;
    app.add_option("FILE", file, "the .3ds file")->required();
    CLI::Option* windowedFlag = app.add_flag("--windowed", windowed, "show the file in a window (the default)");
    app.add_flag("--fullscreen", fullscreen, "show the file full screen");
    CLI::Option* windowSize =
        app.add_option("--window-size", windowSizeText, "window size in pixels (default 640x480)")->option_text("WxH");
    CLI::Option* fps =
        app.add_option("--fps", fpsText, "key frames per second, played and captured (default 30)")->option_text("N");
    CLI::Option* frame =
        app.add_option("--frame", frameText, "the key frame of a still, or where the window starts")->option_text("F");
    CLI::Option* cameraOption =
        app.add_option("--camera", camera, "look through the file's camera NAME, or \"orbit\" for the free camera")
            ->option_text("NAME");
    CLI::Option* still = app.add_option("--still", stillText, "draw one key frame into a PNG picture")
                             ->option_text("OUT.png")
                             ->group("Export");
    CLI::Option* capture =
        app.add_option("--capture", captureText,
                       "render the key frames without a display into PATH: a directory (PATH ends in '/' or is one) "
                       "gets PNG frames and frames.tsv; a .mp4, .mkv or .webm file gets a video (needs ffmpeg)")
            ->option_text("PATH")
            ->group("Export");
    CLI::Option* size =
        app.add_option("--size", sizeText, "picture size of a still or capture (default 640x480)")->option_text("WxH")->group("Export");
    CLI::Option* from = app.add_option("--from", fromText, "the capture's first key frame (default: the file's first)")
                            ->option_text("F")
                            ->group("Export");
    CLI::Option* to = app.add_option("--to", toText, "the capture's last key frame (default: the file's last)")
                          ->option_text("F")
                          ->group("Export");
    CLI::Option* turntableFlag =
        app.add_flag("--turntable", turntable,
                     "the capture's camera goes once round the scene (at least 4 seconds; the animation loops)")
            ->group("Export");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return refuse(e.what());
    }

    ViewOptions result;
    result.file = file;
    const bool stilling = still->count() > 0, capturing = capture->count() > 0;
    if (stilling && capturing) return refuse("--still and --capture: choose one");
    if (windowed && fullscreen) return refuse("--windowed and --fullscreen: choose one");
    result.mode = stilling ? ViewMode::Still : capturing ? ViewMode::Capture : ViewMode::Window;
    result.output = stilling ? stillText : captureText;
    result.fullscreen = fullscreen;
    const bool exporting = result.mode != ViewMode::Window;

    if (exporting && (windowedFlag->count() > 0 || fullscreen || windowSize->count() > 0))
        return refuse(std::string(windowSize->count() > 0 ? "--window-size" : fullscreen ? "--fullscreen" : "--windowed") +
                      " goes with the window, not with " + (stilling ? "--still" : "--capture"));
    if (!exporting && size->count() > 0) return refuse("--size goes with --still or --capture (the window: --window-size)");
    if (result.mode != ViewMode::Capture) {
        for (CLI::Option* option : {from, to, turntableFlag})
            if (option->count() > 0) return refuse(option->get_name() + " goes with --capture");
    }
    if (result.mode == ViewMode::Capture && frame->count() > 0) return refuse("--frame goes with --still (a capture: --from, --to)");
    if (turntable && cameraOption->count() > 0) return refuse("--turntable moves the orbit camera: leave out --camera");

    if (windowSize->count() > 0 && !parseImageSize(windowSizeText, result.windowWidth, result.windowHeight))
        return refuse("--window-size must be WxH with sides from 1 to 8192, not \"" + windowSizeText + "\"");
    if (size->count() > 0 && !parseImageSize(sizeText, result.width, result.height))
        return refuse("--size must be WxH with sides from 1 to 8192, not \"" + sizeText + "\"");
    if (fps->count() > 0 && (!parseNumber(fpsText, result.fps) || result.fps < 1 || result.fps > kMaxFps))
        return refuse("--fps must be a whole number from 1 to 1000, not \"" + fpsText + "\"");
    int32_t value = 0;
    if (from->count() > 0) {
        if (!parseNumber(fromText, value)) return refuse("--from must be a whole key frame, not \"" + fromText + "\"");
        result.from = value;
    }
    if (to->count() > 0) {
        if (!parseNumber(toText, value)) return refuse("--to must be a whole key frame, not \"" + toText + "\"");
        result.to = value;
    }
    if (result.from && result.to && *result.to < *result.from)
        return refuse("--to " + toText + " comes before --from " + fromText);
    if (frame->count() > 0) {
        float f = 0.0f;
        if (!parseNumber(frameText, f) || !std::isfinite(f)) return refuse("--frame must be a key frame number, not \"" + frameText + "\"");
        result.frame = f;
    }
    if (capturing) {
        std::string error;
        if (!captureKindOf(captureText, error)) return refuse("--capture: " + error);
    }
    result.camera = camera;
    result.turntable = turntable;
    options = result;
    return std::nullopt;
}

}  // namespace player
