// The player's command line: what to do (play, capture, contact sheet), where the show's files
// are, and the capture settings. Every refusal comes with a message and exit code 2 before
// anything of the show is loaded. Only parsing: the orders are checked against the module by the
// start-up, which opens it first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/player.h"
#include "capture/capture.h"

namespace player {

enum class RunMode {
    Play,          // the show in a window or full screen, in real time
    Capture,       // --capture PATH: frames without a display
    ContactSheet,  // --contact-sheet FILE.png
};

// What the program knows about itself, for --version and the default show.
struct ProgramInfo {
    std::string version;
    std::filesystem::path workingDir;                 // the current directory
    std::vector<std::filesystem::path> builtShowDirs; // the show built with the program, nearest first
};

struct CommandLine {
    RunMode mode = RunMode::Play;
    PlayerOptions play;                            // --windowed/--fullscreen, --start-order; dataDir once settled
    std::optional<std::filesystem::path> dataDir;  // --data as given
    std::filesystem::path output;                  // --capture PATH or --contact-sheet FILE
    int fps = 60;                                  // --fps
    int width = 640, height = 480;                 // --size WxH
    int toOrder = -1;                              // --to-order; -1 = none

    CaptureSettings captureSettings() const;
};

// Parses the arguments into `commandLine`. Returns an exit code when the program must stop at
// once: 0 after --help or --version (printed to stdout), ExitCode::BadInput after an unknown
// option, a bad value or a combination that makes no sense (a message naming the option goes
// to stderr). Nothing is read from disk except to tell whether --data and --capture name
// directories.
std::optional<int> parseCommandLine(int argc, const char* const* argv, const ProgramInfo& info,
                                    CommandLine& commandLine);

// The show's directory when --data is not given: the working directory when it holds the
// music module, otherwise the first of the built show's directories that does. Nothing when
// none does.
std::optional<std::filesystem::path> findDefaultShow(const std::filesystem::path& workingDir,
                                                     const std::vector<std::filesystem::path>& builtShowDirs);

// Chooses the show's directory when --data is not given, and says on stderr which one is used.
// Returns ExitCode::Failure when there is none (no directory holds the music module).
std::optional<int> settleCommandLine(CommandLine& commandLine, const ProgramInfo& info);

}  // namespace player
