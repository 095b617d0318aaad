#pragma once
// The inventory bar: six item slots on a strip that slides up from the bottom edge, pages of
// six turned by two arrows, and a label above it naming the item under the pointer, or
// "Use <item> on <hotspot>" while an item is about to be used. An item is selected by clicking
// its icon (then used by clicking a hotspot) or dragged straight onto a hotspot, which uses it
// once. The selected item lives here; the inventory model forwards the scene's questions.
//
// The icon sheets come from "sheets" of the item file, each an object with "path" (a file under
// "game/inventory/"), "frameWidth" and "frameHeight" (content units) and "numFrames"; the icons
// use the first sheet.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Timer.h"
#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "vantor/core/EventBus.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/ItemDefinition.h"
#include "vantor/ui/InventoryIcon.h"
#include "vantor/ui/VisibleArea.h"

namespace vantor {

class Hotspot;

class InventoryView : public InventoryBar {
public:
    static constexpr int kSlotsPerPage = 6;
    static constexpr float kSlotSize = 40;
    static constexpr float kSlotGap = 5;
    static constexpr float kBarWidth = 346, kBarHeight = 53;
    static constexpr float kArrowWidth = 39, kArrowHeight = 53;
    static constexpr float kArrowX = 153.5f;
    static constexpr double kSlideTime = 100;
    static constexpr double kSlideVolume = 0.25;
    static constexpr double kArrowDownVolume = 0.2, kArrowUpVolume = 0.5;
    static constexpr float kLabelSize = 16;
    static constexpr const char* kLabelFont = "vantor/fonts/IMFellDWPica-Regular.ttf";
    static constexpr const char* kBarImage = "vantor/images/inventory/bar.png";
    static constexpr const char* kSheetFolder = "game/inventory/";

    // Builds the group (in `parent`, centred coordinates) and the bar image.
    explicit InventoryView(const std::shared_ptr<platform::Group>& parent);
    // The bar the application made for the inventory, or null before there is one.
    [[nodiscard]] static InventoryView* of(const Inventory& inventory) {
        return dynamic_cast<InventoryView*>(inventory.getView());
    }
    ~InventoryView() override;
    InventoryView(const InventoryView&) = delete;
    InventoryView& operator=(const InventoryView&) = delete;

    // Loads the sheets, builds the icons, the label and the arrows, starts closed, listens for
    // "inventory" and "input", refreshes.
    void postInit() override;
    // Refills the six slots from the held items at the current page.
    void refresh();
    // Wrap round: after the last page comes the first, before the first the last.
    void nextPage();
    void previousPage();

    void open() override;
    void close() override;
    void toggle() override;
    [[nodiscard]] bool isOpen() const override { return _open; }

    [[nodiscard]] ItemDefinition* getSelectedItem() const override { return _selected; }
    [[nodiscard]] ItemDefinition* getHighlightedItem() const;

    // Hover, labels, drags.
    void update(int dt) override;
    // Jumps to the closed position, leaving the open flag alone (while a photo is taken).
    void hide() override;
    // Jumps back to the position the open flag says.
    void show() override;
    // Centred coordinates. False while an icon is grabbed; while one is selected only the bar
    // image counts, so hotspots just above the bar stay reachable; otherwise the whole bar.
    [[nodiscard]] bool positionInBounds(float x, float y) const override;
    void toFront();
    void destroy() override;

    // Pages count from 1; the page is left as it is when items go, so it may show nothing.
    [[nodiscard]] int getPage() const { return _page; }
    [[nodiscard]] int getPageCount() const { return _pageCount; }
    [[nodiscard]] float getOpenY() const { return _openY; }
    [[nodiscard]] float getClosedY() const { return _closedY; }
    [[nodiscard]] std::string getLabelText() const;
    // Slot centres: 45 i - 156.5 for i = 1 to 6.
    [[nodiscard]] static float slotX(int slot) {
        return (kSlotSize + kSlotGap) * static_cast<float>(slot) - 156.5f;
    }
    [[nodiscard]] InventoryIcon* getIcon(int slot) const;  // 1 to 6
    [[nodiscard]] Hotspot* getActiveHotspot() const { return _activeHotspot; }
    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }
    [[nodiscard]] const std::shared_ptr<platform::TextNode>& label() const { return _label; }
    [[nodiscard]] const std::shared_ptr<platform::RectNode>& labelBacking() const { return _backing; }
    // The pressed image of the left (false) or right (true) arrow.
    [[nodiscard]] std::shared_ptr<platform::ImageNode> arrowPressedImage(bool right) const;
    [[nodiscard]] const std::vector<IconSheet>& sheets() const { return _sheetList; }
    // "sheets" of the item file as icon sheets; entries that are not usable are left out.
    [[nodiscard]] static std::vector<IconSheet> readSheets(const nlohmann::json& config);

private:
    struct Arrow {
        std::shared_ptr<platform::Group> group;
        std::shared_ptr<platform::ImageNode> normal;
        std::shared_ptr<platform::ImageNode> pressed;
    };

    bool _inventoryEvent(const Event& event);
    bool _input(const Event& event);
    void _drop(InventoryIcon* dragged, float cx, float cy);
    void _placeBar();
    void _setLabel(const std::string& text);
    void _placeLabel();
    void _slideTo(float y);
    void _deselectHighlighted();
    void _showArrowPressed(Arrow& arrow, bool pressed);
    [[nodiscard]] bool _onArrow(const Arrow& arrow, float x, float y) const;
    [[nodiscard]] bool _onGroup(float x, float y) const;
    [[nodiscard]] bool _onBar(float x, float y) const;
    [[nodiscard]] bool _anySelected() const;
    [[nodiscard]] InventoryIcon* _grabbedIcon() const;
    // The active hotspot, unless its scene has gone since it was found.
    [[nodiscard]] Hotspot* _liveActiveHotspot() const;
    [[nodiscard]] static Hotspot* _hotspotAt(float x, float y);
    [[nodiscard]] static bool _isMobile();
    static void _playSound(const char* id, double volume);
    [[nodiscard]] static bool _within(const platform::Node& node, float x, float y);

    std::shared_ptr<platform::Group> _group;
    std::shared_ptr<platform::ImageNode> _bar;
    std::vector<IconSheet> _sheetList;
    std::vector<std::shared_ptr<platform::SpriteNode>> _loadedSheets;
    std::vector<std::unique_ptr<InventoryIcon>> _icons;
    std::shared_ptr<platform::TextNode> _label;
    std::shared_ptr<platform::RectNode> _backing;
    float _labelHeight = 0;
    Arrow _left, _right;

    int _page = 1;
    int _pageCount = 0;
    float _openY = 0, _closedY = 0;
    bool _open = false;
    platform::TweenId _slide = 0;
    float _displacement = 0;
    VisibleArea _area;

    ItemDefinition* _selected = nullptr;
    InventoryIcon* _highlighted = nullptr;
    InventoryIcon* _grabbed = nullptr;
    Hotspot* _activeHotspot = nullptr;
    bool _wasSelected = false;
    bool _initialised = false;
    bool _destroyed = false;
};

}  // namespace vantor
