/*
 * Builds a screen of rows, each a title and a control bound to one settings key. addToggle,
 * addChoice and addLevel share a pattern: place the title and control at _nextRow, store a change
 * as soon as the control reports it, add a loader that puts the stored value back into the
 * control, and move _nextRow on. show runs the loaders before the screen appears, so the controls
 * follow the settings and keep no separate state.
 */
#include "vantor/frontend/screens/AccessOptions.h"

#include <algorithm>

#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/widgets/CheckBox.h"
#include "vantor/frontend/widgets/Selector.h"
#include "vantor/frontend/widgets/Slider.h"
#include "vantor/game/Access.h"
#include "vantor/game/Settings.h"

namespace vantor {

namespace {

// The titles end just left of the controls, which start at x 10.
constexpr float kTitleX = -90, kTitleWidth = 180;
// Controls are placed by their centre, so half the width is added to this edge: a check box goes
// to x 20, a selector or slider to x 60. The titles, centred on -90 and 180 wide, end at x 0.
constexpr float kControlLeft = 10;
constexpr float kCheckSize = 20, kSelectorWidth = 100, kSliderWidth = 100;

// Without a settings object this reads as nothing stored, and the choice and level loaders then
// use their defaults.
std::optional<Json> setting(const std::string& key) {
    auto& app = Vantor::instance();
    return app.Settings ? app.Settings->get(key) : std::nullopt;
}

void store(const std::string& key, const Json& value) {
    auto& app = Vantor::instance();
    if (app.Settings) app.Settings->set(key, value);
}

}  // namespace

AccessOptions::AccessOptions() : Screen(kName) {
    createWidget("image", {.values = {{"id", "back"},
                                      {"path", "game/frontend/images/mainMenu_dark.jpg"},
                                      {"xScale", 1.05},
                                      {"yScale", 1.05}}});
    createWidget("label", {.values = {{"id", "title"}, {"text", "Access"}, {"font", font("label")}, {"fontSize", 40},
                                      {"y", -120}}});

    // The order of these calls is the order of the rows, since each takes the current _nextRow and
    // advances it.
    addToggle("reveal", "Show Hotspots (hold Q)", Access::kReveal);
    addToggle("hints", "Hints in the Menu", Access::kHints);
    addToggle("captionLog", "Caption Log in the Menu", Access::kCaptionLog);
    // The selector gets name and value records; addChoice stores the "value" part, not the name or
    // the position.
    Json sizes = Json::array();
    for (const Access::Size& size : Access::kSizes) sizes.push_back({{"name", size.name}, {"value", size.value}});
    addChoice("captionSize", "Caption Size", Access::kCaptionSize, std::move(sizes));
    addLevel("captionBackground", "Caption Backing", Access::kCaptionBackground, Access::kCaptionBackgroundDefault);
    addToggle("reducedFlashes", "Reduced Flashes", Access::kReducedFlashes);
    addToggle("keyboardPlay", "Keyboard and Controller Play", Access::kKeyboardPlay);
    addToggle("readAloud", "Read Captions Aloud", Access::kReadAloud);

    // Changes are stored as they are made, so Back has nothing left to save.
    createWidget("button", {.values = {{"id", "back"},
                                       {"text", "Back"},
                                       {"font", font("button")},
                                       {"fontSize", 20},
                                       {"align", "left"},
                                       {"x", -160},
                                       {"y", 120}},
                            .onRelease = [](const std::string&, WidgetAt) {
                                if (Frontend* f = Vantor::instance().Frontend.get()) f->showScreen("options");
                            }});
}

// Leaves _nextRow alone, because the control that belongs to the title still has to go on the same
// row; the calling method advances it.
void AccessOptions::_addTitle(const std::string& id, const std::string& title) {
    createWidget("label", {.values = {{"id", id + "-title"},
                                      {"text", title},
                                      {"font", font("label")},
                                      {"fontSize", 12},
                                      {"width", kTitleWidth},
                                      {"align", "right"},
                                      {"shadowHeight", 0.5},
                                      {"x", kTitleX},
                                      {"y", _nextRow}}});
}

// The callback and the loader hold the key by value, as both run after this call's arguments are
// gone. The first state and every reload go through Access::isOn, so they follow the same rule.
void AccessOptions::addToggle(const std::string& id, const std::string& title, const std::string& key) {
    _addTitle(id, title);
    const std::string widget = id + "-check";
    createWidget("checkBox", {.values = {{"id", widget},
                                         {"width", kCheckSize},
                                         {"height", kCheckSize},
                                         {"checked", Access::isOn(key)},
                                         {"x", kControlLeft + kCheckSize / 2},
                                         {"y", _nextRow}},
                              .onStateChange = [key](const std::string&, bool checked) { store(key, checked); }});
    // The box is looked up by id on each run, and a missing or differently typed widget is passed
    // over.
    _loaders.push_back([this, widget, key] {
        if (auto* box = dynamic_cast<CheckBox*>(getWidget(widget))) box->setChecked(Access::isOn(key), true);
    });
    _nextRow += kRowStep;
}

// The entries are needed twice: the widget's record is filled from them first, and only then are
// they moved into the loader, which compares them with the stored value.
void AccessOptions::addChoice(const std::string& id, const std::string& title, const std::string& key,
                              Json entries) {
    _addTitle(id, title);
    const std::string widget = id + "-selector";
    createWidget("selector", {.values = {{"id", widget},
                                         {"selections", entries},
                                         {"width", kSelectorWidth},
                                         {"font", font("label")},
                                         {"x", kControlLeft + kSelectorWidth / 2},
                                         {"y", _nextRow}},
                              .onSelectionChange = [key](const std::string&, const Json& entry) {
                                  if (entry.is_object() && entry.contains("value")) store(key, entry["value"]);
                              }});
    _loaders.push_back([this, widget, key, entries = std::move(entries)] {
        auto* selector = dynamic_cast<Selector*>(getWidget(widget));
        if (!selector) return;
        // Selections count from 1. Nothing stored, or a value that matches no entry, leaves the
        // first one selected; a match at index 2 selects 3.
        int index = 1;
        const auto stored = setting(key);
        // Testing stored in the loop condition keeps the comparison from reading an empty
        // optional.
        for (std::size_t i = 0; stored && i < entries.size(); ++i)
            if (entries[i].value("value", Json()) == *stored) index = static_cast<int>(i) + 1;
        selector->setSelection(index, true);
    });
    _nextRow += kRowStep;
}

// Levels run from 0 to 1 and are clamped both when stored and when loaded, so a stored 1.4 shows
// as 1. A missing value or one that is not a number shows the fallback, without writing it to the
// settings.
void AccessOptions::addLevel(const std::string& id, const std::string& title, const std::string& key,
                             double fallback) {
    _addTitle(id, title);
    const std::string widget = id + "-slider";
    createWidget("slider", {.values = {{"id", widget},
                                       {"width", kSliderWidth},
                                       {"height", 15},
                                       {"value", fallback},
                                       {"x", kControlLeft + kSliderWidth / 2},
                                       {"y", _nextRow}},
                            .onValueChange = [key](const std::string&, double value) {
                                store(key, std::clamp(value, 0.0, 1.0));
                            }});
    _loaders.push_back([this, widget, key, fallback] {
        auto* slider = dynamic_cast<Slider*>(getWidget(widget));
        if (!slider) return;
        const auto stored = setting(key);
        slider->setValue(stored && stored->is_number() ? std::clamp(stored->get<double>(), 0.0, 1.0) : fallback, true);
    });
    _nextRow += kRowStep;
}

// Loading comes first so that the screen opens with the current values, including settings changed
// elsewhere since it was built or last shown.
void AccessOptions::show() {
    for (const auto& load : _loaders) load();
    Screen::show();
}

}  // namespace vantor
