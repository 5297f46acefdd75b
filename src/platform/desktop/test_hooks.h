// What the tests of the desktop window need below the platform's types: events put on SDL's
// queue as the window system would deliver them (so they go through the same translation as a
// user's), and the window system's own view of a window. Not for the program's own use.
#pragma once

#include <cstdint>
#include <string>

#include "platform/events.h"

namespace player::desktop_hooks {

// The window system's news about a window.
enum class WindowChange : uint8_t { Shown, Exposed, FocusGained, FocusLost, Minimised, Maximised, Restored, SizeChanged, Close };

// Each puts one event on the queue and returns false when SDL refuses it. `windowId` is
// DisplayWindow::windowId() (another value stands for another window).
bool pushWindowChange(uint32_t windowId, WindowChange change, int width = 0, int height = 0);
bool pushKey(uint32_t windowId, Key key, KeyModifiers modifiers = {}, bool down = true, bool repeat = false);
bool pushMouseButton(uint32_t windowId, MouseButton button, bool down, int x, int y);
bool pushMouseMotion(uint32_t windowId, int x, int y, int dx, int dy, MouseButtons held);
bool pushWheel(uint32_t windowId, int dx, int dy);
bool pushFileDrop(uint32_t windowId, const std::string& path);
// The system's request to quit (all windows closed, a session ending).
bool pushQuit();
// Forgets every event waiting on the queue.
void discardEvents();

// Resizes the window as a user dragging its border would; the window system reports it.
void resizeWindow(uint32_t windowId, int width, int height);
// Whether the window system shows the window full screen.
bool windowFullscreen(uint32_t windowId);
// Whether the mouse cursor is shown.
bool cursorShown();
// The OpenGL context current on this thread (null when none): lets a test see that a switch
// kept the context.
void* currentGlContext();

}  // namespace player::desktop_hooks
