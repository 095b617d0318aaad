// What the graphics driver says about itself, for the system information record.

#include "platform/native/Native.h"
#include "platform/render/Gl.h"

namespace platform::detail {

namespace {

std::string glText(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

int glInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Desktop GLSL has no precision qualifiers: its floats are IEEE single precision, which is
// "highp". Drivers that can say more (GL 4.1, or the ES 2 compatibility extension) are asked.
std::string fragmentPrecision() {
    if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_ES2_compatibility")) return "highp";
    for (const auto& [type, name] : {std::pair{GL_HIGH_FLOAT, "highp"}, std::pair{GL_MEDIUM_FLOAT, "mediump"}}) {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, type, range, &precision);
        if (precision > 0) return name;
    }
    return "lowp";
}

}  // namespace

GraphicsInfo queryGraphicsInfo() {
    GraphicsInfo info;
    info.vendor = glText(GL_VENDOR);
    info.version = glText(GL_VERSION);
    info.shadingLanguageVersion = glText(GL_SHADING_LANGUAGE_VERSION);
    info.maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    info.maxTextureUnits = glInteger(GL_MAX_TEXTURE_IMAGE_UNITS);
    info.shaderPrecision = fragmentPrecision();
    // Queries leave nothing for the renderer's own error checks to trip over.
    while (glGetError() != GL_NO_ERROR) {
    }
    return info;
}

}  // namespace platform::detail
