// What every way of running the show shares: the program's exit codes and the show's own files.
#pragma once

#include <optional>

namespace player {

// Exit codes of the program.
namespace ExitCode {
constexpr int Ok = 0;          // the show ended, or Escape, or the window was closed
constexpr int Failure = 1;     // no music, no display, no window
constexpr int BadInput = 2;    // bad command line, or show data the show cannot run on
}  // namespace ExitCode

// The music module of the show.
constexpr const char* kMusicFile = "m3_2.xm";

// The refusal of a start order outside the module's order list (orders 0 .. orderCount - 1):
// says so on stderr and gives the exit code; nothing for a start order the module has.
std::optional<int> refuseStartOrder(int startOrder, int orderCount);

}  // namespace player
