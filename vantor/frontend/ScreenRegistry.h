#pragma once
// Screens and popups by name. The table naming each one sits above them all, in
// screens/ScreenRegistry.cpp, so the menu layer's base never includes what it opens.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantor {

using Json = nlohmann::json;

class Popup;
class Screen;

class ScreenRegistry {
public:
    // Null for an unknown name.
    [[nodiscard]] static std::unique_ptr<Screen> createScreen(const std::string& name);
    [[nodiscard]] static std::unique_ptr<Popup> createPopup(const std::string& name, Json options);
    [[nodiscard]] static std::vector<std::string> screenNames();
    [[nodiscard]] static std::vector<std::string> popupNames();
};

}  // namespace vantor
