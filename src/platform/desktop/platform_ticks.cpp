// Millisecond ticks from SDL's clock.
#include "platform/platform_ticks.h"

#include <SDL.h>

namespace player {

uint32_t platformTicks() { return SDL_GetTicks(); }

}  // namespace player
