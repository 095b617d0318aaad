/*
 * Runs the menu layer over the game: one current screen, a popup that may lie in front of it, and
 * a cursor above both. Opening the layer blurs the current scene, hides the game's HUD and cursor,
 * and then either hides the game, when the layer covers the window, or puts a still picture in its
 * place; closing undoes this. Screens are made on first use and kept by name, while a closed popup
 * is destroyed. The update moves the cursor, updates only the view in front, redraws the layer
 * when something changed, and makes a put-off picture once the game can be seen again.
 */
#include "vantor/frontend/Frontend.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Snapshot.h"
#include "platform/native/Native.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/frontend/Popup.h"
#include "vantor/frontend/Screen.h"
#include "vantor/frontend/ScreenRegistry.h"
#include "vantor/game/content/Scene.h"
#include "vantor/lib/Utils.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/ui/Cursor.h"
#include "vantor/ui/HUD.h"

namespace vantor {

Frontend::Frontend() {
    // The insertion group receives the screens, popups and cursor; the layer is the node that is
    // shown, hidden and removed. Without snapshots both are the same group.
    if (Vantor::disableSnapshots) {
        _insertion = platform::Group::create();
        _layer = _insertion;
    } else {
        auto snapshot = platform::SnapshotNode::create(Vantor::snapshotWidth, Vantor::snapshotHeight);
        // Shown as it is, the layer's picture would be its children over again: they are drawn
        // straight to the screen until an effect or a fade is put on it.
        snapshot->drawsThroughWhenPlain = true;
        _insertion = snapshot->group();
        _layer = snapshot;
    }
    _layer->name = "frontend";
    _layer->x = platform::Window::contentCentreX();
    _layer->y = platform::Window::contentCentreY();
    platform::Stage::root()->insert(_layer);

    _fonts = {
        {"label", "vantor/fonts/LTAfficherNeue-Display.otf"},
        {"button", "vantor/fonts/IMFellDWPica-Regular.ttf"},
        {"subtitle", "vantor/fonts/Russo_One.ttf"},
        {"error", "vantor/fonts/SemiCoder.otf"},
    };

    EventBus::addListener("hud", this, [this](Event& e) { return _hud(e); });
    EventBus::addListener("input", this, [this](Event& e) { return _input(e); });
}

Frontend::~Frontend() {
    destroy();
}

void Frontend::postInit() {
    if (_destroyed) return;
    // A missing file reads as an empty object: the built-in fonts stay.
    std::optional<Json> data;
    if (platform::Storage::isFile(kDataFile, platform::Directory::Resource))
        data = Utils::decodeJsonFile(kDataFile, platform::Directory::Resource);
    if (data && data->is_object()) {
        if (auto fonts = data->find("fonts"); fonts != data->end() && fonts->is_object()) {
            // An entry replaces the built-in font of its role or adds a new role. Empty or
            // non-text values are skipped, so the built-in path stays.
            for (auto it = fonts->begin(); it != fonts->end(); ++it)
                if (it->is_string() && !it->get<std::string>().empty())
                    _fonts[it.key()] = "game/fonts/" + it->get<std::string>();
        } else if (fonts != data->end()) {
            platform::log("File error: \"" + std::string(kDataFile) + "\": \"fonts\" is not an object");
        }
        // Further screens the options screen leads to, one button each.
        if (auto links = data->find("optionsLinks"); links != data->end() && links->is_array()) {
            for (const auto& link : *links)
                if (link.is_object() && link.value("screen", Json()).is_string() && link.value("text", Json()).is_string())
                    _optionsLinks.push_back(link);
        } else if (links != data->end()) {
            platform::log("File error: \"" + std::string(kDataFile) + "\": \"optionsLinks\" is not a list");
        }
    } else if (data) {
        platform::log("File error: \"" + std::string(kDataFile) + "\" is not a JSON object");
    }
    _cursor = std::make_unique<Cursor>(_insertion);
    // From here on popups open at once instead of through a timer.
    _postInitDone = true;
}

// Gives the path as recorded, without looking whether the file exists; fontFile does that and
// falls back to the default font.
std::optional<std::string> Frontend::getFont(const std::string& role) const {
    auto it = _fonts.find(role);
    if (it == _fonts.end()) return std::nullopt;
    return it->second;
}

std::string Frontend::fontFile(const std::string& font) {
    if (font.empty()) return kDefaultFont;
    if (platform::Storage::isFile(font, platform::Directory::Resource)) return font;
    // Said once per file: a screen asks for its fonts many times.
    static std::map<std::string, bool> told;
    if (!told[font]) {
        told[font] = true;
        platform::log("File error: font \"" + font + "\" is missing; the default font stands in");
    }
    return kDefaultFont;
}

// Lets widgets ask for a redraw without holding the frontend; it does nothing while there is none.
// The redraw itself waits for the next update.
void Frontend::changed() {
    if (auto& frontend = Vantor::instance().Frontend) frontend->markChanged();
}

void Frontend::quitGame() {
    auto& app = Vantor::instance();
    if (app.SaveManager) {
        app.SaveManager->save();
        app.SaveManager->flush();
    }
    platform::Native::exit();
}

std::shared_ptr<platform::Node> Frontend::getVisual(bool forInsertion) const {
    if (forInsertion) return _insertion;
    return _layer;
}

Screen* Frontend::getScreen(const std::string& name) const {
    auto it = _screens.find(name);
    return it == _screens.end() ? nullptr : it->second.get();
}

Popup* Frontend::getPopup(const std::string& name) const {
    auto it = _popups.find(name);
    return it == _popups.end() ? nullptr : it->second.get();
}

Screen* Frontend::currentScreen() const {
    return _currentScreenName ? getScreen(*_currentScreenName) : nullptr;
}

Popup* Frontend::currentPopup() const {
    return _currentPopupName ? getPopup(*_currentPopupName) : nullptr;
}

// The update goes to this view alone, so a screen behind a popup stands still until the popup
// closes.
Screen* Frontend::front() const {
    if (Popup* popup = currentPopup()) return popup;
    return currentScreen();
}

// The old screen is hidden before the new one is looked up. With an unknown name the layer
// therefore still opens, but without a current screen. Showing the current screen again hides it
// and shows the same object once more.
void Frontend::showScreen(const std::string& name) {
    if (_destroyed) return;
    if (Screen* current = currentScreen()) current->hide();
    Screen* screen = getScreen(name);
    if (!screen) {
        auto made = ScreenRegistry::createScreen(name);
        if (!made) {
            platform::log("Frontend: no screen named \"" + name + "\"");
            _currentScreenName.reset();
            open();
            return;
        }
        screen = made.get();
        _screens[name] = std::move(made);
    }
    _changed = true;
    // Made current before it is shown, so a screen's show sees itself in front.
    _currentScreenName = name;
    screen->show();
    open();
    // A popup in front stays in front of the new screen.
    if (Popup* popup = currentPopup()) popup->getVisual()->toFront();
    if (_cursor) _cursor->toFront();
    _freezeIfRevealed();
}

void Frontend::openPopup(const std::string& name, Json options) {
    if (_destroyed) return;
    if (!_postInitDone) {
        // Too early (an error while the managers are still being made): put off once, a moment
        // later, and then carried out whatever state start-up is in, so it is never lost.
        _pendingPopups.push_back(platform::Timer::after(
            1, [this, name, options = std::move(options)]() mutable { _openPopup(name, std::move(options)); }));
        return;
    }
    _openPopup(name, std::move(options));
}

// The options reach a popup only when it is made: one still held under this name is shown again as
// it is, and the new options are dropped.
void Frontend::_openPopup(const std::string& name, Json options) {
    if (_destroyed) return;
    if (Popup* current = currentPopup()) current->hide();
    open();
    Popup* popup = getPopup(name);
    if (!popup) {
        auto made = ScreenRegistry::createPopup(name, std::move(options));
        if (!made) {
            platform::log("Frontend: no popup named \"" + name + "\"");
            return;
        }
        popup = made.get();
        _popups[name] = std::move(made);
    }
    popup->getVisual()->toFront();
    _changed = true;
    _currentPopupName = name;
    popup->show();
    if (_cursor) _cursor->toFront();
    // The layer was opened before the popup was shown, so whether it covers the window is asked
    // again now that the views have changed.
    _freezeIfRevealed();
}

// Closes only the popup; the layer and the screen behind it stay. The name is cleared and the
// popup taken out of the map before its hide and destroy run, so a nested call from there finds
// nothing to close.
void Frontend::closePopup() {
    if (!_currentPopupName) return;
    auto it = _popups.find(*_currentPopupName);
    _currentPopupName.reset();
    if (it == _popups.end()) return;
    _changed = true;
    std::unique_ptr<Popup> popup = std::move(it->second);
    _popups.erase(it);
    popup->hide();
    popup->destroy();
    // The call may come from the popup's own code, so the object must outlive it; the next update
    // frees it.
    _retired.push_back(std::move(popup));
    _freezeIfRevealed();
}

bool Frontend::isOpen() const {
    return !_destroyed && _layer && _layer->isVisible;
}

// The scene's address is kept only to be compared in the update, which notices a replaced scene by
// it. It may point to a scene that is gone, so it must not be dereferenced.
void Frontend::_blurScene() {
    auto& app = Vantor::instance();
    Scene* scene = app.SceneManager ? app.SceneManager->getCurrentScene() : nullptr;
    if (scene) scene->blur();
    _blurredScene = scene;
}

// Acts on the scene that is current now, which need not be the one blurred at opening.
void Frontend::_unblurScene() {
    auto& app = Vantor::instance();
    if (Scene* scene = app.SceneManager ? app.SceneManager->getCurrentScene() : nullptr) scene->unblur();
    _blurredScene = nullptr;
}

// Starts by undoing an earlier freeze, so repeated calls never stack stills and the capture is
// taken from the live scene. When the layer hides the whole window the picture is put off, unless
// freezeWhenHidden asks for it anyway.
void Frontend::_freezeScene() {
    _thawScene();
    auto& app = Vantor::instance();
    if (!app.SceneManager || !app.SceneManager->getVisual()) return;
    if (!freezeWhenHidden && _layer->isVisible && platform::Stage::coversWindow(*_layer)) {
        // Nobody can see the game now: drawing its blurred picture would only delay the frame.
        app.SceneManager->getVisual()->isVisible = false;
        _freezeDeferred = true;
        return;
    }
    _captureScene();
}

// Does nothing unless a freeze was put off and the layer no longer covers the window, so it is
// cheap to call after each change of views.
void Frontend::_freezeIfRevealed() {
    if (_freezeDeferred && !(_layer->isVisible && platform::Stage::coversWindow(*_layer))) _captureScene();
}

void Frontend::_captureScene() {
    _freezeDeferred = false;
    auto& app = Vantor::instance();
    if (!app.SceneManager || !app.SceneManager->getVisual()) return;
    const auto& live = app.SceneManager->getVisual();
    // A put-off freeze left the live layer hidden; it has to be shown again to be captured.
    live->isVisible = true;
    auto still = platform::Capture::node(live);
    // Without snapshots the scene's own blur does not draw: blur the picture itself, once.
    if (still && Vantor::disableSnapshots) {
        still->setEffect("filter.blurGaussian");
        for (const char* axis : {"horizontal", "vertical"}) {
            still->setEffectParam(std::string(axis) + ".blurSize", Scene::kBlurSize);
            still->setEffectParam(std::string(axis) + ".sigma", Scene::kBlurSigma);
        }
        // The second capture draws the blurred picture into a plain one, so the filter does not
        // run again in every frame.
        still = platform::Capture::node(still);
    }
    if (!still) return;  // the live layer stays, blurred as it is drawn
    still->name = "frontend-frozenScene";
    auto& root = platform::Stage::root();
    const auto& children = root->children();
    const auto at = std::find(children.begin(), children.end(), live);
    // The still goes in at the live layer's own index: with the live layer at 2, the still takes 2
    // and whatever lay in front of the game stays in front.
    root->insert(static_cast<std::size_t>(at - children.begin()), still);
    live->isVisible = false;
    _frozen = still;
    // The update compares these with the window's size and takes a new picture when they differ.
    _frozenWidth = platform::Window::pixelWidth();
    _frozenHeight = platform::Window::pixelHeight();
}

void Frontend::_thawScene() {
    // With neither a still nor a put-off freeze the game's visibility was not touched here, so it
    // is left alone.
    if (!_frozen && !_freezeDeferred) return;
    if (_frozen) _frozen->removeSelf();
    _frozen.reset();
    _freezeDeferred = false;
    auto& app = Vantor::instance();
    if (app.SceneManager && app.SceneManager->getVisual()) app.SceneManager->getVisual()->isVisible = true;
}

void Frontend::_setLayerVisible(bool visible) {
    _layer->isVisible = visible;
    _changed = true;
}

// Also runs when the layer is already open, since showing a screen or popup calls it. The game's
// picture is then renewed and "opened" is sent again, so listeners must bear repeats.
void Frontend::open() {
    if (_destroyed) return;
    _blurScene();
    auto& app = Vantor::instance();
    if (app.SceneManager) {
        if (SceneHud* hud = app.SceneManager->getHUD()) hud->hide();
        if (SceneCursor* cursor = app.SceneManager->getCursor()) cursor->hide();
    }
    // Shown first: whether it hides the game decides whether the game's picture is made now.
    _setLayerVisible(true);
    _freezeScene();
    EventBus::dispatch(Event("frontend", "opened"));
}

// The screen and any popup stay current and are not told to hide, so opening again from the menu
// button or a key brings back the same view.
void Frontend::close() {
    if (_destroyed) return;
    _thawScene();
    _unblurScene();
    auto& app = Vantor::instance();
    if (app.SceneManager) {
        if (SceneHud* hud = app.SceneManager->getHUD()) hud->show();
        if (SceneCursor* cursor = app.SceneManager->getCursor()) cursor->show();
    }
    _setLayerVisible(false);
    EventBus::dispatch(Event("frontend", "closed"));
}

void Frontend::update(int dt) {
    if (_destroyed) return;
    // Done even while the layer is closed, so a popup that was closed together with it is freed
    // too.
    _retired.clear();
    if (!isOpen()) return;
    // A scene built while the layer is open (a reset, an import) is blurred like the first.
    auto& app = Vantor::instance();
    Scene* scene = app.SceneManager ? app.SceneManager->getCurrentScene() : nullptr;
    // A put-off freeze has no picture that could go stale, so the size test below concerns only an
    // existing still.
    if (scene != _blurredScene) {
        _blurScene();
        _freezeScene();
    } else if (_frozen && (platform::Window::pixelWidth() != _frozenWidth ||
                           platform::Window::pixelHeight() != _frozenHeight)) {
        _freezeScene();
    }
    // The cursor follows the pointer first, so the screen finds its widgets where the pointer
    // is this frame: a click that comes with the pointer's jump onto a button must press it.
    if (_cursor) _cursor->update(dt);
    if (Screen* screen = front()) screen->update(dt);
    // The screen's update may have destroyed the frontend, and the layer must not be touched after
    // that.
    if (_destroyed) return;
    const auto cursorAt = _cursor ? _cursor->getPosition() : std::nullopt;
    // Presence is compared first: when just one of the two positions exists this is already true,
    // and the empty one is not read.
    const bool moved = cursorAt.has_value() != _cursorAt.has_value() ||
                       (cursorAt && (cursorAt->x != _cursorAt->x || cursorAt->y != _cursorAt->y));
    _cursorAt = cursorAt;
    if (_changed || moved)
        if (auto snapshot = std::dynamic_pointer_cast<platform::SnapshotNode>(_layer)) snapshot->invalidate();
    _changed = false;
    // Before the frame is drawn: a screen or widget changed in this update may let the game show.
    _freezeIfRevealed();
}

bool Frontend::_hud(const Event& event) {
    if (_destroyed) return false;
    if (event.phase == "buttonPressed" && event.text("button") == "menu") open();
    return false;
}

// Reacts to the release, so holding the key down toggles the layer once and not in every frame.
bool Frontend::_input(const Event& event) {
    if (_destroyed || event.phase != "buttonStateChange") return false;
    const std::string button = event.text("button");
    if ((button != "escape" && button != "tab") || event.text("state") != Mouse::ButtonState::JustReleased)
        return false;
    isOpen() ? close() : open();
    return false;
}

// The destructor calls this as well; the flag makes a second call do nothing. The timers hold a
// bare pointer to this object and must be cancelled before it goes.
void Frontend::destroy() {
    if (_destroyed) return;
    for (platform::TimerId id : _pendingPopups) platform::Timer::cancel(id);
    _pendingPopups.clear();
    EventBus::removeAll(this);
    for (auto& [name, popup] : _popups) popup->destroy();
    for (auto& [name, screen] : _screens) screen->destroy();
    if (_cursor) _cursor->destroy();
    // Gives the game its visible layer back, which would otherwise stay hidden behind a removed
    // menu.
    _thawScene();
    _destroyed = true;
    if (_layer) _layer->removeSelf();
}

}  // namespace vantor
