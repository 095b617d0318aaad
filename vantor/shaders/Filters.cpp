#include "vantor/shaders/Filters.h"

namespace vantor {

namespace {

// Shared by the kernels: a pseudo-random value from 0 to 1 per pixel.
const char* const kHash = R"(
float filterHash(float a, float b) {
    return fract(sin(12.9898 * a + 78.233 * b) * 43758.5453);
}
)";

// An old print: lower contrast, a wash towards dark grey, a warm tint, a soft vignette, grain,
// and optionally grey. The texture's alpha is ignored: a print's outline comes from its mask.
const char* const kPhotoKernel = R"(
vec4 kernel(vec2 uv, vec2 texel, float t, vec4 params, vec2 pixel) {
    float fade = params.y, grain = params.z, greyscale = params.w;
    vec3 c = sampleTexture(uv).rgb;
    c = 0.5 + 0.9 * (c - 0.5);
    c = c + fade * (0.1 - c);
    c *= vec3(1.05, 1.02, 0.97);
    c *= 1.1;
    vec2 d = uv - vec2(0.5);
    c *= clamp(1.0 - 0.6 * dot(d, d), 0.8, 1.0);
    float n = filterHash(10.0 * pixel.x, 10.0 * pixel.y);
    c += (n - 0.5) * 0.18 * grain;
    float g = dot(c, vec3(0.299, 0.587, 0.114));
    c = c + greyscale * (vec3(g) - c);
    return vec4(c, 1.0);
}
)";

// A curved cathode-ray screen seen close up: shifted channels with faint ghosts, phosphor
// triads, row and column lines, a vignette, flicker and noise.
const char* const kCrtKernel = R"(
vec4 kernel(vec2 uv, vec2 texel, float t, vec4 params, vec2 pixel) {
    float warp = params.y, intensity = params.z;
    vec2 p = 2.0 * uv - 1.0;
    vec2 curved = vec2(p.x * (1.0 + 0.05 * warp * p.y * p.y), p.y * (1.0 + 0.4 * warp * p.x * p.x));
    vec2 cuv = curved * 0.5 + 0.5;
    // Beyond the curved edge the vignette has no value; the tube shows black there.
    if (cuv.x < 0.0 || cuv.y < 0.0 || cuv.x > 1.0 || cuv.y > 1.0) return vec4(0.0, 0.0, 0.0, 1.0);
    const float s = 0.0005;
    vec3 c;
    c.r = sampleTexture(cuv + vec2(s, s)).r;
    c.g = sampleTexture(cuv).g;
    c.b = sampleTexture(cuv - vec2(s, s)).b;
    c += 0.01;
    c.r += 0.03 * sampleTexture(cuv + vec2(0.0125 + s, -0.0135 + s)).r;
    c.g += 0.01875 * sampleTexture(cuv + vec2(-0.011, -0.01)).g;
    c.b += 0.03 * sampleTexture(cuv + vec2(-0.01 - s, -0.009 - s)).b;
    c = clamp(0.6 * c + 0.4 * c * c, 0.0, 1.0);
    c *= pow(16.0 * cuv.x * cuv.y * (1.0 - cuv.x) * (1.0 - cuv.y), 0.3);
    c *= 2.8;
    c *= 1.0 + 0.001 * sin(10.0 * t);
    float column = mod(pixel.x, 3.0);
    vec3 triad = column < 1.0 ? vec3(1.1, 0.9, 0.9) : column < 2.0 ? vec3(0.9, 1.1, 0.9) : vec3(0.9, 0.9, 1.1);
    c = (0.65 * c + 0.35 * c * triad) * 1.05;
    float row = mod(pixel.y, 3.0);
    c *= row < 1.0 ? 0.95 : row < 2.0 ? 1.0 : 0.9;
    float k = clamp((column - 1.0) * 2.0, 0.0, 1.0);
    c *= 1.0 - 0.85 * intensity * k;
    c = pow(max(c, vec3(0.0)), vec3(1.0 / 1.5));
    c += 0.05 * sampleTexture(cuv + vec2(0.0, 0.002)).rgb;
    c *= 1.0 + 0.03 * (filterHash(pixel.x, pixel.y) - 0.5);
    return vec4(c, 1.0);
}
)";

// A television set across the room: a strong barrel curve, misaligned beams, a burnt-in
// centre that lets what lies behind show through at the corners, rolling scan lines.
const char* const kTvKernel = R"(
vec4 kernel(vec2 uv, vec2 texel, float t, vec4 params, vec2 pixel) {
    float warp = params.y, m = params.z;
    vec2 fromCentre = uv - vec2(0.5);
    float d = length(fromCentre);
    vec2 cuv = vec2(fromCentre.x * (1.0 + 0.05 * warp * fromCentre.y * fromCentre.y),
                    fromCentre.y * (1.0 + 0.4 * warp * fromCentre.x * fromCentre.x)) + 0.5;
    vec4 c;
    c.r = sampleTexture(cuv + vec2(2.0 * texel.x * m, 0.0)).r;
    c.g = sampleTexture(cuv - vec2(0.0, texel.y * m)).g;
    c.b = sampleTexture(cuv - vec2(2.0 * texel.x * m, 0.0)).b;
    c.a = 1.0;
    c = clamp(0.5 * c + 0.6 * c * c, 0.0, 1.0);
    c *= 1.2 - 2.0 * d * d;
    c *= vec4(1.10, 1.00, 0.90, 1.0);
    c *= 1.8;
    c += 0.1 * sin(10.0 * t + cuv.y / texel.y);
    c += 0.01 * sin(150.0 * t);
    return c;
}
)";

}  // namespace

const FilterDefinition& Filters::photo() {
    static const FilterDefinition f{kPhoto,
                                    std::string(kHash) + kPhotoKernel,
                                    {{"aspectRatio", 1, 0, 10},
                                     {"fade", 0.15f, 0, 1},
                                     {"grain", 0.35f, 0, 1},
                                     {"greyscale", 0, 0, 1}},
                                    false};
    return f;
}

const FilterDefinition& Filters::crt() {
    static const FilterDefinition f{kCrt,
                                    std::string(kHash) + kCrtKernel,
                                    {{"aspectRatio", 1.77f, 0, 10}, {"warp", 0.2f, 0, 2}, {"intensity", 1, 0, 2}}};
    return f;
}

const FilterDefinition& Filters::tv() {
    static const FilterDefinition f{
        kTv, kTvKernel, {{"scanlines", 4000, 0, 10000}, {"warp", 3.2f, -5, 5}, {"misalignment", 0.3f, 0, 1}}};
    return f;
}

bool Filters::define(const FilterDefinition& filter) {
    if (platform::Effect::isDefined(filter.name)) return true;
    return platform::Effect::define(filter.name, filter.kernel, filter.params, filter.timeDependent);
}

}  // namespace vantor
