#include "vantor/ui/InventoryView.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/ui/Cursor.h"

namespace vantor {

namespace {

constexpr const char* kPreviousImage = "vantor/images/inventory/previous-default.png";
constexpr const char* kPreviousPressedImage = "vantor/images/inventory/previous-highlighted.png";
constexpr const char* kNextImage = "vantor/images/inventory/next-default.png";
constexpr const char* kNextPressedImage = "vantor/images/inventory/next-highlighted.png";
constexpr const char* kOpenSound = "inventory-open";
constexpr const char* kCloseSound = "inventory-close";
constexpr const char* kArrowSound = "hud-pressButton";
// Measures the label's line before the first update gives it its real text.
constexpr const char* kLabelPlaceholder = "Inventory";
constexpr int kIconFrames = 20;

std::optional<int> positiveInt(const nlohmann::json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    if (value < 1) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

InventoryView::InventoryView(const std::shared_ptr<platform::Group>& parent) {
    _group = platform::Group::create();
    _group->name = "inventoryBar";
    _bar = platform::ImageNode::create(kBarImage, kBarWidth, kBarHeight);
    if (_bar) _group->insert(_bar);
    if (parent) parent->insert(_group);
}

InventoryView::~InventoryView() {
    destroy();
}

std::vector<IconSheet> InventoryView::readSheets(const nlohmann::json& config) {
    std::vector<IconSheet> out;
    if (!config.is_object()) return out;
    auto sheets = config.find("sheets");
    if (sheets == config.end() || !sheets->is_array()) return out;
    for (const auto& entry : *sheets) {
        if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string()) {
            platform::log("File error: an inventory sheet without a \"path\" is left out: " + entry.dump());
            continue;
        }
        auto frameWidth = positiveInt(entry, "frameWidth");
        auto frameHeight = positiveInt(entry, "frameHeight");
        if (!frameWidth || !frameHeight) {
            platform::log("File error: the inventory sheet " + entry["path"].dump() +
                          " needs a positive \"frameWidth\" and \"frameHeight\"");
            continue;
        }
        IconSheet sheet;
        sheet.path = std::string(kSheetFolder) + entry["path"].get<std::string>();
        sheet.frameWidth = *frameWidth;
        sheet.frameHeight = *frameHeight;
        sheet.frameCount = positiveInt(entry, "numFrames").value_or(kIconFrames);
        // Frames are measured in the sheet's pixels; a sheet that names its full content size
        // may be drawn at another scale than its file.
        float naturalWidth = 0, naturalHeight = 0;
        auto contentWidth = positiveInt(entry, "sheetContentWidth");
        auto contentHeight = positiveInt(entry, "sheetContentHeight");
        if ((contentWidth || contentHeight) &&
            platform::ImageNode::naturalSize(sheet.path, platform::Directory::Resource, naturalWidth,
                                             naturalHeight)) {
            if (contentWidth && naturalWidth > 0)
                sheet.frameWidth = static_cast<int>(static_cast<float>(sheet.frameWidth) * naturalWidth /
                                                        static_cast<float>(*contentWidth) +
                                                    0.5f);
            if (contentHeight && naturalHeight > 0)
                sheet.frameHeight = static_cast<int>(static_cast<float>(sheet.frameHeight) * naturalHeight /
                                                         static_cast<float>(*contentHeight) +
                                                     0.5f);
        }
        out.push_back(sheet);
    }
    return out;
}

void InventoryView::postInit() {
    if (_initialised || _destroyed) return;
    _initialised = true;
    auto& app = Vantor::instance();

    _sheetList = readSheets(app.Inventory ? app.Inventory->getConfig() : nlohmann::json::object());
    for (const auto& sheet : _sheetList)
        if (auto loaded = platform::SpriteNode::create(sheet.path, sheet.frameWidth, sheet.frameHeight,
                                                       sheet.frameCount))
            _loadedSheets.push_back(loaded);
    const IconSheet first = _sheetList.empty() ? IconSheet{} : _sheetList.front();
    std::vector<int> sequence;
    for (int frame = 1; frame <= kIconFrames; ++frame) sequence.push_back(frame);
    for (int slot = 1; slot <= kSlotsPerPage; ++slot)
        _icons.push_back(
            std::make_unique<InventoryIcon>(_group, kSlotSize, slot, slotX(slot), first, sequence));

    platform::TextNode::Params params;
    params.text = kLabelPlaceholder;
    params.font = kLabelFont;
    params.fontSize = kLabelSize;
    params.align = platform::TextAlign::Center;
    _label = platform::TextNode::create(params);
    _labelHeight = _label ? _label->height() : kLabelSize;
    if (_label) _group->insert(_label);
    _placeLabel();

    auto makeArrow = [this](const char* normal, const char* pressed, float x) {
        Arrow arrow;
        arrow.group = platform::Group::create();
        arrow.group->x = x;
        arrow.normal = platform::ImageNode::create(normal, kArrowWidth, kArrowHeight);
        arrow.pressed = platform::ImageNode::create(pressed, kArrowWidth, kArrowHeight);
        if (arrow.normal) arrow.group->insert(arrow.normal);
        if (arrow.pressed) {
            arrow.pressed->isVisible = false;
            arrow.group->insert(arrow.pressed);
        }
        _group->insert(arrow.group);
        return arrow;
    };
    _left = makeArrow(kPreviousImage, kPreviousPressedImage, -kArrowX);
    _right = makeArrow(kNextImage, kNextPressedImage, kArrowX);

    _placeBar();
    _group->y = _closedY;
    _displacement = _closedY - _openY;

    EventBus::addListener("inventory", this, [this](Event& e) { return _inventoryEvent(e); });
    EventBus::addListener("input", this, [this](Event& e) { return _input(e); });
    refresh();
}

void InventoryView::_placeBar() {
    // The bar's bottom edge on the bottom of the safe area; closed, it is out of sight below.
    _area.take();
    const float bottom = platform::Window::contentHeight() / 2 - platform::Window::safeArea().y;
    _openY = bottom - kBarHeight / 2;
    _closedY = _openY + 2 * (kBarHeight + _labelHeight);
}

InventoryIcon* InventoryView::getIcon(int slot) const {
    if (slot < 1 || slot > static_cast<int>(_icons.size())) return nullptr;
    return _icons[static_cast<std::size_t>(slot - 1)].get();
}

ItemDefinition* InventoryView::getHighlightedItem() const {
    return _highlighted ? _highlighted->getItem() : nullptr;
}

std::string InventoryView::getLabelText() const {
    return _label ? _label->text() : std::string();
}

std::shared_ptr<platform::ImageNode> InventoryView::arrowPressedImage(bool right) const {
    return right ? _right.pressed : _left.pressed;
}

// --- Pages ---

void InventoryView::refresh() {
    if (!_initialised || _destroyed) return;
    auto& app = Vantor::instance();
    const std::vector<std::string> held =
        app.Inventory ? app.Inventory->getHeldItems() : std::vector<std::string>{};
    const int count = static_cast<int>(held.size());
    _pageCount = (count + kSlotsPerPage - 1) / kSlotsPerPage;
    for (int slot = 1; slot <= static_cast<int>(_icons.size()); ++slot) {
        const int index = (_page - 1) * kSlotsPerPage + slot - 1;
        ItemDefinition* item = nullptr;
        if (index >= 0 && index < count)
            item = app.Inventory->getItemDefinition(held[static_cast<std::size_t>(index)]);
        _icons[static_cast<std::size_t>(slot - 1)]->refresh(item);
    }
    // The selection belongs to the item, not to the slot: after a page turn, or a drop that
    // moves the icons along, the icon showing the selected item is the selected one.
    for (auto& icon : _icons) {
        const bool selected = _selected && icon->getItem() == _selected;
        if (icon->isSelected() != selected) icon->markSelected(selected);
    }
}

void InventoryView::nextPage() {
    ++_page;
    if (_page > _pageCount) _page = 1;
    refresh();
}

void InventoryView::previousPage() {
    --_page;
    if (_page < 1) _page = _pageCount;
    refresh();
}

// --- Open and closed ---

void InventoryView::_slideTo(float y) {
    if (_slide) platform::Tween::cancel(_slide);
    _slide = platform::Tween::to(_group, {.y = y}, kSlideTime, 0, platform::Easing::Linear,
                                 [this] { _slide = 0; });
}

void InventoryView::open() {
    if (_open || !_initialised || _destroyed) return;
    _playSound(kOpenSound, kSlideVolume);
    refresh();
    _open = true;
    _slideTo(_openY);
}

void InventoryView::close() {
    if (!_open || _destroyed) return;
    _showArrowPressed(_left, false);
    _showArrowPressed(_right, false);
    _playSound(kCloseSound, kSlideVolume);
    _selected = nullptr;
    _deselectHighlighted();
    // The selection may sit on an icon other than the highlighted one (the pointer went over
    // another icon since); the bar has forgotten it, so the icon must not go on looking chosen.
    for (auto& icon : _icons)
        if (icon->isSelected()) icon->deselect();
    _open = false;
    _slideTo(_closedY);
}

void InventoryView::toggle() {
    _open ? close() : open();
}

void InventoryView::hide() {
    if (_slide) platform::Tween::cancel(_slide);
    _slide = 0;
    _group->y = _closedY;
}

void InventoryView::show() {
    if (_slide) platform::Tween::cancel(_slide);
    _slide = 0;
    _group->y = _open ? _openY : _closedY;
}

void InventoryView::toFront() {
    if (_group) _group->toFront();
}

void InventoryView::_deselectHighlighted() {
    if (_highlighted) _highlighted->deselect();
}

// --- Label ---

void InventoryView::_setLabel(const std::string& raw) {
    if (!_label) return;
    const std::string text = Captions::stripMarks(raw);
    if (text != _label->text() && _backing) {
        _backing->removeSelf();
        _backing.reset();
    }
    _label->setText(text);
    if (!text.empty() && !_backing) {
        _backing = platform::RectNode::create(_label->width() + 10, _label->height(), 2);
        _backing->setFillColour({0, 0, 0, 0.75f});
        const auto& children = _group->children();
        auto at = std::find(children.begin(), children.end(), _label);
        _group->insert(static_cast<std::size_t>(at - children.begin()), _backing);
    }
    _placeLabel();
}

void InventoryView::_placeLabel() {
    if (!_label) return;
    float y = -kBarHeight / 2 - _labelHeight / 2;
    if (!_open && !_label->text().empty()) {
        // With the bar away, the label (the use label of a drag) stays where the player can
        // read it rather than sliding out of sight with the bar.
        y -= _labelHeight + _displacement;
    }
    _label->x = 0;
    _label->y = y;
    if (_backing) {
        _backing->x = _label->x;
        _backing->y = _label->y;
    }
}

// --- Frames ---

void InventoryView::update(int dt) {
    if (!_initialised || _destroyed) return;
    if (_area.changed()) {
        // The window changed: the bar keeps to the bottom edge, where its state puts it.
        _placeBar();
        show();
    }
    if (SceneManager::inputBlocked()) {
        // The menu or the title card came up mid-drag: its release will never reach the bar, so
        // the icon goes back to its slot now, used on nothing (a press changes no selection).
        if (InventoryIcon* dragged = _grabbedIcon()) {
            dragged->letGo();
            _grabbed = nullptr;
        }
    }
    auto& app = Vantor::instance();
    Cursor* cursor = app.SceneManager ? Cursor::of(*app.SceneManager) : nullptr;
    const std::optional<platform::Point> position = cursor ? cursor->getPosition() : std::nullopt;
    const bool hasPointer = position.has_value();
    const platform::Point pointer = position.value_or(platform::Point{});
    const bool itemSelected = _selected != nullptr;
    const bool mobile = _isMobile();

    InventoryIcon* under = nullptr;
    for (auto& icon : _icons) {
        icon->unhighlight();
        icon->update(dt, _displacement);
        if (_destroyed) return;
        if (icon->getItem() && hasPointer && icon->isPositionInBounds(pointer.x, pointer.y)) {
            under = icon.get();
            // On touch screens only a touch highlights.
            if (!mobile) {
                icon->highlight();
                _highlighted = icon.get();
                _setLabel(icon->getItem()->name);
            }
        }
    }
    // A pressed icon stays the highlighted one until it is let go: the cursor, which follows the
    // pointer a frame late, may not have reached it yet.
    if (_grabbed && _highlighted == _grabbed) {
        _grabbed->highlight();
    } else if ((!under && !itemSelected) || !_highlighted) {
        _setLabel("");
        _highlighted = nullptr;
    } else if (!under && _highlighted->getItem()) {
        // Away from the icons the remembered item's name stands, not a use label left over
        // from a hotspot the pointer has since left.
        _setLabel(_highlighted->getItem()->name);
    }

    _activeHotspot = nullptr;
    if (hasPointer && !positionInBounds(pointer.x, pointer.y))
        _activeHotspot = _hotspotAt(pointer.x, pointer.y);

    if (_activeHotspot) {
        ItemDefinition* using_ = nullptr;
        if (_highlighted && _highlighted->getItem()) {
            const bool dragged = _highlighted->isGrabbed() && _highlighted->hasBeenMoved();
            if ((dragged || _highlighted->isSelected()) && (!mobile || dragged))
                using_ = _highlighted->getItem();
        }
        // The item in hand, even when the pointer has since passed over another icon or the
        // page has been turned away from it.
        if (!using_ && !mobile && _selected) using_ = _selected;
        if (using_) _setLabel("Use " + using_->name + " on " + _activeHotspot->getName());
    }

    for (auto& icon : _icons)
        if (icon->isGrabbed()) icon->toFront();

    _displacement = _group->y - _openY;
    _placeLabel();
}

// --- Hit tests ---

bool InventoryView::_within(const platform::Node& node, float x, float y) {
    const platform::Bounds b = node.contentBounds();
    const float cx = x + platform::Window::contentCentreX();
    const float cy = y + platform::Window::contentCentreY();
    return cx >= b.xMin && cx <= b.xMax && cy >= b.yMin && cy <= b.yMax;
}

bool InventoryView::_onBar(float x, float y) const {
    return _bar && _within(*_bar, x, y);
}

bool InventoryView::_onArrow(const Arrow& arrow, float x, float y) const {
    return arrow.group && _within(*arrow.group, x, y);
}

bool InventoryView::_onGroup(float x, float y) const {
    if (_onBar(x, y) || _onArrow(_left, x, y) || _onArrow(_right, x, y)) return true;
    if (_label && !_label->text().empty() && _within(*_label, x, y)) return true;
    if (_backing && _within(*_backing, x, y)) return true;
    for (const auto& icon : _icons)
        if (icon->getItem() && icon->isPositionInBounds(x, y)) return true;
    return false;
}

InventoryIcon* InventoryView::_grabbedIcon() const {
    for (const auto& icon : _icons)
        if (icon->isGrabbed()) return icon.get();
    return nullptr;
}

bool InventoryView::positionInBounds(float x, float y) const {
    if (!_initialised || _destroyed) return false;
    if (_grabbedIcon()) return false;
    return _anySelected() ? _onBar(x, y) : _onGroup(x, y);
}

bool InventoryView::_anySelected() const {
    return std::any_of(_icons.begin(), _icons.end(), [](const auto& icon) { return icon->isSelected(); });
}

Hotspot* InventoryView::_hotspotAt(float x, float y) {
    auto& app = Vantor::instance();
    return app.SceneManager ? app.SceneManager->getHotspotAt(x, y) : nullptr;
}

Hotspot* InventoryView::_liveActiveHotspot() const {
    if (!_activeHotspot) return nullptr;
    auto& app = Vantor::instance();
    Scene* current = app.SceneManager ? app.SceneManager->getCurrentScene() : nullptr;
    // Found at the last update; the scene may have been replaced since.
    if (!current || _activeHotspot->scene != current || current->isDestroyed()) return nullptr;
    return _activeHotspot;
}

// --- Events ---

bool InventoryView::_inventoryEvent(const Event& event) {
    if (_destroyed) return false;
    const std::string& phase = event.phase;
    if (phase != "itemAdded" && phase != "itemDropped" && phase != "itemSelected" &&
        phase != "itemDeselected")
        return false;
    // The selection first, so the refresh puts it on the right icon.
    ItemDefinition* item = event.ref<ItemDefinition>("item");
    if (phase == "itemSelected")
        _selected = item;
    else if (phase != "itemAdded" && _selected == item)
        _selected = nullptr;
    refresh();
    if (phase == "itemDeselected" || phase == "itemDropped") _deselectHighlighted();
    return false;
}

void InventoryView::_showArrowPressed(Arrow& arrow, bool pressed) {
    if (arrow.pressed) arrow.pressed->isVisible = pressed;
    if (arrow.normal) arrow.normal->isVisible = !pressed || !arrow.pressed;
}

bool InventoryView::_input(const Event& event) {
    if (_destroyed || !_initialised || event.phase != "buttonStateChange") return false;
    if (event.text("button") != Mouse::Button::Primary || SceneManager::inputBlocked()) return false;
    if (!event.fields.contains("x") || !event.fields["x"].is_number() || !event.fields["y"].is_number())
        return false;
    const std::string state = event.text("state");
    const bool justPressed = state == Mouse::ButtonState::JustPressed;
    const bool justReleased = state == Mouse::ButtonState::JustReleased;
    const bool released = state == Mouse::ButtonState::Released;
    const float x = event.fields["x"].get<float>();
    const float y = event.fields["y"].get<float>();
    const float cx = x - platform::Window::contentCentreX();
    const float cy = y - platform::Window::contentCentreY();

    if (released) {
        _showArrowPressed(_left, false);
        _showArrowPressed(_right, false);
    }
    // With an item in hand only the bar image is the bar, as for the scene: a click on a
    // hotspot just above it (under the use label) uses the item and keeps it selected.
    const bool onBar = _anySelected() ? _onBar(cx, cy) : _onGroup(cx, cy);
    if (!onBar && !_grabbedIcon()) return false;

    for (Arrow* arrow : {&_left, &_right}) {
        if (!_onArrow(*arrow, cx, cy)) continue;
        if (justPressed) {
            _showArrowPressed(*arrow, true);
            _playSound(kArrowSound, kArrowDownVolume);
        } else if (justReleased) {
            _showArrowPressed(*arrow, false);
            arrow == &_left ? previousPage() : nextPage();
            _playSound(kArrowSound, kArrowUpVolume);
        }
        return false;
    }

    // Touches highlight what they touch. A press on an icon does too on desktop: the hover of the
    // next frame would, and a press that comes with the pointer's jump must not fall on the
    // icon the pointer rested on before.
    if (justPressed || (_isMobile() && state == Mouse::ButtonState::Pressed)) {
        for (auto& icon : _icons) {
            if (!icon->getItem() || !icon->isPositionInBounds(cx, cy)) continue;
            if (_highlighted && _highlighted != icon.get()) _highlighted->unhighlight();
            icon->highlight();
            _highlighted = icon.get();
            _setLabel(icon->getItem()->name);
        }
    }

    if (_highlighted) {
        if (justPressed) {
            _wasSelected = _highlighted->isSelected();
            _highlighted->press();
            _highlighted->grab(x, y);
            _grabbed = _highlighted;
        } else if (justReleased && _grabbed && !_grabbed->hasBeenMoved() && _grabbed->isPositionInBounds(cx, cy)) {
            // Only a click that began on the bar selects: one that began on a hotspot under the
            // use label may have just used the item, moving the next item under the highlight.
            _grabbed->letGo();
            _grabbed = nullptr;
            InventoryIcon* icon = _highlighted;
            _wasSelected ? icon->deselect() : icon->select();
            if (_destroyed) return false;
            if (_highlighted && !_highlighted->isSelected()) {
                _setLabel("");
                _highlighted->unhighlight();
                _highlighted = nullptr;
            }
        }
    }

    InventoryIcon* dragged = _grabbedIcon();
    if (dragged && (justReleased || released)) {
        if (dragged->hasBeenMoved()) {
            _drop(dragged, cx, cy);
        } else {
            // Released before the drag started, away from every icon: back to its slot.
            dragged->letGo();
            _grabbed = nullptr;
        }
    }
    return false;
}

void InventoryView::_drop(InventoryIcon* dragged, float cx, float cy) {
    Hotspot* hotspot = _liveActiveHotspot();
    if (!hotspot) hotspot = _hotspotAt(cx, cy);
    _selected = dragged->getItem();
    // The hotspot's release uses the selected item (the scene manager's release rules).
    if (hotspot) {
        hotspot->onPress();
        hotspot->onRelease();
    }
    if (_destroyed) return;
    _activeHotspot = nullptr;
    dragged->letGo();
    _deselectHighlighted();
    _selected = nullptr;
    _grabbed = nullptr;
}

// --- Helpers ---

bool InventoryView::_isMobile() {
    auto& app = Vantor::instance();
    return app.Device && app.Device->isMobile();
}

void InventoryView::_playSound(const char* id, double volume) {
    AudioManager::play(id, volume);
}

void InventoryView::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    EventBus::removeAll(this);
    if (_slide) platform::Tween::cancel(_slide);
    _slide = 0;
    for (auto& icon : _icons) icon->destroy();
    if (_group) _group->removeSelf();
    _selected = nullptr;
    _highlighted = nullptr;
    _grabbed = nullptr;
    _activeHotspot = nullptr;
}

}  // namespace vantor
