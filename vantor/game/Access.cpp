/*
 * Reads the player's aids from the settings on each call and replaces unusable values with
 * defaults.
 */
#include "vantor/game/Access.h"

#include <algorithm>

#include "vantor/core/Vantor.h"
#include "vantor/game/Settings.h"

namespace vantor {

namespace {

// Empty also while there is no settings object, so the readers below then take their defaults.
std::optional<Json> setting(const std::string& key) {
    auto& app = Vantor::instance();
    return app.Settings ? app.Settings->get(key) : std::nullopt;
}

}  // namespace

bool Access::isOn(const std::string& key) {
    auto value = setting(key);
    // The type is checked first because get<bool>() throws on other types; a stored 1 or "true"
    // reads as off.
    return value && value->is_boolean() && value->get<bool>();
}

std::string Access::captionSize() {
    auto value = setting(kCaptionSize);
    if (value && value->is_string())
        for (const Size& size : kSizes)
            if (*value == size.value) return size.value;
    return kSizes[0].value;
}

float Access::captionScale() {
    const std::string chosen = captionSize();
    for (const Size& size : kSizes)
        if (chosen == size.value) return size.scale;
    return 1;
}

float Access::captionBackground() {
    auto value = setting(kCaptionBackground);
    if (!value || !value->is_number()) return kCaptionBackgroundDefault;
    const double opacity = value->get<double>();
    // A negative value gives 0.75, not 0, while 1.5 is cut to 1.
    if (!(opacity >= 0)) return kCaptionBackgroundDefault;  // NaN as well
    return static_cast<float>(std::min(opacity, 1.0));
}

}  // namespace vantor
