/*
 * Builds the options page and carries each change of a control to the settings and to the audio,
 * the window or the frame rate. The constructor creates the widgets, and show() fills them from
 * the settings each time the page opens, so the two must agree on the widget ids and on having the
 * display rows on desktops only. The handlers find their category in the id of the widget that
 * calls them. Window sizes pass a check against the screen first, and a refused one sends the
 * selector on to another entry.
 */
#include "vantor/frontend/screens/Options.h"

#include <cstdio>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/native/Native.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/widgets/CheckBox.h"
#include "vantor/frontend/widgets/Selector.h"
#include "vantor/frontend/widgets/Slider.h"
#include "vantor/game/Settings.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

// One y for each sound category, used by the same index as kCategories and the titles in the
// constructor.
constexpr float kRows[] = {-60, -40, -20, 0};
constexpr float kFirstLinkY = -88, kLinkStep = 22;

// Turns a widget id into its category: "music-slider" without "-slider" is "music". An id that
// does not end in the suffix comes back unchanged. The sizes are compared first because the
// subtraction is unsigned and would wrap round for an id shorter than the suffix.
std::string withoutSuffix(const std::string& id, const std::string& suffix) {
    if (id.size() >= suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0)
        return id.substr(0, id.size() - suffix.size());
    return id;
}

// Empty when there are no settings at all, so callers handle that case and a value that is not
// there in the same way.
std::optional<Json> setting(const std::string& name) {
    auto& app = Vantor::instance();
    return app.Settings ? app.Settings->get(name) : std::nullopt;
}

// Does nothing without a settings object; the handlers still apply the change to the running game.
void store(const std::string& name, const Json& value) {
    auto& app = Vantor::instance();
    if (app.Settings) app.Settings->set(name, value);
}

// True only for a stored boolean true. A missing value or one of another type counts as false, so
// a category with no "-muted" entry is heard.
bool settingIsTrue(const std::string& name) {
    auto value = setting(name);
    return value && value->is_boolean() && value->get<bool>();
}

Frontend* frontend() {
    return Vantor::instance().Frontend.get();
}

}  // namespace

Json Options::_getResolutions() {
    // Two ints of at most 11 characters each, the three between them and the end mark come to 26,
    // so the text is never cut short.
    char own[64];
    std::snprintf(own, sizeof own, "%d x %d", platform::Window::screenPixelHeight(),
                  platform::Window::screenPixelWidth());
    // The order matters: the selector works with positions in this list, and resolutionIndexFor()
    // falls back to the first entry. A new size can go anywhere after it, since the settings hold
    // the size and not its position.
    return Json::array({
        {{"name", own}, {"value", {-1, -1}}},
        {{"name", "HD"}, {"value", {1280, 720}}},
        {{"name", "Full HD"}, {"value", {1920, 1080}}},
        {{"name", "2K"}, {"value", {2560, 1440}}},
        {{"name", "4K"}, {"value", {3840, 2160}}},
        {{"name", "Ultra Wide HD"}, {"value", {2560, 1080}}},
        {{"name", "Ultra Wide 2K"}, {"value", {3440, 1440}}},
        {{"name", "Laptop"}, {"value", {1440, 900}}},
    });
}

std::string Options::versionLine() {
    auto& app = Vantor::instance();
    // Reads one field of the build data as text. Strings are taken as they are, because dump()
    // would put quotes round them; other types, such as a number, go through dump(). A missing or
    // null field gives an empty text.
    auto field = [&](const char* key) -> std::string {
        if (!app.Build || !app.Build->is_object()) return "";
        auto it = app.Build->find(key);
        if (it == app.Build->end() || it->is_null()) return "";
        return it->is_string() ? it->get<std::string>() : it->dump();
    };
    // The separators stay even where a field is empty, so each part keeps its place in the line.
    return field("version") + " | " + field("number") + " | " + platform::Native::buildIdentifier() + " | " +
           field("type");
}

// Gives a position counted from 1, as the selector expects. A stored {1920, 1080} matches the
// entry at index 2 and gives 3; {800, 600} is not in the list and gives 1, as does a value that is
// missing, not an array or too short.
int Options::resolutionIndexFor(const std::optional<Json>& stored, const Json& resolutions) {
    int found = 1;
    if (!stored || !stored->is_array() || stored->size() < 2) return found;
    for (std::size_t i = 0; i < resolutions.size(); ++i) {
        const Json& value = resolutions[i]["value"];
        if (value.size() >= 2 && value[0] == (*stored)[0] && value[1] == (*stored)[1]) found = static_cast<int>(i) + 1;
    }
    return found;
}

void Options::volumeChanged(const std::string& id, double value) {
    const std::string category = withoutSuffix(id, "-slider");
    // The bottom end of the slider snaps to full silence. This comes before both uses, so the
    // stored volume and the one heard are the same.
    if (value < kSilentBelow) value = 0;
    store("volume-" + category, value);
    if (auto& audio = Vantor::instance().AudioManager) audio->setVolume(category, value);
}

void Options::muteChanged(const std::string& id, bool checked) {
    const std::string category = withoutSuffix(id, "-check");
    // Checked means the sound is on.
    store(category + "-muted", !checked);
    // The audio gets the same inverted value as the settings: a box that is unticked stores true
    // and mutes the category.
    if (auto& audio = Vantor::instance().AudioManager) audio->setMuted(category, !checked);
}

void Options::fullscreenChanged(bool checked) {
    store("display-fullscreen", checked);
    // The window follows the setting as read back, not the argument, so the two cannot differ.
    // Without a settings object the window therefore leaves full screen whatever the box says.
    platform::Window::setFullscreen(settingIsTrue("display-fullscreen"));
}

void Options::fpsChanged(const Json& entry) {
    // An entry without a numeric value is ignored as a whole: nothing is stored or written, and
    // the rate stays as it was.
    if (!entry.is_object() || !entry.contains("value") || !entry["value"].is_number()) return;
    const int fps = entry["value"].get<int>();
    store("display-fps", fps);
    (void)Utils::writeOutFile(std::to_string(fps), "fps", platform::Directory::Documents);
    // The rate changes at once. The setting and the "fps" file in the documents directory are
    // written first, and a failure to write the file does not hold up the change.
    platform::Runtime::setFps(fps);
}

// Returns whether the size was accepted. False means that nothing was stored or changed, and the
// selector's handler relies on it to move on to another entry.
bool Options::resolutionChanged(const Json& entry) {
    if (!entry.is_object() || !entry.contains("value")) return false;
    const int screenW = platform::Window::screenPixelWidth(), screenH = platform::Window::screenPixelHeight();
    // The result is empty when the value cannot be turned into a window size; that counts as a
    // refusal, like a size too large for the screen.
    auto size = Vantor::windowSizeFor(entry["value"], screenW, screenH);
    if (!size) return false;
    // isInitialised() is tested first, so the options are read only from a runtime that is already
    // up.
    const bool offscreen = platform::Runtime::isInitialised() && platform::Runtime::options().headless;
    // A window larger than the display would hang off its edges: refused, nothing changes.
    // (An offscreen run's display is a stand-in, so there the size is only stored.)
    if (!offscreen && screenW > 0 && screenH > 0 && (size->first > screenW || size->second > screenH)) {
        platform::log("Display: " + std::to_string(size->first) + " x " + std::to_string(size->second) +
                      " does not fit the screen (" + std::to_string(screenW) + " x " + std::to_string(screenH) +
                      "); the window stays as it is");
        return false;
    }
    // The value is stored as it stands in the list, not as the size worked out from it.
    // resolutionIndexFor() compares against the list, so a stored {-1, -1} finds the first entry
    // again on any screen.
    store("display-resolution", entry["value"]);
    // Offscreen runs keep their size, so headless pictures do not depend on the setting.
    if (offscreen) {
        platform::log("Display: window size " + std::to_string(size->first) + " x " + std::to_string(size->second) +
                      " stored; an offscreen run keeps its own");
        return true;
    }
    platform::Window::setSize(size->first, size->second);
    return true;
}

void Options::exportSave() {
    auto& app = Vantor::instance();
    // The menu is shown before the export starts, so that the popup with the outcome opens over
    // the main menu and not over this page.
    if (Frontend* f = frontend()) f->showScreen("mainMenu");
    if (!app.SaveManager) {
        if (Frontend* f = frontend()) f->openPopup("saveNotExported");
        return;
    }
    // The answer comes through a callback, so the frontend is looked up again inside it and
    // nothing local is captured. An id means success and goes to the popup; an empty result opens
    // the failure popup.
    app.SaveManager->exportData([](std::optional<std::string> id) {
        Frontend* f = frontend();
        if (!f) return;
        if (id)
            f->openPopup("saveExported", {{"id", *id}});
        else
            f->openPopup("saveNotExported");
    });
}

Options::Options() : Screen("options") {
    auto& app = Vantor::instance();
    const std::string labelFont = font("label"), buttonFont = font("button");
    auto label = [&](const std::string& id, const std::string& text, float x, float y, float size, Json extra) {
        Json values = {{"id", id}, {"text", text}, {"font", labelFont}, {"fontSize", size}, {"x", x}, {"y", y}};
        // Values in `extra` win over the common ones above, because they are merged last.
        values.update(extra);
        createWidget("label", {.values = std::move(values)});
    };
    auto button = [&](const std::string& id, const std::string& text, float x, float y, float size,
                      const char* align, std::function<void()> action) {
        createWidget("button", {.values = {{"id", id},
                                           {"text", text},
                                           {"font", buttonFont},
                                           {"fontSize", size},
                                           {"align", align},
                                           {"x", x},
                                           {"y", y}},
                                .onRelease = [action = std::move(action)](const std::string&, WidgetAt) { action(); }});
    };
    const Json sectionTitle = {{"width", 100}, {"align", "left"}, {"shadowHeight", 0.5}};
    const Json rowTitle = {{"width", 100}, {"align", "right"}, {"shadowHeight", 0.5}};

    createWidget("image", {.values = {{"id", "back"},
                                      {"path", "game/frontend/images/mainMenu_dark.jpg"},
                                      {"xScale", 1.05},
                                      {"yScale", 1.05}}});
    label("title", "Options", 0, -120, 40, Json::object());
    label("volume-title", "Volume", -170, -80, 20, sectionTitle);
    // These titles, kCategories and kRows are read with the same index. A new category needs an
    // entry in each of them and a higher loop limit.
    const char* names[] = {"Master", "Music", "Sounds", "Background"};
    for (int i = 0; i < 4; ++i) {
        const std::string category = kCategories[i];
        label(category + "-title", names[i], -160, kRows[i], 12, rowTitle);
        // The 0 is only a placeholder; show() sets the stored volume.
        createWidget("slider", {.values = {{"id", category + "-slider"},
                                           {"width", 200},
                                           {"height", 15},
                                           {"value", 0},
                                           {"x", 0},
                                           {"y", kRows[i]}},
                                .onValueChange = &Options::volumeChanged});
        // The box shows whether the sound is on, so the stored flag is inverted here, as it is in
        // show() and muteChanged().
        createWidget("checkBox", {.values = {{"id", category + "-check"},
                                             {"width", 25},
                                             {"height", 25},
                                             {"checked", !settingIsTrue(category + "-muted")},
                                             {"x", 115},
                                             {"y", kRows[i]}},
                                  .onStateChange = &Options::muteChanged});
    }
    // Elsewhere these widgets do not exist. show() makes the same test before it looks for them.
    if (app.Device && app.Device->isDesktop()) {
        label("display-title", "Display", -170, 30, 20, sectionTitle);
        label("fullscreen-title", "Full Screen", -160, 50, 12, rowTitle);
        label("resolution-title", "Resolution", -160, 70, 12, rowTitle);
        label("fps-title", "FPS", -160, 90, 12, rowTitle);
        createWidget("checkBox",
                     {.values = {{"id", "fullscreen-check"}, {"checked", settingIsTrue("display-fullscreen")},
                                 {"x", -96}, {"y", 50}},
                      .onStateChange = [](const std::string&, bool checked) { fullscreenChanged(checked); }});
        createWidget("selector",
                     {.values = {{"id", "resolution-selector"}, {"selections", _getResolutions()},
                                 {"font", labelFont}, {"x", -50}, {"y", 70}},
                      .onSelectionChange = [this](const std::string&, const Json& entry) {
                          auto* selector = dynamic_cast<Selector*>(getWidget("resolution-selector"));
                          if (!selector) return;
                          if (resolutionChanged(entry)) {
                              // Remembers the position of the last accepted size, the one to
                              // return to when no entry is accepted.
                              _resolution = selector->getSelection();
                              return;
                          }
                          // A size the screen cannot show is passed over: on to the next one, so
                          // every size that fits stays reachable (the screen's own always does).
                          if (++_refusals < selector->count()) {
                              // Refusals in a row are counted so that the search ends. With the
                              // eight entries of the list, the first seven refusals step on, and
                              // the eighth goes back to the remembered position.
                              selector->next();
                          } else {
                              selector->setSelection(_resolution, true);
                          }
                          // The next change made by the player starts with a full count again.
                          _refusals = 0;
                      }});
        // The order of the entries is fixed by show(), which selects 1 for 30 and 2 for 60.
        createWidget("selector",
                     {.values = {{"id", "fps-selector"},
                                 {"selections", Json::array({{{"name", "30"}, {"value", 30}}, {{"name", "60"}, {"value", 60}}})},
                                 {"width", 40}, {"font", labelFont}, {"x", -80}, {"y", 90}},
                      .onSelectionChange = [](const std::string&, const Json& entry) { fpsChanged(entry); }});
    }
    button("defaultSettings", "Default Settings", 160, -110, 14, "right", [this] {
        auto& settings = Vantor::instance().Settings;
        if (settings) settings->resetToDefault();
        // Loads the controls again, as they would otherwise go on showing the values from before
        // the reset.
        show();
    });
    // Screens of further options named by frontend.json, in a column under "Default Settings".
    if (Frontend* f = frontend()) {
        float y = kFirstLinkY;
        for (const auto& link : f->optionsLinks()) {
            // Copied out of the link, because the button's action keeps the name for as long as
            // the button lives. Both "screen" and "text" have to be strings: get() throws on
            // another type.
            const std::string screen = link["screen"].get<std::string>();
            button(screen, link["text"].get<std::string>(), 160, y, 14, "right", [screen] {
                if (Frontend* f = frontend()) f->showScreen(screen);
            });
            // The column runs down from -88 in steps of 22, so three links stand at -88, -66 and
            // -44.
            y += kLinkStep;
        }
    }
    button("resetGame", "Reset Game", 160, 120, 20, "right", [] {
        if (Frontend* f = frontend()) f->openPopup("confirmReset");
    });
    button("back", "Back", -160, 120, 20, "left", [] {
        if (Frontend* f = frontend()) f->showScreen("mainMenu");
    });
    label("version", versionLine(), 160, 150, 7, {{"width", 180}, {"shadowHeight", 0.5}});
    button("import", "Import Save", -150, 150, 12, "left", [] {
        if (Frontend* f = frontend()) f->openPopup("importSave");
    });
    label("slice", "/", -60, 150, 12, Json::object());
    button("export", "Export Save", -55, 150, 12, "left", [] { exportSave(); });
}

void Options::show() {
    // A volume that is missing or not a number is shown as 0.
    auto number = [](const std::string& name) {
        auto value = setting(name);
        return value && value->is_number() ? value->get<double>() : 0.0;
    };
    for (const char* category : kCategories)
        if (auto* slider = dynamic_cast<Slider*>(getWidget(std::string(category) + "-slider")))
            slider->setValue(number(std::string("volume-") + category));
    for (const char* category : kCategories)
        if (auto* box = dynamic_cast<CheckBox*>(getWidget(std::string(category) + "-check")))
            box->setChecked(!settingIsTrue(std::string(category) + "-muted"));
    // The device test matches the one in the constructor. The casts guard each control as well:
    // one that is absent or of another type is passed over.
    auto& app = Vantor::instance();
    if (app.Device && app.Device->isDesktop()) {
        if (auto* box = dynamic_cast<CheckBox*>(getWidget("fullscreen-check")))
            box->setChecked(settingIsTrue("display-fullscreen"));
        if (auto* selector = dynamic_cast<Selector*>(getWidget("resolution-selector"))) {
            _resolution = selector->getSelection();
            selector->setSelection(resolutionIndexFor(setting("display-resolution"), _getResolutions()));
        }
        if (auto* selector = dynamic_cast<Selector*>(getWidget("fps-selector"))) {
            auto fps = setting("display-fps");
            // Only a stored 30 selects the first entry. A missing value, one of another type or
            // any other number selects the second, 60; nothing is written to the settings by this
            // line itself.
            selector->setSelection(fps && fps->is_number() && fps->get<double>() == 30 ? 1 : 2);
        }
    }
    // The base show comes last, when the controls already hold the stored values.
    Screen::show();
}

}  // namespace vantor
