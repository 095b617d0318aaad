#pragma once
// OpenGL entry points for the renderer, and the debug-build call checker.

#include <epoxy/gl.h>

namespace platform::detail {

// Reports (once per distinct failure) a GL error raised by `call`, with the renderer's current
// activity, the call text and where it was made.
void glReportErrors(const char* call, const char* file, int line);
// What the renderer is doing now ("drawing snapshot 'scene'"); shown with GL errors.
void glSetActivity(const char* activity);
[[nodiscard]] const char* glActivity();
// Whether a GL context exists; GL objects made under an older context are never deleted
// through a newer one.
[[nodiscard]] bool glAlive();
[[nodiscard]] unsigned glGeneration();

}  // namespace platform::detail

#if PLATFORM_GL_CHECK
#define glCheck(expr)                                                  \
    do {                                                               \
        expr;                                                          \
        ::platform::detail::glReportErrors(#expr, __FILE__, __LINE__); \
    } while (0)
#else
#define glCheck(expr) expr
#endif
