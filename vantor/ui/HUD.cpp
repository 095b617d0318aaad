#include "vantor/ui/HUD.h"

#include "platform/core/Window.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Access.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/lib/input/Keyboard.h"
#include "vantor/lib/input/Mouse.h"

namespace vantor {

namespace {

struct ButtonSpec {
    const char* key;
    const char* id;
    HudButton::Place place;
    platform::Point offset;
};

// The two inventory buttons share a place and an id (bar closed and open); so do the album's.
const ButtonSpec kButtons[] = {
    {"menu", "menu", HudButton::Place::top_left, {20, 10}},
    {"hints", "hints", HudButton::Place::top_right, {10, 10}},
    {"back", "back", HudButton::Place::bottom_left, {25, 75}},
    {"inventory-closed", "inventory", HudButton::Place::bottom_left, {15, 10}},
    {"inventory-open", "inventory", HudButton::Place::bottom_left, {15, 10}},
    {"camera", "camera", HudButton::Place::bottom_right, {20, 10}},
    {"photoAlbum-closed", "photoAlbum", HudButton::Place::bottom_right, {20, 70}},
    {"photoAlbum-open", "photoAlbum", HudButton::Place::bottom_right, {14, 70}},
    {"previousPage", "previousPage", HudButton::Place::centre_left, {20, 10}},
    {"nextPage", "nextPage", HudButton::Place::centre_right, {20, 10}},
    // The hotspot reveal's button, in the top right corner the hints button never uses;
    // there only while that aid is on.
    {HUD::kRevealButton, HUD::kRevealButton, HudButton::Place::top_right, {10, 10}},
};

}  // namespace

HUD::HUD(const std::shared_ptr<platform::Group>& parent) {
    // The reveal's outlines lie over the scene and under the buttons.
    _reveal = std::make_unique<HotspotReveal>(parent);
    _group = platform::Group::create();
    _group->name = "hud";
    if (parent) parent->insert(_group);
    for (const auto& layout : kButtons)
        _buttons.emplace_back(layout.key, std::make_unique<HudButton>(layout.id, layout.key, layout.place, _group,
                                                                    kButtonScale, layout.offset,
                                                                    std::string(layout.key) == kRevealButton));
    EventBus::addListener("input", this, [this](Event& e) { return _input(e); });
}

HUD::~HUD() {
    destroy();
}

HudButton* HUD::getButton(const std::string& key) const {
    for (const auto& [name, button] : _buttons)
        if (name == key) return button.get();
    return nullptr;
}

void HUD::_setVisible(const std::string& key, bool visible) {
    if (HudButton* button = getButton(key)) visible ? button->show() : button->hide();
}

void HUD::update(int) {
    if (_destroyed) return;
    if (_area.changed()) {
        // The window changed (resized, full screen): the buttons keep to its corners.
        _area.take();
        for (const auto& [key, button] : _buttons) button->moveToPosition();
    }
    _setVisible("back", _canGoBack());

    if (_isTalking()) {
        _setVisible("menu", false);
        _setVisible("hints", false);
    } else if (_albumOpen()) {
        _setVisible("menu", false);
        _setVisible("hints", true);
    } else {
        _setVisible("menu", true);
        _setVisible("hints", true);
    }

    const bool barOpen = _inventoryOpen();
    _setVisible("inventory-open", barOpen);
    _setVisible("inventory-closed", !barOpen);

    const bool albumOpen = _albumOpen();
    if (_photoCount() == 0) {
        _setVisible("photoAlbum-open", false);
        _setVisible("photoAlbum-closed", false);
    } else {
        _setVisible("photoAlbum-open", albumOpen);
        _setVisible("photoAlbum-closed", !albumOpen);
    }

    const bool turning = albumOpen && _albumPageCount() > 1;
    _setVisible("nextPage", turning);
    _setVisible("previousPage", turning);

    _setVisible("hints", false);
    // Like the menu button, it steps aside for a caption, which lies over it.
    _setVisible(kRevealButton, Access::reveal() && !_isTalking());
    if (_reveal) _reveal->update();

    // Polled from the keyboard rather than heard as an event, so it works while the title card
    // or the menu layer blocks in-game input.
    if (_hKeyJustPressed()) {
        _forceHidden = !_forceHidden;
        _forceHidden ? hide() : show();
    }
}

bool HUD::positionInBounds(float x, float y) const {
    if (_destroyed) return false;
    const float cx = x + platform::Window::contentCentreX();
    const float cy = y + platform::Window::contentCentreY();
    const bool anyButton = _forceHidden && !_hidden;
    const bool reveal = Access::reveal();
    for (const auto& [key, button] : _buttons) {
        // With the aid off the reveal button is not part of the HUD at all.
        if (key == kRevealButton && !reveal) continue;
        if ((anyButton || button->isVisible()) && button->isPositionInBounds(cx, cy)) return true;
    }
    return false;
}

bool HUD::_input(const Event& event) {
    if (_destroyed || event.phase != "buttonStateChange" || event.text("button") != Mouse::Button::Primary)
        return false;
    if (SceneManager::inputBlocked()) return false;
    const std::string state = event.text("state");
    const bool pressed = state == Mouse::ButtonState::JustPressed;
    const bool released = state == Mouse::ButtonState::JustReleased;
    if (!pressed && !released) return false;
    if (!event.fields.contains("x") || !event.fields["x"].is_number() || !event.fields["y"].is_number())
        return false;
    const float x = event.fields["x"].get<float>();
    const float y = event.fields["y"].get<float>();
    const bool underAlbum =
        _overAlbum(x - platform::Window::contentCentreX(), y - platform::Window::contentCentreY());

    // Ids first: a listener may change the HUD (or end it) while we dispatch.
    std::vector<std::string> sends;
    for (const auto& [key, button] : _buttons) {
        const bool hit = !underAlbum && button->isVisible() && button->isPositionInBounds(x, y);
        if (!hit) {
            // A press that ends somewhere else lets the button go without a click.
            if (released) button->cancelPress();
            continue;
        }
        if (pressed) {
            button->press();
        } else {
            button->release();
            sends.push_back(button->getID());
        }
    }
    for (const auto& id : sends) {
        if (_destroyed) break;
        if (id == kRevealButton && _reveal) _reveal->reveal();
        EventBus::dispatch(Event("hud", "buttonPressed", {{"button", id}}));
    }
    return false;
}

void HUD::hide() {
    _hidden = true;
    if (_group) _group->alpha = kHiddenAlpha;
}

void HUD::show() {
    _hidden = false;
    if (_group) _group->alpha = _forceHidden ? kHiddenAlpha : 1.0f;
}

void HUD::toFront() {
    if (_group) _group->toFront();
}

void HUD::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    EventBus::removeAll(this);
    for (auto& [key, button] : _buttons) button->destroy();
    if (_reveal) _reveal->destroy();
    if (_group) _group->removeSelf();
}

// --- Other managers ---

bool HUD::_canGoBack() {
    auto& app = Vantor::instance();
    return app.SceneManager && app.SceneManager->canGoToPreviousScene();
}

bool HUD::_isTalking() {
    auto& app = Vantor::instance();
    return app.Captions && app.Captions->isTalking();
}

bool HUD::_inventoryOpen() {
    auto& app = Vantor::instance();
    return app.Inventory && app.Inventory->isOpen();
}

int HUD::_photoCount() {
    auto& app = Vantor::instance();
    return app.Camera ? app.Camera->countPhotos() : 0;
}

bool HUD::_albumOpen() {
    auto& app = Vantor::instance();
    return app.PhotoAlbum && app.PhotoAlbum->isOpen();
}

int HUD::_albumPageCount() {
    auto& app = Vantor::instance();
    return app.PhotoAlbum ? app.PhotoAlbum->countPages() : 0;
}

bool HUD::_overAlbum(float x, float y) {
    auto& app = Vantor::instance();
    return app.PhotoAlbum && app.PhotoAlbum->positionInBounds(x, y);
}

bool HUD::_hKeyJustPressed() {
    auto& app = Vantor::instance();
    return app.Keyboard && app.Keyboard->wasKeyJustPressed(kToggleKey);
}

}  // namespace vantor
