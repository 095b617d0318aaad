#pragma once
// GLSL 330 sources of the renderer's programs. All of them share one vertex layout (Vertex)
// and one vertex shader; fragment shaders end with the same mask step.

#include <string>

namespace platform::detail {

[[nodiscard]] const std::string& vertexShaderSource();
// Flat colour, gradient, texture, and the rounded-box distance field of rectangles, circles
// and line segments.
[[nodiscard]] const std::string& mainFragmentSource();
// One pass of the separable Gaussian blur.
[[nodiscard]] const std::string& blurFragmentSource();
// A custom effect's kernel wrapped into a full fragment shader.
[[nodiscard]] std::string kernelFragmentSource(const std::string& kernel);

}  // namespace platform::detail
