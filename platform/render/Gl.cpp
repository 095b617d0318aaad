/*
 * Holds whether a context is alive and what the renderer is doing, and uses both to turn pending
 * GL errors into log lines.
 */
#include "platform/render/Gl.h"

#include <set>
#include <string>

#include "platform/core/Runtime.h"

namespace platform::detail {

namespace {

struct GlState {
    const char* activity = "rendering";
    std::set<std::string> reported;
};

GlState& gl() {
    static GlState s;
    return s;
}

const char* errorName(GLenum e) {
    switch (e) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "unknown GL error";
    }
}

}  // namespace

// Set by the renderer when it makes or drops the context's objects.
bool g_glAlive = false;
unsigned g_glGeneration = 0;

bool glAlive() {
    return g_glAlive;
}
unsigned glGeneration() {
    return g_glGeneration;
}

// Keeps the pointer, not a copy, so the text must outlive its use as the activity. Null goes back
// to "rendering".
void glSetActivity(const char* activity) {
    gl().activity = activity ? activity : "rendering";
}
const char* glActivity() {
    return gl().activity;
}

// Loops until GL_NO_ERROR because several errors can be pending at once, and returns early without
// a context, where glGetError must not be called.
void glReportErrors(const char* call, const char* file, int line) {
    if (!g_glAlive) return;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        // The activity is part of the text, so the same call failing during another activity is
        // logged again.
        std::string message = std::string("GL error: ") + errorName(e) + " from " + call + " while " +
                              gl().activity + " (" + file + ":" + std::to_string(line) + ")";
        // A failing call inside the frame would otherwise print 60 lines a second.
        if (gl().reported.insert(message).second) log(message);
    }
}

}  // namespace platform::detail
