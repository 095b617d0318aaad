#pragma once
// The menu layer over the game: one full-screen layer holding the named screens (the main menu,
// the options, the credits) and popups (confirmations, save-transfer results, errors). While it
// is open the scene behind is blurred, the HUD and the in-game cursor are hidden and every
// in-game input handler stands still. It opens at start-up with the main menu, on the HUD's
// menu button and when Escape or Tab is released; it closes on Start or Continue, or on Escape
// or Tab again.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Timer.h"
#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Manager.h"

namespace vantor {

using Json = nlohmann::json;

class Cursor;
class Popup;
class Screen;

class Frontend : public Manager {
public:
    static constexpr const char* kDataFile = "game/data/frontend.json";
    // What stands in for a role without a font, or a font file that is missing.
    static constexpr const char* kDefaultFont = "vantor/fonts/Comfortaa-Regular.otf";

    // Builds the layer (open from the start) and the built-in font table; listens for "hud"
    // and "input".
    Frontend();
    ~Frontend() override;
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // Reads frontend.json's fonts, then makes the menu layer's own cursor.
    void postInit() override;
    // Nothing while closed; otherwise the popup in front (or else the screen), then the cursor.
    void update(int dt) override;
    void destroy() override;

    // Hides the current screen, gets or makes the named one, shows it and opens the layer.
    void showScreen(const std::string& name);
    // Hides the current popup (it is kept), opens the layer, and shows the named popup, made
    // with `options` unless one of that name exists already.
    void openPopup(const std::string& name, Json options = Json::object());
    // Hides and destroys the current popup; the layer stays open and no hidden popup returns.
    void closePopup();
    [[nodiscard]] bool isPopupOpen() const { return _currentPopupName.has_value(); }

    // Blurs the scene, hides the HUD and the in-game cursor, shows the layer and dispatches
    // "frontend"/"opened", on every call.
    void open();
    // The reverse, dispatching "frontend"/"closed".
    void close();
    [[nodiscard]] bool isOpen() const;

    [[nodiscard]] Cursor* getCursor() const { return _cursor.get(); }
    // The insertion group (screens and the cursor go there) with the flag, else the layer.
    [[nodiscard]] std::shared_ptr<platform::Node> getVisual(bool forInsertion = false) const;
    [[nodiscard]] const std::shared_ptr<platform::Group>& insertionGroup() const { return _insertion; }
    // The font file of a role, or none (the platform's default font).
    [[nodiscard]] std::optional<std::string> getFont(const std::string& role) const;
    // frontend.json's "optionsLinks": each {screen, text} a button of the options screen that
    // shows that screen; entries without both texts are left out.
    [[nodiscard]] const Json& optionsLinks() const { return _optionsLinks; }
    // The file a text node is made with: `font` when it is there among the resources, else the
    // default font.
    [[nodiscard]] static std::string fontFile(const std::string& font);
    // Saves the game (settings changed in the menus reach the file only with a save) and asks
    // the platform to end the application.
    static void quitGame();

    [[nodiscard]] const std::optional<std::string>& currentScreenName() const { return _currentScreenName; }
    [[nodiscard]] const std::optional<std::string>& currentPopupName() const { return _currentPopupName; }
    [[nodiscard]] Screen* getScreen(const std::string& name) const;
    [[nodiscard]] Popup* getPopup(const std::string& name) const;
    [[nodiscard]] Screen* currentScreen() const;
    [[nodiscard]] Popup* currentPopup() const;
    // The screen or popup that takes input now: the popup in front, else the current screen.
    [[nodiscard]] Screen* front() const;

    // The still, blurred picture of the game that stands in for the scene manager's layer while
    // the layer is open (null while closed, when it could not be made, and while the layer
    // hides the whole window so that no picture is needed yet).
    [[nodiscard]] const std::shared_ptr<platform::ImageNode>& frozenScene() const { return _frozen; }
    // Whether the layer hides the game completely now, which leaves the game's layer out.
    [[nodiscard]] bool hidesGame() const { return _freezeDeferred; }
    // True makes the still picture at every opening, also behind a screen that hides the
    // window: the drawing that the game's frames are checked against.
    static inline bool freezeWhenHidden = false;
    // Something on the layer looks different: it is drawn again at the next update. The layer
    // is otherwise redrawn only when the menu's cursor moves, so a still menu costs its one
    // picture a frame.
    void markChanged() { _changed = true; }
    // The same through the application object, for widgets (nothing before the frontend exists).
    static void changed();

private:
    void _openPopup(const std::string& name, Json options);
    bool _hud(const Event& event);
    bool _input(const Event& event);
    void _blurScene();
    void _unblurScene();
    // The game behind stands still while the layer is open, so its blurred picture is drawn
    // once and shown instead of the live layer, until the window or the scene changes. While
    // the layer hides the whole window (the main menu's picture), the picture is not made: the
    // game's layer is simply left out, and the picture is made once something lets it show.
    void _freezeScene();
    void _captureScene();
    void _freezeIfRevealed();
    void _thawScene();
    void _setLayerVisible(bool visible);

    std::shared_ptr<platform::Node> _layer;
    std::shared_ptr<platform::Group> _insertion;
    std::map<std::string, std::unique_ptr<Screen>> _screens;
    std::map<std::string, std::unique_ptr<Popup>> _popups;
    // Popups closed from inside their own callbacks stay alive until the next update.
    std::vector<std::unique_ptr<Popup>> _retired;
    std::optional<std::string> _currentScreenName, _currentPopupName;
    std::map<std::string, std::string> _fonts;
    Json _optionsLinks = Json::array();
    std::unique_ptr<Cursor> _cursor;
    std::vector<platform::TimerId> _pendingPopups;
    // The scene blurred by the last opening (compared by address only).
    const void* _blurredScene = nullptr;
    std::shared_ptr<platform::ImageNode> _frozen;
    int _frozenWidth = 0, _frozenHeight = 0;
    // The game's layer is left out behind the layer, and its picture not made yet.
    bool _freezeDeferred = false;
    bool _postInitDone = false;
    bool _changed = true;
    std::optional<platform::Point> _cursorAt;
    bool _destroyed = false;
};

}  // namespace vantor
