// 3ds-player: the program entry. Plays the show, or captures it without a display.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/command_line.h"
#include "app/player.h"
#include "capture/capture.h"
#include "capture/capture_contact_sheet.h"

#ifndef PLAYER_VERSION
#define PLAYER_VERSION "unknown"
#endif
#ifndef PLAYER_BUILT_SHOW_DIR
#define PLAYER_BUILT_SHOW_DIR ""
#endif
#ifndef PLAYER_INSTALLED_SHOW_DIR
#define PLAYER_INSTALLED_SHOW_DIR "../share/3ds-player/show"
#endif

namespace {

// The show built with the program: beside the executable (bin/../show, wherever the build tree
// has moved), where an install put it (bin/../share/3ds-player/show, wherever the prefix is),
// then where the build put it.
std::vector<std::filesystem::path> builtShowDirs(const char* argv0) {
    std::error_code code;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", code);
    if (code && argv0 != nullptr) exe = std::filesystem::absolute(argv0, code);
    std::vector<std::filesystem::path> dirs;
    if (!exe.empty()) {
        dirs.push_back(exe.parent_path().parent_path() / "show");
        dirs.push_back((exe.parent_path() / PLAYER_INSTALLED_SHOW_DIR).lexically_normal());
    }
    const std::filesystem::path built = PLAYER_BUILT_SHOW_DIR;
    if (!built.empty() && std::find(dirs.begin(), dirs.end(), built) == dirs.end()) dirs.push_back(built);
    return dirs;
}

}  // namespace

int main(int argc, char** argv) {
    const auto launched = std::chrono::steady_clock::now();
    player::ProgramInfo info;
    info.version = PLAYER_VERSION;
    std::error_code code;
    info.workingDir = std::filesystem::current_path(code);
    if (code) info.workingDir = ".";
    info.builtShowDirs = builtShowDirs(argc > 0 ? argv[0] : nullptr);

    player::CommandLine commandLine;
    if (auto exitCode = player::parseCommandLine(argc, argv, info, commandLine)) return *exitCode;
    if (auto exitCode = player::settleCommandLine(commandLine, info)) return *exitCode;

    switch (commandLine.mode) {
        case player::RunMode::Capture: {
            // Without PATH, programs are looked for where execvp would look.
            const char* path = std::getenv("PATH");
            return player::runCapture(commandLine.captureSettings(), commandLine.output,
                                      path != nullptr ? path : "/bin:/usr/bin", launched);
        }
        case player::RunMode::ContactSheet:
            return player::runContactSheet(commandLine.captureSettings(), commandLine.output);
        case player::RunMode::Play:
            break;
    }
    return player::runPlayer(commandLine.play);
}
