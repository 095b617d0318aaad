#include "platform/render/Shaders.h"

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

const char* kCommon = R"(#version 330 core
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
uniform int u_maskCount;
uniform sampler2D u_mask0;
uniform sampler2D u_mask1;
uniform vec3 u_mask0Row0;
uniform vec3 u_mask0Row1;
uniform vec3 u_mask1Row0;
uniform vec3 u_mask1Row1;

float _maskAt(sampler2D m, vec3 row0, vec3 row1) {
    vec3 p = vec3(gl_FragCoord.xy, 1.0);
    vec2 uv = vec2(dot(row0, p), dot(row1, p));
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return 0.0;
    return dot(texture(m, uv).rgb, vec3(0.299, 0.587, 0.114));
}

float _maskCoverage() {
    float c = 1.0;
    if (u_maskCount > 0) c *= _maskAt(u_mask0, u_mask0Row0, u_mask0Row1);
    if (u_maskCount > 1) c *= _maskAt(u_mask1, u_mask1Row0, u_mask1Row1);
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

const char* kMain = R"(
void main() {
    int mode = int(v_mode + 0.5);
    vec4 fill;
    if (mode == 1 || mode == 3) fill = texture(u_texture, v_uv) * _premultiply(v_colourA);
    else fill = _premultiply(mix(v_colourA, v_colourB, clamp(v_gradient, 0.0, 1.0)));
    vec4 colour = fill;
    if (mode >= 2) {
        float strokeCoverage;
        float inside = _shapeCoverage(strokeCoverage);
        colour = fill * inside;
        colour = _premultiply(v_stroke) * strokeCoverage + colour * (1.0 - strokeCoverage);
    }
    o_colour = colour * _maskCoverage();
}
)";

const char* kBlur = R"(
uniform vec4 u_uvRect;
uniform vec2 u_texel;
uniform vec2 u_direction;
uniform float u_radius;
uniform float u_sigma;

vec4 _samplePremultiplied(vec2 uv) {
    uv = clamp(uv, 0.5 * u_texel, 1.0 - 0.5 * u_texel);
    return texture(u_texture, mix(u_uvRect.xy, u_uvRect.zw, uv));
}

void main() {
    int radius = int(clamp(u_radius, 0.0, 64.0) + 0.5);
    float sigma = max(u_sigma, 0.01);
    vec2 step = u_direction * u_texel;
    vec4 sum = _samplePremultiplied(v_uv);
    float total = 1.0;
    // Pairs of taps read through one bilinear fetch placed between them.
    for (int i = 1; i <= radius; i += 2) {
        float w0 = exp(-float(i * i) / (2.0 * sigma * sigma));
        float w1 = i + 1 <= radius ? exp(-float((i + 1) * (i + 1)) / (2.0 * sigma * sigma)) : 0.0;
        float w = w0 + w1;
        float offset = (float(i) * w0 + float(i + 1) * w1) / w;
        sum += w * (_samplePremultiplied(v_uv + step * offset) + _samplePremultiplied(v_uv - step * offset));
        total += 2.0 * w;
    }
    vec4 colour = sum / total * _premultiply(v_colourA);
    int mode = int(v_mode + 0.5);
    if (mode >= 2) {
        float strokeCoverage;
        colour *= _shapeCoverage(strokeCoverage);
    }
    o_colour = colour * _maskCoverage();
}
)";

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

const char* kKernelTail = R"(
void main() {
    vec4 colour = clamp(kernel(v_uv, u_texel, u_time, u_params, gl_FragCoord.xy), 0.0, 1.0) * v_colourA;
    colour = _premultiply(colour);
    int mode = int(v_mode + 0.5);
    if (mode >= 2) {
        float strokeCoverage;
        colour *= _shapeCoverage(strokeCoverage);
    }
    o_colour = colour * _maskCoverage();
}
)";

}  // namespace

const std::string& vertexShaderSource() {
    static const std::string s = kVertex;
    return s;
}

const std::string& mainFragmentSource() {
    static const std::string s = std::string(kCommon) + kMain;
    return s;
}

const std::string& blurFragmentSource() {
    static const std::string s = std::string(kCommon) + kBlur;
    return s;
}

std::string kernelFragmentSource(const std::string& kernel) {
    return std::string(kCommon) + kKernelHead + kernel + "\n#line 100000\n" + kKernelTail;
}

}  // namespace platform::detail
