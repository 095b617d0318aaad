#pragma once
// The game's own fill filters, GPU kernels registered with the platform's effect registry:
// "filter.photo" ages a captured screen into an old print, "filter.crt" and "filter.tv" make a
// picture look like an old cathode-ray screen. A node uses one with setEffect(name) and sets
// its parameters by name. "crt" and "tv" flicker with the running time, so their nodes (and
// every snapshot holding them) redraw each frame; "photo" is still and redraws only on change.

#include <string>
#include <vector>

#include "platform/display/Effect.h"

namespace vantor {

struct FilterDefinition {
    std::string name;
    std::string kernel;  // GLSL, `vec4 kernel(vec2 uv, vec2 texel, float t, vec4 params, vec2 pixel)`
    std::vector<platform::EffectParam> params;
    bool timeDependent = true;  // reads the running time t, so its picture changes every frame
};

class Filters {
public:
    static constexpr const char* kPhoto = "filter.photo";
    static constexpr const char* kCrt = "filter.crt";
    static constexpr const char* kTv = "filter.tv";

    [[nodiscard]] static const FilterDefinition& photo();
    [[nodiscard]] static const FilterDefinition& crt();
    [[nodiscard]] static const FilterDefinition& tv();

    // Registers the filter once; false (with a console line) when its kernel does not compile.
    static bool define(const FilterDefinition& filter);
};

}  // namespace vantor
