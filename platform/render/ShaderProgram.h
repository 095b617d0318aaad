#pragma once
// A linked GLSL program with its uniform locations looked up once.

#include <string>
#include <unordered_map>

namespace platform::detail {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ~ShaderProgram();

    // Compiles and links; on failure keeps nothing and fills `log` with the compiler's message.
    bool build(const std::string& vertexSource, const std::string& fragmentSource, std::string* log);
    [[nodiscard]] bool isValid() const;
    void use() const;
    [[nodiscard]] int uniform(const char* name);
    [[nodiscard]] unsigned id() const { return _program; }

private:
    unsigned _program = 0;
    unsigned _generation = 0;
    std::unordered_map<std::string, int> _uniforms;
};

}  // namespace platform::detail
