#pragma once
// A small dialog of the menu layer: a screen with a plain 90% black backdrop that takes all
// input while it is in front. Popups build every widget in their constructor from the options
// they are opened with.

#include <string>

#include <nlohmann/json.hpp>

#include "vantor/frontend/Screen.h"

namespace vantor {

class Popup : public Screen {
public:
    Popup(std::string name, Json options) : Screen(std::move(name), true), _options(std::move(options)) {}

protected:
    // The common pieces: a title in the label font at size 40, a wrapped and centred caption at
    // size 10, and buttons in the button font at size 20, width 150, centred.
    void addTitle(const std::string& text, float y, float wrapWidth = 0);
    void addCaption(const std::string& id, const std::string& text, float y);
    void addButton(const std::string& id, const std::string& text, float x, float y,
                   std::function<void()> action);
    // Closes this popup (the menu layer stays open).
    static void closeSelf();

    Json _options;
};

}  // namespace vantor
