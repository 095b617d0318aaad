/*
 * Turns a vertex and a fragment source into one linked GL program and owns its name until
 * destruction. The program is stored with the context generation it was built in, and that pair
 * decides whether the name may still be deleted or counts as valid. A successful build has to come
 * before use and uniform, which do not check for one themselves.
 */
#include "platform/render/ShaderProgram.h"

#include <vector>

#include "platform/render/Gl.h"

namespace platform::detail {

namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating zero in the length and reports 0 when there is no log, so one zero
    // byte is the least that still reads as an empty string.
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return std::string(text.data());
}

GLuint compile(GLenum type, const std::string& source, std::string* log) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (log) *log = shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    // A new context may hand out the same number for another object, so a name from an older
    // generation is left alone.
    if (_program != 0 && glAlive() && _generation == glGeneration()) glDeleteProgram(_program);
}

bool ShaderProgram::build(const std::string& vertexSource, const std::string& fragmentSource,
                          std::string* log) {
    if (!glAlive()) {
        if (log) *log = "no GL context";
        return false;
    }
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, log);
    if (vs == 0) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Both are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (log) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
            glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
            *log = text.data();
        }
        glDeleteProgram(program);
        return false;
    }
    // The earlier program goes only after the new one has linked; a failed build leaves it and its
    // locations usable.
    if (_program != 0 && _generation == glGeneration()) glDeleteProgram(_program);
    _program = program;
    _generation = glGeneration();
    // Locations belong to one link and may differ in the next.
    _uniforms.clear();
    return true;
}

bool ShaderProgram::isValid() const {
    return _program != 0 && _generation == glGeneration() && glAlive();
}

void ShaderProgram::use() const {
    glCheck(glUseProgram(_program));
}

// A name the program lacks is cached as -1 too, which glUniform calls silently ignore.
int ShaderProgram::uniform(const char* name) {
    auto it = _uniforms.find(name);
    if (it != _uniforms.end()) return it->second;
    int location = glGetUniformLocation(_program, name);
    _uniforms.emplace(name, location);
    return location;
}

}  // namespace platform::detail
