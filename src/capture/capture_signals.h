// SIGINT and SIGTERM during a capture: noted, so that the frame loop stops after the frame it
// is drawing and the output is completed with what was captured.
#pragma once

namespace player {

// Installs the handlers (without SA_RESTART, so a blocked write returns) and ignores SIGPIPE,
// so that an encoder that ends early shows up as a failed write instead of killing us.
void catchCaptureSignals();

// The signal that asked the capture to stop, 0 while none has.
int captureSignal();

// "SIGINT", "SIGTERM", or "signal N".
const char* captureSignalName(int signal);

}  // namespace player
