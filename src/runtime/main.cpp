// 3ds-player: the program entry.
#include "runtime/command_line.h"
#include "runtime/player.h"

// Help or a bad argument ends the program before the player starts.
int main(int argc, char** argv) {
    player::PlayerOptions options;
    if (auto exitCode = player::parseCommandLine(argc, argv, options)) return *exitCode;
    return player::runPlayer(options);
}
