/*
 * Holds the GLSL text of the renderer and joins it into complete shaders on request. A fragment
 * shader is a header of defines, the shared declarations and helpers, and then one body: plain
 * drawing, blur or a custom kernel. MODE and MASKS are fixed in the text, so each combination is a
 * separate program without the branches it does not need. Colours leave every body premultiplied,
 * after any shape and mask coverage has been multiplied in.
 */
#include "platform/render/Shaders.h"

#include <string>

namespace platform::detail {

namespace {

// Vertex: position in target pixels, local shape coordinates, shape (half width, half height,
// corner radius, stroke width), fill colours A and B (straight alpha), stroke colour, texture
// coordinate, and (mode, gradient position).
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec4 a_shape;
layout(location = 3) in vec4 a_colourA;
layout(location = 4) in vec4 a_colourB;
layout(location = 5) in vec4 a_stroke;
layout(location = 6) in vec2 a_uv;
layout(location = 7) in vec2 a_misc;
uniform vec2 u_targetSize;
out vec2 v_local;
flat out vec4 v_shape;
out vec4 v_colourA;
flat out vec4 v_colourB;
flat out vec4 v_stroke;
out vec2 v_uv;
flat out float v_mode;
out float v_gradient;
void main() {
    // Targets store their top row first, so y grows upwards in clip space from row 0.
    gl_Position = vec4(a_position / u_targetSize * 2.0 - 1.0, 0.0, 1.0);
    v_local = a_local;
    v_shape = a_shape;
    v_colourA = a_colourA;
    v_colourB = a_colourB;
    v_stroke = a_stroke;
    v_uv = a_uv;
    v_mode = a_misc.x;
    v_gradient = a_misc.y;
}
)";

// Inputs must match the vertex shader's outputs in name, type and flat qualifier, or linking
// fails. The box distance is negative inside and is divided by its change per pixel: at one unit
// per pixel, d = -0.5 gives coverage 1, d = 0 gives 0.5 and d = 0.5 gives 0. The 1e-4 floor avoids
// dividing by zero where the distance is flat. A stroke is centred on the edge, so width 4 reaches
// 2 units to either side. Masks count by the luminance of their colour, and outside its own area a
// mask hides everything.
const char* kCommon = R"(
in vec2 v_local;
flat in vec4 v_shape;
in vec4 v_colourA;
flat in vec4 v_colourB;
flat in vec4 v_stroke;
in vec2 v_uv;
flat in float v_mode;
in float v_gradient;
out vec4 o_colour;
uniform sampler2D u_texture;
#if MASKS > 0
uniform sampler2D u_mask0;
uniform vec3 u_mask0Row0;
uniform vec3 u_mask0Row1;
#endif
#if MASKS > 1
uniform sampler2D u_mask1;
uniform vec3 u_mask1Row0;
uniform vec3 u_mask1Row1;
#endif

float _maskAt(sampler2D m, vec3 row0, vec3 row1) {
    vec3 p = vec3(gl_FragCoord.xy, 1.0);
    vec2 uv = vec2(dot(row0, p), dot(row1, p));
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return 0.0;
    return dot(texture(m, uv).rgb, vec3(0.299, 0.587, 0.114));
}

// Programs are compiled per mask count: a software rasteriser runs both sides of every branch.
float _maskCoverage() {
    float c = 1.0;
#if MASKS > 0
    c *= _maskAt(u_mask0, u_mask0Row0, u_mask0Row1);
#endif
#if MASKS > 1
    c *= _maskAt(u_mask1, u_mask1Row0, u_mask1Row1);
#endif
    return c;
}

float _roundBox(vec2 p, vec2 halfSize, float radius) {
    radius = min(radius, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

// Coverage of the shape's inside, anti-aliased over about one pixel.
float _shapeCoverage(out float strokeCoverage) {
    float d = _roundBox(v_local, v_shape.xy, v_shape.z);
    float w = max(length(vec2(dFdx(d), dFdy(d))), 1e-4);
    strokeCoverage = 0.0;
    if (v_shape.w > 0.0) strokeCoverage = clamp(0.5 - (abs(d) - v_shape.w * 0.5) / w, 0.0, 1.0);
    return clamp(0.5 - d / w, 0.0, 1.0);
}

vec4 _premultiply(vec4 c) { return vec4(c.rgb * c.a, c.a); }
)";

// MODE 0: flat or gradient colour; 1: texture times colour; 2: rounded-box shape in a flat or
// gradient colour; 3: rounded-box shape filled with a texture.
const char* kMain = R"(
void main() {
#if MODE == 1 || MODE == 3
    vec4 fill = texture(u_texture, v_uv) * _premultiply(v_colourA);
#else
    vec4 fill = _premultiply(mix(v_colourA, v_colourB, clamp(v_gradient, 0.0, 1.0)));
#endif
#if MODE >= 2
    float strokeCoverage;
    float inside = _shapeCoverage(strokeCoverage);
    vec4 colour = _premultiply(v_stroke) * strokeCoverage + fill * inside * (1.0 - strokeCoverage);
#else
    vec4 colour = fill;
#endif
#if MASKS > 0
    colour *= _maskCoverage();
#endif
    o_colour = colour;
}
)";

// Weights and offsets come from the CPU, already paired so one bilinear fetch reads two texels.
const char* kBlur = R"(
uniform vec4 u_uvRect;
uniform vec2 u_texel;
uniform vec2 u_direction;
uniform int u_taps;
uniform float u_offsets[33];
uniform float u_weights[33];
#if SPREAD
uniform float u_spread;  // texels between the two rows read for each tap
#endif

vec4 _fetch(vec2 uv) {
    uv = clamp(uv, 0.5 * u_texel, 1.0 - 0.5 * u_texel);
    return texture(u_texture, mix(u_uvRect.xy, u_uvRect.zw, uv));
}

vec4 _samplePremultiplied(vec2 uv) {
#if SPREAD
    vec2 d = vec2(0.0, u_spread * u_texel.y);
    return 0.5 * (_fetch(uv - d) + _fetch(uv + d));
#else
    return _fetch(uv);
#endif
}

void main() {
    vec2 step = u_direction * u_texel;
    vec4 sum = _samplePremultiplied(v_uv) * u_weights[0];
    for (int i = 1; i < u_taps; ++i) {
        vec2 d = step * u_offsets[i];
        sum += u_weights[i] * (_samplePremultiplied(v_uv + d) + _samplePremultiplied(v_uv - d));
    }
    vec4 colour = sum * _premultiply(v_colourA);
#if MODE >= 2
    float strokeCoverage;
    colour *= _shapeCoverage(strokeCoverage);
#endif
#if MASKS > 0
    colour *= _maskCoverage();
#endif
    o_colour = colour;
}
)";

// Kernels work in straight alpha, so samples are divided by their alpha, with fully transparent
// ones returned as zero to avoid dividing by 0. Coordinates run from 0 to 1 within u_uvRect and
// stop half a texel from its edges, which keeps bilinear filtering from mixing in what lies beside
// it. The closing line directive makes compiler messages count from the kernel's own first line.
const char* kKernelHead = R"(
uniform vec4 u_uvRect;
uniform vec2 u_texel;
uniform float u_time;
uniform vec4 u_params;

vec4 sampleTexture(vec2 uv) {
    uv = clamp(uv, 0.5 * u_texel, 1.0 - 0.5 * u_texel);
    vec4 c = texture(u_texture, mix(u_uvRect.xy, u_uvRect.zw, uv));
    return c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
}
#line 1
)";

// The kernel text has to define kernel with these five arguments, returning a straight-alpha
// colour. Its result is clamped before the tint and premultiplied before coverage, since coverage
// must scale colour and alpha alike.
const char* kKernelTail = R"(
void main() {
    vec4 colour = clamp(kernel(v_uv, u_texel, u_time, u_params, gl_FragCoord.xy), 0.0, 1.0) * v_colourA;
    colour = _premultiply(colour);
#if MODE >= 2
    float strokeCoverage;
    colour *= _shapeCoverage(strokeCoverage);
#endif
#if MASKS > 0
    colour *= _maskCoverage();
#endif
    o_colour = colour;
}
)";

}  // namespace

const std::string& vertexShaderSource() {
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const std::string s = kVertex;
    return s;
}

namespace {

// Has to start the source, because GLSL accepts nothing but comments and white space before the
// version line. Mode 3 with one mask gives MODE 3 and MASKS 1, which switches on the texture fill,
// the shape and u_mask0.
std::string header(int mode, int masks) {
    return "#version 330 core\n#define MODE " + std::to_string(mode) + "\n#define MASKS " +
           std::to_string(masks) + "\n";
}

}  // namespace

std::string mainFragmentSource(int mode, int masks) {
    return header(mode, masks) + kCommon + kMain;
}

// The body only asks whether MODE is at least 2, so 2 stands for shaped and 1 for a plain quad.
// SPREAD is defined either way, as GLSL does not read an undefined name in a condition as 0.
std::string blurFragmentSource(bool shaped, int masks, bool spread) {
    return header(shaped ? 2 : 1, masks) + "#define SPREAD " + (spread ? "1" : "0") + "\n" + kCommon + kBlur;
}

// The newline ahead of the second line directive ends a kernel whose last line has none. Numbering
// from 100000 sets errors in the wrapper's tail apart from those in the kernel.
std::string kernelFragmentSource(const std::string& kernel, bool shaped, int masks) {
    return header(shaped ? 2 : 1, masks) + kCommon + kKernelHead + kernel + "\n#line 100000\n" + kKernelTail;
}

}  // namespace platform::detail
