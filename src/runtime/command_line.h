// The player's command line.
#pragma once

#include <optional>
#include <string>

#include "runtime/player.h"

namespace player {

// Fills `options` from the arguments. Returns an exit code when the program must stop at once:
// 0 after --help (the help is printed), ExitCode::BadInput after an unknown option or a bad
// value (a message naming it is printed to stderr).
std::optional<int> parseCommandLine(int argc, const char* const* argv, PlayerOptions& options);

}  // namespace player
