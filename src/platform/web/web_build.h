// Included before every source file of the browser build (the compiler's -include): the GL layer
// (gl_web.h) with what keeps the GL's objects for a context that comes back (gl_restore.h), and
// what emscripten's C++ library lacks of C++20.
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
