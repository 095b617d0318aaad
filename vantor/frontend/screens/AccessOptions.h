#pragma once
// The aids screen, "access", reached from the options screen: the player's opt-in help, each
// control one row of a title and a check box, selector or slider that stores its setting at
// once. Every aid is off until the player turns it on here.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantor/frontend/Screen.h"

namespace vantor {

class AccessOptions : public Screen {
public:
    static constexpr const char* kName = "access";
    // The first row's y and the step down to the next (centred coordinates).
    static constexpr float kFirstRow = -80;
    static constexpr float kRowStep = 22;

    AccessOptions();
    // Loads every control from the settings (without callbacks: nothing is stored by looking),
    // then the base show.
    void show() override;

protected:
    // One row each, placed below the rows before it: a title on the left and the control.
    // `id` names the row: "<id>-title" and "<id>-check", "<id>-selector" or "<id>-slider".
    void addToggle(const std::string& id, const std::string& title, const std::string& key);
    // `entries` are {name, value}; the stored value selects the entry, the first when none matches.
    void addChoice(const std::string& id, const std::string& title, const std::string& key, Json entries);
    // A 0-to-1 value; `fallback` is shown while nothing valid is stored.
    void addLevel(const std::string& id, const std::string& title, const std::string& key, double fallback);

private:
    void _addTitle(const std::string& id, const std::string& title);

    float _nextRow = kFirstRow;
    // What show() does for each row, in row order.
    std::vector<std::function<void()>> _loaders;
};

}  // namespace vantor
