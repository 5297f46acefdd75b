// Command-line parsing with CLI11; values are checked here so that each refusal names the
// option and what it accepts.
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "app/command_refusal.h"
#include "capture/frame_writer.h"
#include "image/image_size.h"
#include "io/asset_path.h"

namespace player {

namespace {

// The upper bound of --fps; the lower bound, 1, is given where --fps is parsed.
constexpr int kMaxFps = 1000;
constexpr int kMaxOrder = 65535;  // the music position keeps the order in 16 bits

// Writes value only when the text parses and lies in [low, high], both ends included. For example,
// with 1..1000, "1000" is taken and "0" is refused.
bool parseWhole(const std::string& text, int low, int high, int& value) {
    int parsed = 0;
    if (!parseNumber(text, parsed) || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// Compares case-insensitively, so "SHEET.PNG" passes for ".png". extension() keeps the leading
// dot, so wanted must include it too.
bool hasExtension(const std::filesystem::path& path, const char* wanted) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == wanted;
}

int refuse(const std::string& message) { return refuseCommandLine("3ds-player", message); }

// A directory holds a show when its music file resolves to a non-empty path that is a regular
// file; an error while checking counts as no.
bool holdsModule(const std::filesystem::path& dir) {
    std::error_code ignored;
    const std::filesystem::path module = resolveAsset(dir, kMusicFile);
    return !module.empty() && std::filesystem::is_regular_file(module, ignored);
}

}  // namespace

// dataDir comes from play.dataDir, which settleCommandLine fills, so this is meant to be called
// after it. The other fields come straight from parsing.
CaptureSettings CommandLine::captureSettings() const {
    CaptureSettings settings;
    settings.dataDir = play.dataDir;
    settings.startOrder = play.startOrder;
    settings.toOrder = toOrder;
    settings.fps = fps;
    settings.width = width;
    settings.height = height;
    return settings;
}

// Returns nothing when the run goes on, or the exit code to end with. commandLine is assigned only
// at the end, once every check has passed, so a refusal leaves it as the caller had it.
std::optional<int> parseCommandLine(int argc, const char* const* argv, const ProgramInfo& info,
                                    CommandLine& commandLine) {
    CLI::App app{"3ds-player: plays the show (3DS scenes, JPEG pictures and an XM module) in real time, or "
                 "captures it frame by frame without a display.",
                 "3ds-player"};
    app.set_version_flag("--version", "3ds-player " + info.version, "print the version and exit");

    // Numeric and size options are read as text, so the checks below can refuse them with the
    // option's name and range.
    std::string dataText, startText, captureText, sheetText, fpsText, sizeText, toText, windowSizeText;
    bool windowed = false, fullscreen = false, sharp = false, noVsync = false, printFps = false, interactive = false,
         watch = false;
    CLI::Option* data = app.add_option("--data", dataText,
                                       "directory holding the show's files (default: the current directory when it "
                                       "holds m3_2.xm, otherwise the show built with the program)")
                            ->option_text("DIR");
    CLI::Option* windowedFlag = app.add_flag("--windowed", windowed, "play in a window (640 x 480 unless --window-size)");
    CLI::Option* fullscreenFlag = app.add_flag(
        "--fullscreen", fullscreen,
        "play full screen (the default): the display is switched to 640 x 480 where it has that mode, otherwise "
        "the desktop's mode is kept and the picture scaled up to fill its height, with black bars");
    CLI::Option* windowSize =
        app.add_option("--window-size", windowSizeText, "client size of the window in pixels (implies --windowed)")
            ->option_text("WxH");
    CLI::Option* sharpFlag = app.add_flag(
        "--sharp", sharp,
        "where the picture is scaled up, draw it at the size it is shown at instead of 640 x 480 (slower without a GPU)");
    CLI::Option* noVsyncFlag = app.add_flag("--no-vsync", noVsync,
                                            "do not wait for the display's refresh: draw frames as fast as possible "
                                            "(tearing; for measuring speed)");
    CLI::Option* printFpsFlag = app.add_flag("--print-fps", printFps, "print the frame rate on stderr once a second");
    CLI::Option* interactiveFlag = app.add_flag(
        "--interactive", interactive,
        "for people making a show: Space pauses, Left/Right and Page Up/Down seek by order and by part, Home goes to "
        "order 0, f toggles full screen, s takes a screenshot, Tab shows the overlay, r reloads the data (see README)");
    CLI::Option* watchFlag = app.add_flag("--watch", watch,
                                          "with --interactive: reload by itself when a file in the data directory changes");
    CLI::Option* start =
        app.add_option("--start-order", startText, "start the music at this pattern order, row 0 (default 0)")
            ->option_text("N");
    CLI::Option* capture =
        app.add_option("--capture", captureText,
                       "render without a display into PATH: a directory (PATH ends in '/' or is one) gets PNG frames, "
                       "audio.wav and frames.tsv; a .mp4, .mkv or .webm file gets a video with its audio (needs ffmpeg)")
            ->option_text("PATH")
            ->group("Capture");
    CLI::Option* sheet = app.add_option("--contact-sheet", sheetText,
                                        "render one frame from the middle of each part of the timeline into a PNG grid")
                             ->option_text("FILE.png")
                             ->group("Capture");
    CLI::Option* fps =
        app.add_option("--fps", fpsText, "frames per second of the capture's clock (default 60)")->option_text("N")->group("Capture");
    CLI::Option* size =
        app.add_option("--size", sizeText, "frame size in pixels (default 640x480)")->option_text("WxH")->group("Capture");
    CLI::Option* to = app.add_option("--to-order", toText,
                                     "stop the capture when the music reaches this pattern order (default: the show's end)")
                          ->option_text("N")
                          ->group("Capture");

    // A value from parseOrRefuse ends the run with that code before any of the checks below.
    if (auto ended = parseOrRefuse(app, "3ds-player", argc, argv)) return ended;

    const bool capturing = capture->count() > 0;
    const bool sheeting = sheet->count() > 0;
    if (capturing && sheeting) return refuse("--capture and --contact-sheet: choose one");
    if (windowed && fullscreen) return refuse("--windowed and --fullscreen: choose one");
    // --window-size implies --windowed, so it conflicts with --fullscreen just as --windowed does.
    if (windowSize->count() > 0 && fullscreen) return refuse("--window-size and --fullscreen: choose one");

    // Interactive controls need a display, which neither rendering mode has.
    if ((capturing || sheeting) && interactiveFlag->count() > 0)
        return refuse(std::string("--interactive and ") + (capturing ? "--capture" : "--contact-sheet") + ": choose one");
    if (watchFlag->count() > 0 && !interactive) return refuse("--watch goes with --interactive");

    // Said, not refused: a wrapper script may add the display mode to whatever it runs.
    for (CLI::Option* option : {windowedFlag, fullscreenFlag, windowSize, sharpFlag, noVsyncFlag, printFpsFlag}) {
        // With either rendering mode, display options are only noted, and the run goes on.
        if ((capturing || sheeting) && option->count() > 0)
            std::fprintf(stderr, "3ds-player: note: %s has no effect with %s, which renders without a display\n",
                         option->get_name().c_str(), capturing ? "--capture" : "--contact-sheet");
    }
    // Without a rendering mode, the capture options are refused outright, unlike the display
    // options above.
    for (CLI::Option* option : {fps, size, to}) {
        if (option->count() > 0 && !capturing && !sheeting)
            return refuse(option->get_name() + " goes with --capture or --contact-sheet");
    }
    // The contact sheet takes frames from every part of the show, so a start or end order is
    // refused.
    if (sheeting && start->count() > 0) return refuse("--start-order: the contact sheet always plays the whole show");
    if (sheeting && to->count() > 0) return refuse("--to-order: the contact sheet always plays the whole show");

    CommandLine result;
    // --window-size alone is enough to make the run windowed.
    result.play.windowed = windowed || windowSize->count() > 0;
    result.play.sharp = sharp;
    result.play.vsync = !noVsync;
    result.play.printFps = printFps;
    result.play.interactive = interactive;
    result.play.watch = watch;
    if (windowSize->count() > 0 &&
        !parseImageSize(windowSizeText, result.play.windowWidth, result.play.windowHeight))
        return refuse("--window-size must be WIDTHxHEIGHT with each side from 1 to 8192 pixels, not \"" +
                      windowSizeText + "\"");
    // Orders run from 0 to kMaxOrder, 65535, the most a 16-bit order holds.
    if (start->count() > 0 && !parseWhole(startText, 0, kMaxOrder, result.play.startOrder))
        return refuse("--start-order must be a pattern order from 0 to 65535, not \"" + startText + "\"");
    if (to->count() > 0) {
        // An end order starts at 1 and must lie after the start order: with --start-order 10,
        // --to-order 10 is refused and 11 is accepted. Without --start-order, it is compared with
        // the start order's default.
        if (!parseWhole(toText, 1, kMaxOrder, result.toOrder))
            return refuse("--to-order must be a pattern order from 1 to 65535, not \"" + toText + "\"");
        if (result.toOrder <= result.play.startOrder)
            return refuse("--to-order " + toText + " must come after --start-order " +
                          std::to_string(result.play.startOrder));
    }
    // Frame rates run from 1 to kMaxFps, both ends included.
    if (fps->count() > 0 && !parseWhole(fpsText, 1, kMaxFps, result.fps))
        return refuse("--fps must be a whole number of frames per second from 1 to 1000, not \"" + fpsText + "\"");
    if (size->count() > 0 && !parseImageSize(sizeText, result.width, result.height))
        return refuse("--size must be WIDTHxHEIGHT with each side from 1 to 8192 pixels, not \"" + sizeText + "\"");
    // is_directory with an error code returns false instead of throwing, so a path that cannot be
    // examined is refused as missing.
    if (data->count() > 0) {
        std::error_code code;
        if (!std::filesystem::is_directory(dataText, code))
            return refuse("--data " + dataText + ": no such directory");
        // Only recorded here; settleCommandLine copies it into play.dataDir, or falls back to the
        // default show when it is absent.
        result.dataDir = dataText;
    }
    if (capturing) {
        std::string error;
        // captureKindOf fills error, which follows the option name in the refusal.
        if (!captureKindOf(captureText, error)) return refuse("--capture: " + error);
        result.mode = RunMode::Capture;
        result.output = captureText;
    }
    if (sheeting) {
        // The sheet name must end in .png in any letter case.
        if (!hasExtension(sheetText, ".png")) return refuse("--contact-sheet " + sheetText + ": the sheet is a .png file");
        result.mode = RunMode::ContactSheet;
        result.output = sheetText;
    }
    // The one place commandLine is written.
    commandLine = std::move(result);
    return std::nullopt;
}

// Looks in the working directory first, then in each built show directory in order, skipping empty
// entries; the first that holds the music file wins.
std::optional<std::filesystem::path> findDefaultShow(const std::filesystem::path& workingDir,
                                                     const std::vector<std::filesystem::path>& builtShowDirs) {
    if (holdsModule(workingDir)) return workingDir;
    for (const std::filesystem::path& dir : builtShowDirs) {
        if (!dir.empty() && holdsModule(dir)) return dir;
    }
    return std::nullopt;
}

// Chooses the show's directory: --data when given, otherwise findDefaultShow. When neither yields
// one, it lists every directory looked in and fails.
std::optional<int> settleCommandLine(CommandLine& commandLine, const ProgramInfo& info) {
    if (commandLine.dataDir) {
        commandLine.play.dataDir = *commandLine.dataDir;
    } else if (auto found = findDefaultShow(info.workingDir, info.builtShowDirs)) {
        commandLine.play.dataDir = *found;
    } else {
        std::string looked = info.workingDir.string();
        for (const auto& dir : info.builtShowDirs) looked += ", " + dir.string();
        std::fprintf(stderr, "3ds-player: no show to play: none of %s holds %s; name the show's directory with --data DIR\n",
                     looked.c_str(), kMusicFile);
        return ExitCode::Failure;
    }
    std::error_code ignored;
    // Printed as an absolute path when one can be made. If absolute fails, it returns an empty
    // path, and the directory is printed as given.
    const std::filesystem::path shown = std::filesystem::absolute(commandLine.play.dataDir, ignored);
    std::fprintf(stderr, "3ds-player: show data from %s\n", (shown.empty() ? commandLine.play.dataDir : shown).c_str());
    return std::nullopt;
}

}  // namespace player
