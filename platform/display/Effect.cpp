/*
 * Passes effect definitions and lookups by name on to the render registry, and turns a failed
 * definition into a single console line.
 */
#include "platform/display/Effect.h"

#include "platform/core/Runtime.h"
#include "platform/render/EffectRegistry.h"

namespace platform {

bool Effect::define(const std::string& name, const std::string& kernel,
                    const std::vector<EffectParam>& params, bool timeDependent) {
    std::string message;
    if (!detail::defineEffect(name, kernel, params, timeDependent, &message)) {
        // The compiler's log spans lines; the console gets it as one.
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        // Trailing newlines and spaces are already gone, so "a\nb\n" is logged as "a b" with no
        // blank at its end.
        for (auto& c : message)
            if (c == '\n') c = ' ';
        log("Effect error: \"" + name + "\" is not defined: " + message);
        return false;
    }
    return true;
}

bool Effect::isDefined(const std::string& name) {
    return detail::findEffect(name) != nullptr;
}

// Points into the registry's own entry rather than at a copy; null means the name is unknown.
const std::vector<EffectParam>* Effect::params(const std::string& name) {
    auto* effect = detail::findEffect(name);
    return effect ? &effect->params : nullptr;
}

}  // namespace platform
