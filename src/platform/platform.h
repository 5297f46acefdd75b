// What a platform gives the program, in one list. The headers below declare it; each platform
// defines every function and member they declare in a folder of its own (src/platform/desktop
// over SDL2 today), and the build links exactly one of those (PLAYER_PLATFORM in CMakeLists.txt).
// Nothing else of the program names the platform's libraries.
//
// - display.h       DisplayWindow: the one window with its OpenGL 1.x context, full screen, the
//                   picture's scaling, presenting a frame, the window's events
//                   (fitPictureArea and displayFailureMessage are shared, in display_common.cpp)
// - events.h        Event and Key: what the user does, as the program's own types; a platform
//                   translates its own events into them and passes them to the window's listener
//                   (keyName is shared, in events.cpp)
// - audio_output.h  AudioOutput: the sound output that pulls 16-bit stereo samples
// - platform_ticks.h  platformTicks(): the millisecond clock the show's time comes from
// - offscreen_context.h  OffscreenContext: an OpenGL context without a display, for the captures
//                   and the rendering tests (only a platform that captures defines it: the
//                   browser's does not)
//
// Shared by every platform, defined here: frame_pacer.h (how long to wait after a frame when the
// buffer swap does not wait for the display; a platform whose frames are paced for it, such as a
// browser's animation callback, has no use for it).
#pragma once

#include "platform/audio_output.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/offscreen_context.h"
#include "platform/platform_ticks.h"
