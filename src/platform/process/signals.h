// Signals that end the program in good order: the handler only records which signal arrived
// and how many have, and the driver's loop looks at the record between frames and leaves
// through its normal shut-down.
#pragma once

#include <initializer_list>

namespace player {

// Installs the recording handler for each of `signals` (SIGINT and SIGTERM for the player;
// the capture adds SIGHUP), without SA_RESTART so that a blocked read or write returns and the
// loop gets to look.
void catchEndSignals(std::initializer_list<int> signals);

// SIGPIPE ignored from now on: a pipe whose reader ended shows up as a failed write instead of
// killing the program.
void ignoreBrokenPipes();

// The latest signal that asked for the end, 0 while none has.
int endSignal();

// How many such signals have arrived (a second one asks for haste).
int endSignalCount();

// "SIGINT", "SIGTERM", "SIGHUP", or "a signal".
const char* signalName(int signal);

}  // namespace player
