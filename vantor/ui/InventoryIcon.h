#pragma once
// One slot of the inventory bar: a transparent square (its hit area) and a sprite of the icon
// sheet showing the item's frame. Click-selecting scales it to 1.1 and announces
// "inventory" / "itemSelected"; dragging scales it to 2 and keeps it under the pointer, and it
// starts only when the pointer has left the icon by more than 20 but less than 50 units in one
// step, so a jump of the pointer does not pick the icon up.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "platform/display/Shapes.h"
#include "vantor/core/EventBus.h"
#include "vantor/game/ItemDefinition.h"

namespace vantor {

// A uniform frame grid of an icon sheet; the frame size is in content units (the 1x pixels).
struct IconSheet {
    std::string path;  // in the resource directory
    int frameWidth = 0;
    int frameHeight = 0;
    int frameCount = 0;
};

class InventoryIcon {
public:
    static constexpr float kDragThreshold = 20;
    static constexpr float kDragLimit = 50;
    static constexpr float kSelectedScale = 1.1f;
    static constexpr float kDraggedScale = 2;

    // `sequence` maps an item's frame (1 to n) to a frame of the sheet (1-based).
    InventoryIcon(const std::shared_ptr<platform::Group>& parent, float size, int slot, float x,
                  const IconSheet& sheet, std::vector<int> sequence);
    ~InventoryIcon();
    InventoryIcon(const InventoryIcon&) = delete;
    InventoryIcon& operator=(const InventoryIcon&) = delete;

    // Shows the item's frame, or hides sprite and square when there is none.
    void refresh(ItemDefinition* item);

    // Scale 1.1 and "itemSelected"; nothing when already selected.
    void select();
    // Scale 1 and "itemDeselected"; nothing when not selected.
    void deselect();
    void toggleSelection();
    [[nodiscard]] bool isSelected() const { return _selected; }
    // Sets the flag and its scale without an event: the bar keeps the flags on the icon that
    // shows the selected item when the slots are refilled.
    void markSelected(bool selected);

    void highlight() { _highlighted = true; }
    void unhighlight() { _highlighted = false; }
    [[nodiscard]] bool isHighlighted() const { return _highlighted; }

    void press() { _pressed = true; }
    [[nodiscard]] bool isPressed() const { return _pressed; }

    // (x, y) in content coordinates. Remembers the home position and the grab offset.
    void grab(float x, float y);
    // Back to its slot; no longer grabbed or moved.
    void letGo();
    [[nodiscard]] bool isGrabbed() const { return _grabbed; }
    [[nodiscard]] bool hasBeenMoved() const { return _moved; }

    [[nodiscard]] ItemDefinition* getItem() const { return _item; }
    // Centred coordinates; true on the icon's square as drawn now.
    [[nodiscard]] bool isPositionInBounds(float x, float y) const;

    // While grabbed, follows the pointer once the drag has started; `barDisplacement` is how far
    // the bar has slid down from its open position, taken off so the icon stays under the pointer.
    void update(int dt, float barDisplacement = 0);
    void toFront();
    void destroy();

    [[nodiscard]] int getSlot() const { return _slot; }
    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }
    [[nodiscard]] const std::shared_ptr<platform::SpriteNode>& sprite() const { return _sprite; }
    [[nodiscard]] float scale() const { return _group ? _group->xScale : 1; }

private:
    bool _inventory(const Event& event);
    void _setScale(float scale);
    void _announce(const char* phase);

    std::shared_ptr<platform::Group> _group;
    std::shared_ptr<platform::RectNode> _square;
    std::shared_ptr<platform::SpriteNode> _sprite;
    std::vector<int> _sequence;
    float _size;
    int _slot;
    ItemDefinition* _item = nullptr;
    bool _highlighted = false, _selected = false, _pressed = false, _grabbed = false, _moved = false;
    std::optional<platform::Point> _home, _grabOffset, _target;
    bool _destroyed = false;
};

}  // namespace vantor
