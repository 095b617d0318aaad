/*
 * Keeps a name-to-definition table of fill effects and builds their shader programs on demand. The
 * table is filled with the built-ins at its first use; defineEffect adds to it or replaces an
 * entry, and effectProgram turns a kernel entry into one of six program variants, compiled once
 * and kept. dropEffectPrograms must run when the context goes, so that the next effectProgram call
 * compiles again.
 */
#include "platform/render/EffectRegistry.h"

#include <algorithm>
#include <map>

#include "platform/core/Runtime.h"
#include "platform/render/Gl.h"
#include "platform/render/Shaders.h"

namespace platform::detail {

namespace {

unsigned g_effectRevision = 0;

// The weights add up to 1, so white stays white; pure green (0, 1, 0) becomes a grey of 0.587.
const char* kGrayscale = R"(
vec4 kernel(vec2 uv, vec2 texel, float t, vec4 params, vec2 pixel) {
    vec4 c = sampleTexture(uv);
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    return vec4(vec3(g), c.a);
}
)";

// Full inside innerRadius, gone beyond outerRadius (distances from the centre, in uv units).
const char* kVignetteMask = R"(
vec4 kernel(vec2 uv, vec2 texel, float t, vec4 params, vec2 pixel) {
    vec4 c = sampleTexture(uv);
    float d = distance(uv, vec2(0.5));
    float inner = params.x, outer = max(params.y, params.x + 1e-4);
    c.a *= 1.0 - smoothstep(inner, outer, d);
    return c;
}
)";

std::map<std::string, EffectDefinition>& makeBuiltIns() {
    static std::map<std::string, EffectDefinition> effects;
    EffectDefinition blur;
    blur.name = "filter.blurGaussian";
    blur.kind = EffectDefinition::Kind::Blur;
    blur.params = {{"horizontal.blurSize", 5, 0, 64},
                   {"horizontal.sigma", 128, 0.1f, 1024},
                   {"vertical.blurSize", 5, 0, 64},
                   {"vertical.sigma", 128, 0.1f, 1024}};
    effects.emplace(blur.name, std::move(blur));

    EffectDefinition grey;
    grey.name = "filter.grayscale";
    grey.kernel = kGrayscale;
    effects.emplace(grey.name, std::move(grey));

    EffectDefinition vignette;
    vignette.name = "filter.vignetteMask";
    vignette.kernel = kVignetteMask;
    vignette.params = {{"innerRadius", 0.25f, 0, 1}, {"outerRadius", 0.5f, 0, 1}};
    effects.emplace(vignette.name, std::move(vignette));
    return effects;
}

std::map<std::string, EffectDefinition>& effects() {
    static std::map<std::string, EffectDefinition>& e = makeBuiltIns();
    return e;
}

// Stores the program only when it builds, so a failure leaves the slot as it was. masks must be 0
// to 2: shaped with two masks gives index 3 + 2 = 5, the last of the six.
bool compile(EffectDefinition& effect, bool shaped, int masks, std::string* log) {
    auto program = std::make_unique<ShaderProgram>();
    if (!program->build(vertexShaderSource(), kernelFragmentSource(effect.kernel, shaped, masks), log))
        return false;
    effect.programs[static_cast<std::size_t>((shaped ? 3 : 0) + masks)] = std::move(program);
    return true;
}

}  // namespace

// The pointer stays valid while other effects are added, since std::map does not move its entries;
// redefining the same name changes what it points to.
EffectDefinition* findEffect(const std::string& name) {
    auto it = effects().find(name);
    return it == effects().end() ? nullptr : &it->second;
}

bool defineEffect(const std::string& name, const std::string& kernel, const std::vector<EffectParam>& params,
                  bool timeDependent, std::string* log) {
    if (name.empty()) {
        if (log) *log = "an effect needs a name";
        return false;
    }
    // The kernel receives its parameters in a single vec4.
    if (params.size() > 4) {
        if (log) *log = "an effect takes at most four parameters";
        return false;
    }
    auto existing = findEffect(name);
    if (existing && existing->kind == EffectDefinition::Kind::Blur) {
        if (log) *log = "the built-in blur cannot be redefined";
        return false;
    }
    EffectDefinition effect;
    effect.name = name;
    effect.kernel = kernel;
    effect.params = params;
    effect.timeDependent = timeDependent;
    // Without a context the kernel is compiled at its first use instead.
    if (glAlive() && !compile(effect, false, 0, log)) return false;
    // Reached only after the checks above have passed, so a rejected redefinition leaves the old
    // effect in place. Replacing an entry also destroys its old programs, so pointers from
    // effectProgram for that name end here.
    effects()[name] = std::move(effect);
    ++g_effectRevision;
    return true;
}

unsigned effectRevision() {
    return g_effectRevision;
}

ShaderProgram* effectProgram(EffectDefinition& effect, bool shaped, int masks) {
    if (effect.kind != EffectDefinition::Kind::Kernel || effect.failed) return nullptr;
    masks = std::clamp(masks, 0, 2);
    auto& slot = effect.programs[static_cast<std::size_t>((shaped ? 3 : 0) + masks)];
    if (slot && slot->isValid()) return slot.get();
    std::string message;
    if (!compile(effect, shaped, masks, &message)) {
        // One failing variant marks the whole effect, so the others are not tried either and the
        // message is logged once. Redefining the effect or calling dropEffectPrograms clears the
        // mark.
        effect.failed = true;
        log("Effect error: \"" + effect.name + "\" does not compile: " + message);
        return nullptr;
    }
    return slot.get();
}

void dropEffectPrograms() {
    for (auto& [name, effect] : effects()) {
        for (auto& program : effect.programs) program.reset();
        effect.failed = false;
    }
}

float effectParamValue(const EffectDefinition& effect, const Node& node, std::size_t index) {
    if (index >= effect.params.size()) return 0;
    return node.effectParam(effect.params[index].name);
}

}  // namespace platform::detail
