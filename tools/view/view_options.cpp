// The viewer's command line, parsed with CLI11; each refusal names the option and what it takes.
#include "view/view_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "app/command_refusal.h"
#include "capture/frame_writer.h"
#include "image/image_size.h"

namespace player {

namespace {

// Matches the limit named in the --fps refusal.
constexpr int kMaxFps = 1000;
// The free camera comes at most this many times closer or farther than the framing distance.
constexpr float kMaxDistanceFactor = 50.0f;

// Returns the exit code that refuseCommandLine gives after printing the message under the name
// 3ds-view.
int refuse(const std::string& message) { return refuseCommandLine("3ds-view", message); }

// The extension is compared in lower case, so both "ship.3DS" and "ship.3ds" count.
bool isSceneFileName(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".3ds";
}

}  // namespace

// Lists only the folder's own regular .3ds files, not subfolders, sorted by path. A listing error
// ends the loop with what was found so far. An entry whose type cannot be read is skipped.
std::vector<std::filesystem::path> sceneFilesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && isSceneFileName(it->path())) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Returns an exit code when the run should end (help, or a refusal) and nothing when it should go
// on. The caller's options are written only at the very end, so a refusal leaves them untouched.
std::optional<int> parseViewCommandLine(int argc, const char* const* argv, ViewOptions& options) {
    CLI::App app{"3ds-view: plays any 3D Studio file in a window to look around in, or exports it as a "
                 "picture or a video.",
                 "3ds-view"};
    app.footer("Thumbnails for file managers: 3ds-view --thumbnail SIZE INPUT OUTPUT writes a PNG of at most SIZE x SIZE "
               "pixels (the arguments in this order, never read as options).");
    // Values arrive as text and are parsed below, so each refusal can quote the text given and
    // name its allowed range.
    std::vector<std::string> fileTexts;
    std::string exportText, scaleText;
    bool addedLights = false;
    std::string stillText, captureText, sizeText, windowSizeText, fpsText, fromText, toText, frameText, camera;
    bool windowed = false, fullscreen = false, turntable = false, watch = false, grid = false, axes = false;
    std::string poseText, upText, azimuthText, elevationText, distanceText, backgroundText;
    app.add_option("FILE", fileTexts,
                   "the .3ds files, or folders of them; the window steps through them (PageDown, PageUp)")
        ->required();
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
    app.add_flag("--watch", watch, "reload the file in the window when it or one of its maps changes");
    CLI::Option* pose = app.add_option("--pose", poseText,
                                       "keyframes: the meshes where the key frames place them (the default); "
                                       "modelled: as stored in the file, without key-frame placement")
                            ->option_text("keyframes|modelled")
                            ->group("View");
    CLI::Option* up = app.add_option("--up", upText, "the file's axis that points up on screen (default z)")
                          ->option_text("x|y|z")
                          ->group("View");
    CLI::Option* azimuth =
        app.add_option("--azimuth", azimuthText,
                       "the free camera's first view turned this many degrees round the model: 0 from the front, "
                       "90 from the right (default 35)")
            ->option_text("DEG")
            ->group("View");
    CLI::Option* elevation =
        app.add_option("--elevation", elevationText,
                       "the free camera's first view raised this many degrees, -90 to 90 (default 25)")
            ->option_text("DEG")
            ->group("View");
    CLI::Option* distance =
        app.add_option("--distance", distanceText,
                       "the free camera's first distance as a factor of the one that frames the whole model "
                       "(default 1; 2 is twice as far)")
            ->option_text("FACTOR")
            ->group("View");
    CLI::Option* background =
        app.add_option("--background", backgroundText,
                       "the background: #RRGGBB, black, white or grey; transparent gives a still an alpha channel")
            ->option_text("COLOUR")
            ->group("View");
    app.add_flag("--grid", grid, "a grid on the ground below the model")->group("View");
    app.add_flag("--axes", axes, "the file's axes at its origin: X red, Y green, Z blue")->group("View");
    CLI::Option* still = app.add_option("--still", stillText, "draw one key frame into a PNG picture")
                             ->option_text("OUT.png")
                             ->group("Export");
    CLI::Option* capture =
        app.add_option("--capture", captureText,
                       "render the key frames without a display into PATH: a directory (PATH ends in '/' or is one) "
                       "gets PNG frames and frames.tsv; a .mp4, .mkv or .webm file gets a video (needs ffmpeg)")
            ->option_text("PATH")
            ->group("Export");
    CLI::Option* exportOption =
        app.add_option("--export", exportText,
                       "write the scene as glTF 2.0 with its key-frame animation: OUT.glb (one file), or OUT.gltf "
                       "with OUT.bin and the maps beside it")
            ->option_text("OUT.glb")
            ->group("Export");
    CLI::Option* scale =
        app.add_option("--scale", scaleText, "the export's metres per file unit (default 1)")->option_text("F")->group("Export");
    CLI::Option* addedLightsFlag =
        app.add_flag("--added-lights", addedLights,
                     "the export writes the key, fill and back light the viewer adds to a file without lights")
            ->group("Export");
    CLI::Option* size =
        app.add_option("--size", sizeText, "picture size of a still or capture (default 640x480)")->option_text("WxH")->group("Export");
    CLI::Option* from = app.add_option("--from", fromText, "the first key frame captured or exported (default: the file's first)")
                            ->option_text("F")
                            ->group("Export");
    CLI::Option* to = app.add_option("--to", toText, "the last key frame captured or exported (default: the file's last)")
                          ->option_text("F")
                          ->group("Export");
    CLI::Option* turntableFlag =
        app.add_flag("--turntable", turntable,
                     "the capture's camera goes once round the scene (at least 4 seconds; the animation loops)")
            ->group("Export");

    // Help or a CLI11 parse error ends here with parseOrRefuse's exit code.
    if (auto ended = parseOrRefuse(app, "3ds-view", argc, argv)) return ended;

    ViewOptions result;
    for (const std::string& text : fileTexts) {
        const std::filesystem::path path = text;
        std::error_code error;
        // A path that is not a directory, or cannot be checked, is kept as a file and left for
        // loading to reject.
        if (!std::filesystem::is_directory(path, error)) {
            result.files.push_back(path);
            continue;
        }
        const std::vector<std::filesystem::path> inside = sceneFilesIn(path);
        // A folder given by name must hold at least one .3ds file.
        if (inside.empty()) return refuse("the folder " + text + " holds no .3ds file");
        result.files.insert(result.files.end(), inside.begin(), inside.end());
    }
    const bool stilling = still->count() > 0, capturing = capture->count() > 0, gltf = exportOption->count() > 0;
    // At most one export mode may be given.
    if (int(stilling) + int(capturing) + int(gltf) > 1) return refuse("--still, --capture and --export: choose one");
    if (windowed && fullscreen) return refuse("--windowed and --fullscreen: choose one");
    // The mode follows the export option given; with none of them it is the window, and output
    // then stays empty.
    result.mode = stilling ? ViewMode::Still : capturing ? ViewMode::Capture : gltf ? ViewMode::Export : ViewMode::Window;
    result.output = stilling ? stillText : capturing ? captureText : exportText;
    const char* const exportName = stilling ? "--still" : capturing ? "--capture" : "--export";
    result.fullscreen = fullscreen;
    const bool exporting = result.mode != ViewMode::Window;
    // Counting happens after folders are expanded, so a folder of two files is refused here too.
    if (exporting && result.files.size() > 1)
        return refuse(std::string(exportName) + " takes one file, not " +
                      std::to_string(result.files.size()));
    if (exporting && watch) return refuse("--watch goes with the window, not with " + std::string(exportName));

    // The message names one window option, checking --window-size first, then --fullscreen, then
    // --windowed.
    if (exporting && (windowedFlag->count() > 0 || fullscreen || windowSize->count() > 0))
        return refuse(std::string(windowSize->count() > 0 ? "--window-size" : fullscreen ? "--fullscreen" : "--windowed") +
                      " goes with the window, not with " + exportName);
    // --size sizes pixel output only, so it is refused both in the window and with --export.
    if ((!exporting || gltf) && size->count() > 0)
        return refuse("--size goes with --still or --capture (the window: --window-size)");
    if (result.mode != ViewMode::Capture && turntableFlag->count() > 0) return refuse("--turntable goes with --capture");
    // --from and --to bound a range, so a still or the window refuses them.
    if (result.mode != ViewMode::Capture && result.mode != ViewMode::Export) {
        for (CLI::Option* option : {from, to})
            if (option->count() > 0) return refuse(option->get_name() + " goes with --capture or --export");
    }
    // --scale and --added-lights only affect the glTF writer.
    for (CLI::Option* option : {scale, addedLightsFlag})
        if (!gltf && option->count() > 0) return refuse(option->get_name() + " goes with --export");
    if (gltf) {
        std::string ext = std::filesystem::path(exportText).extension().string();
        // The extension is lowered first, so "OUT.GLB" is accepted.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".glb" && ext != ".gltf") return refuse("--export writes a .glb or a .gltf file, not \"" + exportText + "\"");
        if (frame->count() > 0) return refuse("--frame goes with --still (an export: --from, --to)");
        if (cameraOption->count() > 0) return refuse("--camera goes with the window, --still or --capture (an export holds every camera)");
    }
    // The !(scale > 0) form also refuses NaN, which fails every comparison.
    if (scale->count() > 0 && (!parseNumber(scaleText, result.scale) || !(result.scale > 0.0f) || !std::isfinite(result.scale)))
        return refuse("--scale must be a number above 0, not \"" + scaleText + "\"");
    result.addedLights = addedLights;
    if (result.mode == ViewMode::Capture && frame->count() > 0) return refuse("--frame goes with --still (a capture: --from, --to)");
    // The turntable moves the orbit camera, so picking any camera, even "orbit", is refused.
    if (turntable && cameraOption->count() > 0) return refuse("--turntable moves the orbit camera: leave out --camera");

    if (windowSize->count() > 0 && !parseImageSize(windowSizeText, result.windowWidth, result.windowHeight))
        return refuse("--window-size must be WxH with sides from 1 to 8192, not \"" + windowSizeText + "\"");
    if (size->count() > 0 && !parseImageSize(sizeText, result.width, result.height))
        return refuse("--size must be WxH with sides from 1 to 8192, not \"" + sizeText + "\"");
    // --fps must be a whole number: parseNumber fills an integer field here.
    if (fps->count() > 0 && (!parseNumber(fpsText, result.fps) || result.fps < 1 || result.fps > kMaxFps))
        return refuse("--fps must be a whole number from 1 to 1000, not \"" + fpsText + "\"");
    // value is shared by --from and --to; each is stored right after it parses.
    int32_t value = 0;
    if (from->count() > 0) {
        if (!parseNumber(fromText, value)) return refuse("--from must be a whole key frame, not \"" + fromText + "\"");
        result.from = value;
    }
    if (to->count() > 0) {
        if (!parseNumber(toText, value)) return refuse("--to must be a whole key frame, not \"" + toText + "\"");
        result.to = value;
    }
    // Order is checked only when both ends are given; a single end is checked against the file's
    // frames later.
    if (result.from && result.to && *result.to < *result.from)
        return refuse("--to " + toText + " comes before --from " + fromText);
    if (frame->count() > 0) {
        float f = 0.0f;
        // --frame may be fractional but must be finite.
        if (!parseNumber(frameText, f) || !std::isfinite(f)) return refuse("--frame must be a key frame number, not \"" + frameText + "\"");
        result.frame = f;
    }
    if (capturing) {
        std::string error;
        // captureKindOf decides between a directory and a video file; its error explains why a
        // path is neither.
        if (!captureKindOf(captureText, error)) return refuse("--capture: " + error);
    }
    ViewSettings& settings = result.settings;
    // A guess is made only for what the command line leaves out, so --pose or --up switches off
    // that guess.
    settings.guessPose = pose->count() == 0;
    settings.guessUp = up->count() == 0;
    if (pose->count() > 0) {
        const auto parsed = parsePose(poseText);
        if (!parsed) return refuse("--pose must be keyframes or modelled, not \"" + poseText + "\"");
        settings.pose = *parsed;
    }
    if (up->count() > 0) {
        const auto parsed = parseUpAxis(upText);
        if (!parsed) return refuse("--up must be x, y or z, not \"" + upText + "\"");
        settings.up = *parsed;
    }
    // Any finite azimuth is accepted: 400 degrees turns as far as 40.
    if (azimuth->count() > 0 && (!parseNumber(azimuthText, settings.angles.azimuth) || !std::isfinite(settings.angles.azimuth)))
        return refuse("--azimuth must be a number of degrees, not \"" + azimuthText + "\"");
    // Written as !(|e| <= 90) so NaN is refused along with values past ±90.
    if (elevation->count() > 0 &&
        (!parseNumber(elevationText, settings.angles.elevation) || !(std::fabs(settings.angles.elevation) <= 90.0f)))
        return refuse("--elevation must be a number of degrees from -90 to 90, not \"" + elevationText + "\"");
    // The distance factor must be above 0 and at most kMaxDistanceFactor; a NaN fails the first
    // test.
    if (distance->count() > 0 && (!parseNumber(distanceText, settings.angles.distance) || !(settings.angles.distance > 0.0f) ||
                                  settings.angles.distance > kMaxDistanceFactor))
        return refuse("--distance must be a factor above 0 and at most 50, not \"" + distanceText + "\"");
    result.anglesGiven = azimuth->count() > 0 || elevation->count() > 0 || distance->count() > 0;
    // Angles place the free camera, so only an empty --camera or "orbit" may go with them.
    if (result.anglesGiven && !camera.empty() && camera != "orbit")
        return refuse("--azimuth, --elevation and --distance place the free camera: leave out --camera " + camera);
    if (background->count() > 0) {
        const auto parsed = parseBackground(backgroundText);
        if (!parsed)
            return refuse("--background must be #RRGGBB, black, white, grey or transparent, not \"" + backgroundText + "\"");
        // Only a still's PNG can carry the alpha channel that drawStill works out from a
        // transparent background.
        if (parsed->transparent && result.mode != ViewMode::Still)
            return refuse("--background transparent goes with --still (a PNG with an alpha channel)");
        settings.background = *parsed;
    }
    settings.grid = grid;
    settings.axes = axes;
    result.watch = watch;
    result.camera = camera;
    result.turntable = turntable;
    // All checks have passed; the filled result replaces the caller's options in one step.
    options = result;
    return std::nullopt;
}

}  // namespace player
