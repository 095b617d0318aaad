/*
 * Turns keys and controller buttons into pointer events, so that playing without a mouse runs
 * through the same code as clicking. targets() builds a fresh list of what a click could reach;
 * move() and cycle() choose from it, _focus() remembers the choice and sends the pointer there,
 * and pressFocused() holds or lets go the button. Sent events come back through the mouse
 * listener, where _mouse() compares them with _sent to tell them from a real mouse. Focus counts
 * only within the screen or scene it was taken in, and focused() looks it up anew each time.
 * back() may queue a click, which update() plays out over the next frames.
 */
#include "vantor/aids/KeyboardPlay.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/core/Window.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/Screen.h"
#include "vantor/frontend/Widget.h"
#include "vantor/frontend/widgets/Button.h"
#include "vantor/frontend/widgets/CheckBox.h"
#include "vantor/frontend/widgets/Selector.h"
#include "vantor/frontend/widgets/Slider.h"
#include "vantor/frontend/widgets/TextBox.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/game/Settings.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/game/content/Scene.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/ui/HUD.h"
#include "vantor/ui/HudButton.h"
#include "vantor/ui/InventoryIcon.h"
#include "vantor/ui/InventoryView.h"
#include "vantor/ui/Photo.h"
#include "vantor/ui/PhotoAlbumView.h"
#include "vantor/ui/PhotoButton.h"

namespace vantor {

namespace {

// The menu's cursor follows the pointer a frame late and its screen picks the control under
// the cursor: a click of ours rests this many frames before pressing, and holds one.
constexpr int kMenuRestFrames = 2;
// Points tried inside a hotspot whose centre is covered by another one, per side.
constexpr int kProbeSteps = 5;

platform::Point centreOf(const platform::Bounds& box) {
    return {(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
}

// Node boxes are in content coordinates; focus works in centred ones.
platform::Point centredCentreOf(const platform::Node& node) {
    // With the content centre at x 240, a node centred on x 300 gives 60.
    const platform::Point c = centreOf(node.contentBounds());
    return {c.x - platform::Window::contentCentreX(), c.y - platform::Window::contentCentreY()};
}

// Takes the same coordinates as the scene's hit test. A part that is absent covers nothing, so
// this also works while only some of the managers exist.
bool overInterface(float x, float y) {
    auto& app = Vantor::instance();
    HUD* hud = app.SceneManager ? HUD::of(*app.SceneManager) : nullptr;
    return (app.Inventory && app.Inventory->positionInBounds(x, y)) || (hud && hud->positionInBounds(x, y)) ||
           (app.PhotoAlbum && app.PhotoAlbum->positionInBounds(x, y));
}

// A point where the scene's hit test gives exactly this hotspot and no interface covers it:
// the centre when it can, else the probe nearest the centre.
std::optional<platform::Point> reachablePoint(const Scene& scene, const Hotspot& hotspot) {
    // A hotspot without a hit box has no point to rest on, and targets() leaves it out.
    auto box = hotspot.hitBox();
    if (!box) return std::nullopt;
    auto reaches = [&](platform::Point p) {
        return scene.getHotspotAt(p.x, p.y) == &hotspot && !overInterface(p.x, p.y);
    };
    const platform::Point centre = centreOf(*box);
    if (reaches(centre)) return centre;
    std::optional<platform::Point> best;
    float bestDistance = 0;
    for (int i = 0; i < kProbeSteps; ++i)
        for (int j = 0; j < kProbeSteps; ++j) {
            // Probes sit in the middle of the cells of a 5 by 5 grid, never on the edge of the
            // box: across a width of 100 they fall at 10, 30, 50, 70 and 90.
            const platform::Point p{box->xMin + box->width() * (static_cast<float>(i) + 0.5f) / kProbeSteps,
                                    box->yMin + box->height() * (static_cast<float>(j) + 0.5f) / kProbeSteps};
            const float d = std::hypot(p.x - centre.x, p.y - centre.y);
            // The strict comparison keeps the first of equally near probes, so the same layout
            // gives the same point on each call and the pointer does not hop about.
            if (reaches(p) && (!best || d < bestDistance)) {
                best = p;
                bestDistance = d;
            }
        }
    // Empty when every probe is covered; such a hotspot is not offered as a target, since a click
    // there would go to something else.
    return best;
}

// The casts accept derived classes too. A new kind of control has to be added here before focus
// can reach it.
bool isControl(const Widget& widget) {
    return dynamic_cast<const Button*>(&widget) || dynamic_cast<const CheckBox*>(&widget) ||
           dynamic_cast<const Selector*>(&widget) || dynamic_cast<const Slider*>(&widget) ||
           dynamic_cast<const TextBox*>(&widget);
}

// Null means that no menu is in front; callers then take the scene and its interface as what is
// being played.
Screen* frontScreen() {
    auto& app = Vantor::instance();
    return app.Frontend && app.Frontend->isOpen() ? app.Frontend->front() : nullptr;
}

// Keyboard keys and d-pad buttons share this table, so _input() and _gamepad() both use it. An
// empty result lets them go on to their other buttons.
std::optional<KeyboardPlay::Direction> directionOf(const std::string& name) {
    using D = KeyboardPlay::Direction;
    if (name == "up" || name == "dpup") return D::Up;
    if (name == "down" || name == "dpdown") return D::Down;
    if (name == "left" || name == "dpleft") return D::Left;
    if (name == "right" || name == "dpright") return D::Right;
    return std::nullopt;
}

// A photo's buttons show while the pointer rests on it, so they are reached from the photo.
void photoButtonTargets(const Photo& photo, std::vector<KeyboardPlay::Target>& found) {
    for (const auto& button : photo.buttons())
        if (button->isVisible() && button->group())
            found.push_back({KeyboardPlay::Kind::PhotoButton, button.get(), button->getID(),
                             centredCentreOf(*button->group())});
}

// The prints out on the scene, and the open album's photos (only the one in the editor while
// one is); each counted from 1 as the driver's photo and print commands count them.
void photoTargets(const PhotoAlbum& album, std::vector<KeyboardPlay::Target>& found) {
    int n = 0;
    for (Photo* print : Photo::printsOf(album)) {
        // Counted before the checks below, so a hidden print keeps its number: with the first of
        // two prints hidden, the second is still "print2".
        ++n;
        if (!print->record() || !print->group() || !print->group()->isVisible) continue;
        found.push_back({KeyboardPlay::Kind::Photo, print, "print" + std::to_string(n),
                         centredCentreOf(*print->group())});
        photoButtonTargets(*print, found);
    }
    PhotoAlbumView* view = PhotoAlbumView::of(album);
    if (!view || !view->isOpen()) return;
    const Photo* edited = view->editing();
    for (const auto& slot : view->slots()) {
        // While a photo is in the editor the other slots are passed over.
        if (!slot->record() || !slot->group() || (edited && slot.get() != edited)) continue;
        // The photo in the editor is no target itself; only its buttons are, added below.
        if (!edited)
            found.push_back({KeyboardPlay::Kind::Photo, slot.get(), "photo" + std::to_string(slot->slot().value_or(0)),
                             centredCentreOf(*slot->group())});
        photoButtonTargets(*slot, found);
    }
}

}  // namespace

// Listeners are registered whatever the setting says. The key and controller handlers ask
// enabled() at each event, so switching the aid on or off needs no new registration.
KeyboardPlay::KeyboardPlay() {
    EventBus::addListener("input", this, [this](Event& e) { return _input(e); });
    // A new scene or another menu page: what was focused is gone.
    EventBus::addListener("scene", this, [this](Event& e) {
        if (e.phase == "changed") _clearFocus();
        return false;
    });
    EventBus::addListener("frontend", this, [this](Event&) {
        _clearFocus();
        return false;
    });
    _padListener = platform::Input::addGamepadListener([this](const platform::GamepadEvent& e) { _gamepad(e); });
    _mouseListener = platform::Input::addMouseListener([this](const platform::MouseEvent& e) { _mouse(e); });
}

KeyboardPlay::~KeyboardPlay() {
    destroy();
}

void KeyboardPlay::destroy() {
    // Vantor::destroy() calls this and the destructor calls it again; the flag makes the second
    // call do nothing.
    if (_destroyed) return;
    _destroyed = true;
    // The bus drops listeners by their owner, the platform's input by the ids kept from the
    // constructor. Both sets of callbacks capture this object, so both must go before it does.
    EventBus::removeAll(this);
    platform::Input::removeListener(_padListener);
    platform::Input::removeListener(_mouseListener);
}

// Missing settings, an unset value and a value that is not a boolean all read as off: a stored
// number 1 does not switch the aid on.
bool KeyboardPlay::enabled() {
    auto& app = Vantor::instance();
    auto value = app.Settings ? app.Settings->get(kSetting) : std::nullopt;
    return value && value->is_boolean() && value->get<bool>();
}

// The address serves as an identity and is compared, not read through. Opening a menu over the
// scene changes it, so focus taken in the scene does not count inside the menu.
const void* KeyboardPlay::_context() const {
    auto& app = Vantor::instance();
    if (Screen* screen = frontScreen()) return screen;
    return app.SceneManager ? app.SceneManager->getCurrentScene() : nullptr;
}

// Lists either the menu's controls or the game's targets, never both. While the game's input is
// blocked and no menu is in front the list is empty, and with it moving and cycling do nothing.
std::vector<KeyboardPlay::Target> KeyboardPlay::targets() const {
    auto& app = Vantor::instance();
    std::vector<Target> found;
    if (Screen* screen = frontScreen()) {
        // Of controls sharing a place, the one a click reaches.
        for (const auto& widget : screen->widgets()) {
            if (!isControl(*widget) || !widget->isVisible() || !widget->getVisual()) continue;
            const platform::Point at = widget->getCentre();
            if (screen->getWidgetAt(at.x, at.y) != widget.get()) continue;
            found.push_back({Kind::Widget, widget.get(), widget->getID(), at});
        }
    } else if (app.SceneManager && !SceneManager::inputBlocked()) {
        // A scene change in progress takes away the hotspots only; the inventory bar and the HUD
        // are still listed below.
        if (Scene* scene = app.SceneManager->getCurrentScene(); scene && !app.SceneManager->isChanging())
            for (const auto& hotspot : scene->hotspots()) {
                // A hotspot whose visibility is not set counts as hidden here.
                if (!hotspot->isVisible().value_or(false)) continue;
                if (auto at = reachablePoint(*scene, *hotspot))
                    found.push_back({Kind::Hotspot, hotspot.get(), hotspot->getID().value_or(""), *at});
            }
        InventoryView* view = app.Inventory ? InventoryView::of(*app.Inventory) : nullptr;
        if (view && view->isOpen() && view->group()) {
            // Slots count from 1. Empty ones are skipped, so focus goes from item to item.
            for (int slot = 1; slot <= InventoryView::kSlotsPerPage; ++slot) {
                InventoryIcon* icon = view->getIcon(slot);
                if (!icon || !icon->getItem() || !icon->group()) continue;
                found.push_back({Kind::InventoryIcon, icon, icon->getItem()->id, centredCentreOf(*icon->group())});
            }
            const platform::Point bar{view->group()->x, view->group()->y};
            // The arrows have no object of their own to point to, so the addresses of two
            // different constants stand in as identities. They need only be distinct and stay the
            // same between calls, as focused() compares them.
            found.push_back({Kind::InventoryArrow, &InventoryView::kArrowX, "inventory-previous",
                             {bar.x - InventoryView::kArrowX, bar.y}});
            found.push_back({Kind::InventoryArrow, &InventoryView::kSlotsPerPage, "inventory-next",
                             {bar.x + InventoryView::kArrowX, bar.y}});
        }
        if (HUD* hud = HUD::of(*app.SceneManager); hud && !hud->isHidden())
            for (const auto& [key, button] : hud->buttons())
                if (button->isVisible() && button->group())
                    found.push_back({Kind::HudButton, button.get(), key, centredCentreOf(*button->group())});
        if (app.PhotoAlbum) photoTargets(*app.PhotoAlbum, found);
    }
    // Kept in step with the found list, so that an index from readingOrder() fits both.
    std::vector<platform::Point> points;
    points.reserve(found.size());
    for (const auto& t : found) points.push_back(t.at);
    std::vector<Target> ordered;
    ordered.reserve(found.size());
    for (std::size_t i : readingOrder(points)) ordered.push_back(found[i]);
    return ordered;
}

// Returns the entry of the current list, not the stored one, so its point follows a target that
// has moved. The stored object is only compared, so one that has been freed is not touched.
std::optional<KeyboardPlay::Target> KeyboardPlay::focused() const {
    if (!_focusTarget || _focusContext != _context() || !enabled()) return std::nullopt;
    for (const auto& t : targets())
        if (t.object == _focusTarget->object && t.kind == _focusTarget->kind) return t;
    return std::nullopt;
}

std::vector<std::size_t> KeyboardPlay::readingOrder(const std::vector<platform::Point>& points) {
    std::vector<std::size_t> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts by exact height first. Putting the row tolerance into this comparison would break it,
    // since being close is not transitive (0 is near 8 and 8 near 16, but 0 is not near 16) and a
    // sort needs a consistent order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return points[a].y < points[b].y || (points[a].y == points[b].y && points[a].x < points[b].x);
    });
    // Rows: a point joins the row of the topmost point above it by less than the tolerance.
    std::size_t start = 0;
    while (start < order.size()) {
        // Height is measured from the first point of the row, not from the last one added, so a
        // slanting line of points cannot chain into one long row. With a tolerance of 12, the
        // points (50, 0), (10, 8) and (30, 14) give a row of the first two, read as (10, 8) then
        // (50, 0), and a second row with (30, 14).
        std::size_t end = start + 1;
        while (end < order.size() && points[order[end]].y - points[order[start]].y < kRowTolerance) ++end;
        // Being stable, this leaves points with the same x in their order from the top.
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(start),
                         order.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](std::size_t a, std::size_t b) { return points[a].x < points[b].x; });
        start = end;
    }
    return order;
}

std::optional<std::size_t> KeyboardPlay::nearestIn(Direction direction, platform::Point from,
                                                   const std::vector<platform::Point>& points) {
    std::optional<std::size_t> best;
    float bestScore = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float dx = points[i].x - from.x, dy = points[i].y - from.y;
        // Ahead is the distance along the chosen direction, aside the offset across it, with y
        // growing downwards. A target must lie at least 1 ahead, which also rules out the focused
        // target itself, at distance 0.
        float ahead = 0, aside = 0;
        switch (direction) {
            case Direction::Up: ahead = -dy, aside = dx; break;
            case Direction::Down: ahead = dy, aside = dx; break;
            case Direction::Left: ahead = -dx, aside = dy; break;
            case Direction::Right: ahead = dx, aside = dy; break;
        }
        // Only what lies ahead, within about 70 degrees of the way (further round it would be
        // a move sideways).
        if (ahead < 1 || std::abs(aside) > 3 * ahead) continue;
        // Sideways counts three times, so a target in line beats a nearer one off to the side.
        const float score = ahead + 3 * std::abs(aside);
        // Going right from (0, 0), a point at (100, 0) scores 100 and one at (40, 30) scores 40 +
        // 90 = 130, so the farther one in line wins. On equal scores the earlier in the list
        // stays.
        if (!best || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// A focused slider or selector gets the first say, since left and right change its value.
// Otherwise the step starts at the focused target, or at the mouse where nothing is focused.
void KeyboardPlay::move(Direction direction) {
    if (_adjustFocused(direction)) return;
    const auto all = targets();
    if (all.empty()) return;
    std::vector<platform::Point> points;
    for (const auto& t : all) points.push_back(t.at);
    platform::Point from;
    const auto current = focused();
    if (current) {
        from = current->at;
    } else if (auto& app = Vantor::instance(); app.Mouse) {
        from = app.Mouse->getPosition();
    }
    // With a focus and nothing further that way, neither branch runs and focus stays put; unlike
    // cycle(), this does not wrap round.
    if (auto next = nearestIn(direction, from, points)) {
        _focus(all[*next]);
    } else if (!current) {
        _focus(all.front());  // nothing that way from the pointer: start at the top
    }
}

void KeyboardPlay::cycle(bool forward) {
    const auto all = targets();
    if (all.empty()) return;
    const auto current = focused();
    // Without a focus, forward starts at the first target and backward at the last. With one it
    // wraps: of three targets, back from index 0 gives (0 + 3 - 1) % 3 = 2. Adding the size before
    // taking away 1 keeps the unsigned index from running below zero.
    std::size_t index = forward ? 0 : all.size() - 1;
    if (current)
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].object == current->object)
                index = forward ? (i + 1) % all.size() : (i + all.size() - 1) % all.size();
    _focus(all[index]);
}

// Returns true when the press was used up here, which stops move() from looking for another
// target.
bool KeyboardPlay::_adjustFocused(Direction direction) {
    // Sideways on a slider or selector changes it instead of leaving it.
    if (direction != Direction::Left && direction != Direction::Right) return false;
    const auto current = focused();
    if (!current || current->kind != Kind::Widget) return false;
    // The stored pointer has lost its type, so the check of the kind above must come first:
    // targets() gives this kind to widgets alone. As focused() has just found it in the current
    // list, the object still exists.
    auto* widget = static_cast<Widget*>(const_cast<void*>(current->object));
    const bool right = direction == Direction::Right;
    if (auto* slider = dynamic_cast<Slider*>(widget)) {
        // Values run from 0 to 1: from 0.98 a press to the right gives 1.0, not 1.03. At the end
        // of the range the press still counts as used, so focus does not jump off the slider.
        slider->setValue(std::clamp(slider->getValue() + (right ? kSliderStep : -kSliderStep), 0.0, 1.0));
        Frontend::changed();
        return true;
    }
    if (auto* selector = dynamic_cast<Selector*>(widget)) {
        right ? selector->next() : selector->previous();
        Frontend::changed();
        return true;
    }
    return false;
}

// Passes on the present button state, so moving focus while a press is held does not let go of it.
void KeyboardPlay::_focus(const Target& target) {
    _focusTarget = target;
    _focusContext = _context();
    _pointer(target.at, _pressing);
}

void KeyboardPlay::_clearFocus() {
    _focusTarget.reset();
    _focusContext = nullptr;
    // A click already pressed still lets go.
    if (!_pressing) _tap.reset();
}

void KeyboardPlay::_pointer(platform::Point at, bool down) {
    platform::MouseEvent event;
    // Targets are in centred coordinates, mouse events in content ones; this is the way back from
    // centredCentreOf().
    event.x = at.x + platform::Window::contentCentreX();
    event.y = at.y + platform::Window::contentCentreY();
    event.primary = down;
    // Must be set before the event goes out, as _mouse() compares with it when the event comes
    // back. Otherwise our own move would read as the mouse and clear the focus just set.
    _sent = platform::Point{event.x, event.y};
    platform::Input::injectMouse(event);
}

void KeyboardPlay::_mouse(const platform::MouseEvent& event) {
    // Our own events come back here too; anything elsewhere is the mouse taking over.
    if (_sent && std::abs(event.x - _sent->x) < 0.01f && std::abs(event.y - _sent->y) < 0.01f) return;
    _sent.reset();
    // Cleared before _clearFocus(), which keeps a pending click while a press is held: with the
    // real mouse in charge, that click is to be dropped. Letting go of Enter afterwards then sends
    // nothing either.
    _pressing = false;
    _clearFocus();
}

void KeyboardPlay::pressFocused(bool down) {
    // A repeated state is ignored, so a second press while one is held, or a second release, sends
    // no event.
    if (down == _pressing) return;
    if (down) {
        const auto current = focused();
        if (!current) return;
        _pressing = true;
        _pointer(current->at, true);
        return;
    }
    // Let go where it was pressed, even when the press took the target away.
    _pressing = false;
    // _sent is in content coordinates and _pointer() adds the centre again, so it is taken off
    // here first.
    if (_sent)
        _pointer({_sent->x - platform::Window::contentCentreX(), _sent->y - platform::Window::contentCentreY()},
                 false);
}

// Focusing moves the pointer at once; the press and release are left to update(), which needs the
// later frames for them.
void KeyboardPlay::_tapLater(const Target& target) {
    _focus(target);
    _tap = target;
    _tapFrames = kMenuRestFrames;
}

void KeyboardPlay::back() {
    auto& app = Vantor::instance();
    if (Screen* screen = frontScreen()) {
        // A popup's Cancel, a page's Back; elsewhere (the main menu) back to the game.
        const char* wanted = screen->isPopup() ? "cancel" : "back";
        for (const auto& t : targets())
            if (t.id == wanted) {
                // Clicking the screen's own control lets its handler do the leaving; the direct
                // close below is for screens that offer no such target.
                _tapLater(t);
                return;
            }
        if (screen->isPopup())
            app.Frontend->closePopup();
        else
            app.Frontend->close();
        return;
    }
    // In the game, going back means the previous scene, under the same block on input as
    // targets().
    if (app.SceneManager && !SceneManager::inputBlocked()) app.SceneManager->goToPreviousScene();
}

// A visible text box anywhere on the screen counts, whether or not it is the focused target.
bool KeyboardPlay::_typing() const {
    // Backspace on a page with a text field deletes what was typed; it must not leave.
    Screen* screen = frontScreen();
    if (!screen) return false;
    for (const auto& widget : screen->widgets())
        if (dynamic_cast<const TextBox*>(widget.get()) && widget->isVisible()) return true;
    return false;
}

void KeyboardPlay::toggleMenu() {
    auto& app = Vantor::instance();
    if (!app.Frontend) return;
    app.Frontend->isOpen() ? app.Frontend->close() : app.Frontend->open();
}

// Runs for each key state on the bus; other input types and phases leave at the first check.
bool KeyboardPlay::_input(const Event& event) {
    if (_destroyed || event.phase != "buttonStateChange" || event.text("type") != "keyboard" || !enabled())
        return false;
    const std::string key = event.text("button");
    const std::string state = event.text("state");
    const bool justPressed = state == Mouse::ButtonState::JustPressed;
    // Enter is the one key that needs both halves, press and release, so it is dealt with before
    // the check that drops everything but JustPressed.
    if (key == "enter") {
        if (justPressed) pressFocused(true);
        if (state == Mouse::ButtonState::JustReleased || state == Mouse::ButtonState::Released) pressFocused(false);
        return false;
    }
    if (!justPressed) return false;
    if (auto direction = directionOf(key)) {
        move(*direction);
    } else if (key == "pagedown" || key == "pageup") {
        cycle(key == "pagedown");
    } else if (key == "deleteback" && frontScreen() && !_typing()) {
        back();  // in the game Backspace already goes back by itself
    }
    return false;
}

void KeyboardPlay::_gamepad(const platform::GamepadEvent& event) {
    if (_destroyed || !enabled()) return;
    // Likewise the one controller button whose release matters, so it comes before the check for a
    // press.
    if (event.button == "a") {
        pressFocused(event.down);
        return;
    }
    if (!event.down) return;
    if (auto direction = directionOf(event.button)) {
        move(*direction);
    } else if (event.button == "leftshoulder" || event.button == "rightshoulder") {
        cycle(event.button == "rightshoulder");
    } else if (event.button == "b") {
        back();
    } else if (event.button == "start") {
        // As Escape: the menu's own key works over the chapter card too.
        toggleMenu();
    } else if (const char* hudButton = hudShortcutOf(event.button)) {
        hudShortcut(hudButton);
    }
}

// The results are string literals, so the pointer stays valid for as long as the caller likes.
// Null for other buttons ends the chain in _gamepad() with nothing done.
const char* KeyboardPlay::hudShortcutOf(const std::string& padButton) {
    if (padButton == "x") return "camera";
    if (padButton == "y") return "inventory";
    if (padButton == "back") return "photoAlbum";
    return nullptr;
}

void KeyboardPlay::hudShortcut(const std::string& id) {
    auto& app = Vantor::instance();
    if (frontScreen() || !app.SceneManager || SceneManager::inputBlocked()) return;
    HUD* hud = HUD::of(*app.SceneManager);
    if (!hud || hud->isHidden()) return;
    // Exactly what a click on the visible HUD button sends, so every rule of its handlers holds.
    for (const auto& [key, button] : hud->buttons())
        if (button->getID() == id && button->isVisible()) {
            EventBus::dispatch(Event("hud", "buttonPressed", {{"button", id}}));
            // Leaves at once, so the loop does not go on over the buttons after the handlers have
            // run and perhaps changed them.
            return;
        }
}

void KeyboardPlay::update(int) {
    if (_destroyed) return;
    // focused() is also empty once the setting is switched off or another screen or scene is in
    // front, so stale focus is dropped here within a frame.
    if (_focusTarget && !focused()) {
        // Taken away (picked up, hidden) or left behind: the pointer stays where it was.
        _focusTarget.reset();
        _focusContext = nullptr;
    }
    if (!_tap) return;
    // A queued click starts with 2 frames: the first update leaves 1 and waits, the second reaches
    // 0 and presses, and the third lets go.
    if (--_tapFrames > 0) return;
    if (!_pressing) {
        _pressing = true;
        _pointer(_tap->at, true);
        _tapFrames = 1;
        return;
    }
    // The point is copied and the click forgotten before the release goes out, so whatever that
    // release sets off finds nothing pending and may queue a new click.
    const platform::Point at = _tap->at;
    _tap.reset();
    _pressing = false;
    _pointer(at, false);
}

}  // namespace vantor
