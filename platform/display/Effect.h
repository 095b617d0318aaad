#pragma once
// Fill effects. Built in: "filter.blurGaussian" (horizontal.blurSize, horizontal.sigma,
// vertical.blurSize, vertical.sigma), "filter.vignetteMask" (innerRadius, outerRadius),
// "filter.grayscale". Custom effects come from a GLSL 330 kernel.

#include <string>
#include <vector>

namespace platform {

struct EffectParam {
    std::string name;
    float defaultValue = 0, minimum = 0, maximum = 1;
};

class Effect {
public:
    // `kernel` is GLSL source defining
    //   vec4 kernel(vec2 uv, vec2 texel, float t, vec4 params, vec2 pixel)
    // which may call `vec4 sampleTexture(vec2 uv)` (clamped to the edge texel). `pixel` is the
    // position on the render target in pixels with centres at half-units; t is the running time
    // in seconds. The result is multiplied by the node's colour and alpha. Up to four params,
    // carried in order as params.x..w. A time-dependent effect redraws its nodes every frame.
    // Returns false (with a console line giving the compiler's message) when it does not compile.
    static bool define(const std::string& name, const std::string& kernel,
                       const std::vector<EffectParam>& params, bool timeDependent);
    [[nodiscard]] static bool isDefined(const std::string& name);
    [[nodiscard]] static const std::vector<EffectParam>* params(const std::string& name);
};

}  // namespace platform
