#pragma once
// The fill effects known by name: the built-ins and those defined from kernels, each with its
// program once a GL context exists.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Effect.h"
#include "platform/display/Node.h"
#include "platform/render/ShaderProgram.h"

namespace platform::detail {

struct EffectDefinition {
    enum class Kind { Kernel, Blur };
    std::string name;
    Kind kind = Kind::Kernel;
    std::string kernel;
    std::vector<EffectParam> params;
    bool timeDependent = false;
    // Built on first use, per shape cut and mask count (index shaped * 3 + masks).
    std::array<std::unique_ptr<ShaderProgram>, 6> programs;
    bool failed = false;  // compiled and failed: drawn without the effect
};

[[nodiscard]] EffectDefinition* findEffect(const std::string& name);
// Returns false with `log` filled when the kernel does not compile (only checked with GL).
bool defineEffect(const std::string& name, const std::string& kernel, const std::vector<EffectParam>& params,
                  bool timeDependent, std::string* log);
// The program of a kernel effect, built when needed; nullptr when it cannot be built.
[[nodiscard]] ShaderProgram* effectProgram(EffectDefinition& effect, bool shaped, int masks);
// Grows whenever an effect is defined (again): drawn pictures that used it may be out of date.
[[nodiscard]] unsigned effectRevision();
// Forgets every program (context gone); definitions stay.
void dropEffectPrograms();

// The value a node gives a parameter: its own (clamped) or the default.
[[nodiscard]] float effectParamValue(const EffectDefinition& effect, const Node& node, std::size_t index);

}  // namespace platform::detail
