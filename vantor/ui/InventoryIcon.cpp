/*
 * Shows one item in a slot and turns grabs and selections into scale, position and "inventory"
 * events. Each icon also listens to those events, which is how selecting one lets go of another
 * without the icons knowing each other. A drag runs from grab(), which records where the icon was,
 * through update() on each frame, to letGo(), which puts it back.
 */
#include "vantor/ui/InventoryIcon.h"

#include <cmath>
#include <utility>

#include "platform/core/Window.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Inventory.h"
#include "vantor/ui/Cursor.h"

namespace vantor {

// An empty sheet path leaves the icon without a sprite; the square still gives it a hit area.
InventoryIcon::InventoryIcon(const std::shared_ptr<platform::Group>& parent, float size, int slot, float x,
                             const IconSheet& sheet, std::vector<int> sequence)
    : _sequence(std::move(sequence)), _size(size), _slot(slot) {
    _group = platform::Group::create();
    _group->name = "inventoryIcon:" + std::to_string(slot);
    _group->x = x;
    _group->y = 0;

    _square = platform::RectNode::create(size, size);
    _square->setFillColour({1, 1, 1, 0});
    _group->insert(_square);
    if (!sheet.path.empty())
        _sprite =
            platform::SpriteNode::create(sheet.path, sheet.frameWidth, sheet.frameHeight, sheet.frameCount);
    if (_sprite) _group->insert(_sprite);
    if (parent) parent->insert(_group);

    EventBus::addListener("inventory", this, [this](Event& e) { return _inventory(e); });
    refresh(nullptr);
}

InventoryIcon::~InventoryIcon() {
    destroy();
}

// Leaves the selection flag alone: the bar corrects it with markSelected() after refilling the
// slots. The item is held by bare pointer and not owned.
void InventoryIcon::refresh(ItemDefinition* item) {
    _item = item;
    const bool shown = item != nullptr;
    _square->isVisible = shown;
    if (!_sprite) return;
    _sprite->isVisible = shown;
    if (!item) return;
    // Item frames count from 1 and setFrame() is given one less: with a sequence of 1 to 20, frame
    // 5 reads entry 4, which is 5, and passes 4.
    const int frame = item->frame;
    // An item frame outside the sequence shows the sheet's frame of the same number.
    const int sheetFrame = frame >= 1 && frame <= static_cast<int>(_sequence.size())
                               ? _sequence[static_cast<std::size_t>(frame - 1)]
                               : frame;
    _sprite->setFrame(sheetFrame - 1);
}

void InventoryIcon::_setScale(float scale) {
    _group->xScale = _group->yScale = scale;
}

void InventoryIcon::_announce(const char* phase) {
    Event event("inventory", phase);
    if (_item) {
        event.fields["id"] = _item->id;
        event.withRef<ItemDefinition>("item", _item);
    }
    EventBus::dispatch(event);
}

// The flag is set before the event goes out, so listeners already see this icon as selected.
void InventoryIcon::select() {
    if (_selected || _destroyed) return;
    _selected = true;
    _setScale(kSelectedScale);
    _announce("itemSelected");
}

// Clearing the flag first stops recursion: the bar answers "itemDeselected" by calling deselect()
// on its highlighted icon, which may be this one.
void InventoryIcon::deselect() {
    if (!_selected || _destroyed) return;
    _selected = false;
    _setScale(1);
    _announce("itemDeselected");
}

void InventoryIcon::toggleSelection() {
    _selected ? deselect() : select();
}

void InventoryIcon::markSelected(bool selected) {
    _selected = selected;
    // An icon being dragged keeps its larger scale when the slots are refilled under it.
    if (!_moved) _setScale(selected ? kSelectedScale : 1);
}

bool InventoryIcon::_inventory(const Event& event) {
    // At most one icon is selected: another item's selection lets this one go.
    if (event.phase == "itemSelected" && event.ref<ItemDefinition>("item") != _item) deselect();
    return false;
}

// A second grab before letGo() is ignored, so the home position is not overwritten in mid-drag.
// The offset is taken in the pointer's centred coordinates: an icon at x = -100 pressed at -90
// gets -10.
void InventoryIcon::grab(float x, float y) {
    if (_grabbed || _destroyed) return;
    _grabbed = true;
    const platform::Point position{_group->x, _group->y};
    _home = position;
    _target = position;
    _grabOffset = platform::Point{position.x - (x - platform::Window::contentCentreX()),
                                  position.y - (y - platform::Window::contentCentreY())};
}

// Leaves the scale as it is; for an unselected icon the next update() that has a pointer sets it
// back to 1.
void InventoryIcon::letGo() {
    if (_home) {
        _group->x = _home->x;
        _group->y = _home->y;
    }
    _home.reset();
    _grabOffset.reset();
    _target.reset();
    _grabbed = false;
    _moved = false;
    _pressed = false;
}

// The square scales with its group, so a selected or dragged icon has a larger hit area.
bool InventoryIcon::isPositionInBounds(float x, float y) const {
    if (_destroyed || !_square) return false;
    const platform::Bounds b = _square->contentBounds();
    const float cx = x + platform::Window::contentCentreX();
    const float cy = y + platform::Window::contentCentreY();
    return cx >= b.xMin && cx <= b.xMax && cy >= b.yMin && cy <= b.yMax;
}

void InventoryIcon::update(int, float barDisplacement) {
    if (_destroyed) return;
    auto& app = Vantor::instance();
    Cursor* cursor = app.SceneManager ? Cursor::of(*app.SceneManager) : nullptr;
    const std::optional<platform::Point> pointer = cursor ? cursor->getPosition() : std::nullopt;
    if (!pointer) return;

    if (_grabbed && _grabOffset) {
        // The icon's coordinates belong to the bar's group, so when the bar has slid 80 down, 80
        // comes off y to keep the icon still on screen.
        const platform::Point target{pointer->x + _grabOffset->x,
                                     pointer->y + _grabOffset->y - barDisplacement};
        _target = target;
        const float distance = std::hypot(target.x - _group->x, target.y - _group->y);
        // Until the drag starts the distance is measured from the slot: 30 starts it, 15 or 60
        // does not. After that any distance is followed.
        if ((distance > kDragThreshold && distance < kDragLimit) || _moved) {
            _group->x = target.x;
            _group->y = target.y;
            _moved = true;
            _setScale(kDraggedScale);
            if (app.Inventory) app.Inventory->close();
        }
    } else if (!_grabbed && !_selected) {
        _setScale(1);
    }
}

void InventoryIcon::toFront() {
    if (_group) _group->toFront();
}

void InventoryIcon::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    // The listener captured this, so it has to go before the icon does.
    EventBus::removeAll(this);
    if (_group) _group->removeSelf();
}

}  // namespace vantor
