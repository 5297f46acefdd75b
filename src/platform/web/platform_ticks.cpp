// Millisecond ticks from the browser's monotonic clock (performance.now()), counted from the
// first call as SDL's are from its start.
#include "platform/platform_ticks.h"

#include <emscripten/emscripten.h>

#include <cmath>

namespace player {

uint32_t platformTicks() {
    static const double start = emscripten_get_now();
    const double elapsed = std::floor(emscripten_get_now() - start);
    return static_cast<uint32_t>(static_cast<uint64_t>(elapsed));
}

}  // namespace player
