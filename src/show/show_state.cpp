// The show state's lifetime: everything in it lives until the program ends.
#include "show/show_state.h"

namespace player {

ShowState::ShowState() = default;
ShowState::~ShowState() = default;

}  // namespace player
