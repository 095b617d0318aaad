#pragma once
// GLSL 330 sources of the renderer's programs. All of them share one vertex layout (Vertex)
// and one vertex shader; fragment shaders end with the same mask step.

#include <string>

namespace platform::detail {

// Every fragment program is built per number of active masks (0 to 2), and `shaped` ones also
// cut a rounded box out of their quad.
[[nodiscard]] const std::string& vertexShaderSource();
// Mode 0: flat or gradient colour; 1: texture times colour; 2: rounded-box distance field
// (rectangles, circles, line segments) in a flat or gradient colour; 3: the same filled with a
// texture.
[[nodiscard]] std::string mainFragmentSource(int mode, int masks);
// One pass of the separable Gaussian blur; `spread` reads two rows for every tap.
[[nodiscard]] std::string blurFragmentSource(bool shaped, int masks, bool spread);
// A custom effect's kernel wrapped into a full fragment shader.
[[nodiscard]] std::string kernelFragmentSource(const std::string& kernel, bool shaped, int masks);

}  // namespace platform::detail
