// The one refusal of a start order the module does not have.
#include "show/show_files.h"

#include <cstdio>

namespace player {

std::optional<int> refuseStartOrder(int startOrder, int orderCount) {
    if (startOrder >= 0 && startOrder < orderCount) return std::nullopt;
    if (orderCount <= 0)
        std::fprintf(stderr, "3ds-player: --start-order %d: %s has no orders\n", startOrder, kMusicFile);
    else
        std::fprintf(stderr, "3ds-player: --start-order %d: %s has orders 0 to %d\n", startOrder, kMusicFile,
                     orderCount - 1);
    return ExitCode::BadInput;
}

}  // namespace player
