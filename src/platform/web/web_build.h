// Included before every source file of the browser build (the compiler's -include): the GL layer
// (gl_web.h) with what keeps the GL's objects for a context that comes back (gl_restore.h), and
// what emscripten's C++ library lacks of C++20.
// The GL layer redirects, by `#define`, about 50 OpenGL 1.1 and GLU names to its own functions
// (glBegin/glEnd, glVertex*, glColor*, glTexCoord2f, glEnable/glDisable/glIsEnabled, the client
// arrays and glDrawArrays/glDrawElements, glLineWidth, glPointSize, glShadeModel, glHint, glFog*,
// glBlendFunc, glMatrixMode, the depth calls, glClear, glTexEnv*, glTexParameter*, glTexImage2D,
// glGetFloatv/glGetIntegerv, glPixelStorei, glPushAttrib/glPopAttrib and their client forms,
// glPolygonMode, gluBuild2DMipmaps, gluPerspective, gluLookAt): so in the browser the GL calls
// of the parts, the renderer and the viewer go through src/platform/web/gl_web_*.cpp, which
// fill what emscripten's legacy GL emulation lacks or gets wrong and take the shortcuts a
// browser without a GPU needs. gl_restore.h re-points the texture uploads and parameters at the
// keeper of copies for a lost context, and shadows glBindTexture, glDeleteTextures, glViewport,
// glScissor, glClearColor and glColorMask for it. The desktop build calls GL itself.
#pragma once

#include "platform/web/gl_web.h"
#include "platform/web/gl_restore.h"

#ifdef __cplusplus
#include <memory>
#include <type_traits>

#ifndef __cpp_lib_smart_ptr_for_overwrite
namespace std {
// The C++20 form, for the library of emscripten 3.1 that predates it: an array left
// uninitialised, which is what the callers ask for.
template <class T>
    requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t n) {
    return unique_ptr<T>(new remove_extent_t<T>[n]);
}
template <class T>
    requires(!is_array_v<T>)
unique_ptr<T> make_unique_for_overwrite() {
    return unique_ptr<T>(new T);
}
}  // namespace std
#endif
#endif
