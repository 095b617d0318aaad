#pragma once
// The items: which exist ("game/data/inventory.json"), which the player has ever collected,
// holds now and has used up. Each use of an item on a hotspot is a puzzle attempt through
// Puzzles. Every change is announced as an "inventory" event; the item definition travels as
// the event's ref "item" (an ItemDefinition*), its id also as the text field "id".
//
// The inventory owns the inventory bar and forwards to it every question about what is on
// screen. It knows the bar only as an InventoryBar; the application hands it the function that
// makes one, called in postInit with the scene manager's layer as parent.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantor/core/EventBus.h"
#include "vantor/core/Manager.h"
#include "platform/display/Node.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/ItemDefinition.h"

namespace vantor {

using Json = nlohmann::json;

class Hotspot;

// What the inventory asks of its bar on screen.
class InventoryBar {
public:
    virtual ~InventoryBar() = default;
    virtual void postInit() = 0;
    virtual void update(int dt) = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual void toggle() = 0;
    virtual void hide() = 0;
    virtual void show() = 0;
    [[nodiscard]] virtual ItemDefinition* getSelectedItem() const = 0;
    // Whether a point in centred coordinates lies on the bar.
    [[nodiscard]] virtual bool positionInBounds(float x, float y) const = 0;
    virtual void destroy() = 0;
};

class Inventory : public Manager {
public:
    using BarMaker = std::function<std::unique_ptr<InventoryBar>(const std::shared_ptr<platform::Group>& parent)>;

    static constexpr const char* kInventoryFile = "game/data/inventory.json";
    static constexpr const char* kPickupSound = "inventory-pickupItem";
    static constexpr double kPickupVolume = 0.25;

    // Listens for "hud", "input" and "camera"; starts with three empty sets. Without a maker
    // there is no bar.
    explicit Inventory(BarMaker makeBar = {});
    ~Inventory() override;
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    // Reads the item file, creates the bar, hands out (silently) every initial item not yet
    // collected, then runs the bar's own postInit.
    void postInit() override;
    void update(int dt) override;
    void destroy() override;

    // Reads the item definitions and the rest of the item file; a missing or malformed file
    // gives no items. Called by postInit; tests may call it alone.
    void loadConfig();
    // The decoded item file (an empty object when it could not be read); the bar reads "sheets".
    [[nodiscard]] const Json& getConfig() const { return _config; }

    // The bar. Each does nothing (or answers false / none) before the bar exists.
    [[nodiscard]] bool isOpen() const;
    void open();
    void close();
    void toggle();
    [[nodiscard]] InventoryBar* getView() const { return _view.get(); }

    // Marks the item collected and held, plays the pick-up sound unless silent and announces
    // "itemAdded" (also when it was already held). An id without a definition does nothing.
    void addItem(const std::string& id, bool silent = false);
    // Marks the item no longer held and dropped and announces "itemDropped", held or not. An id
    // without a definition does nothing.
    void dropItem(const std::string& id);
    // dropItem for every held item, in getHeldItems order.
    void dropAllItems();

    [[nodiscard]] bool hasItemBeenCollected(const std::string& id) const;
    [[nodiscard]] bool isItemCurrentlyHeld(const std::string& id) const;
    [[nodiscard]] bool hasItemBeenDropped(const std::string& id) const;
    // The held items in the order they were first collected (an item dropped and picked up
    // again keeps its first place). This is the order of the icons on the bar.
    [[nodiscard]] std::vector<std::string> getHeldItems() const;

    // The one shared record of the id, or null when the id has no definition.
    [[nodiscard]] ItemDefinition* getItemDefinition(const std::string& id) const;
    // The item selected on the bar, or null.
    [[nodiscard]] ItemDefinition* getSelectedItem() const;
    [[nodiscard]] std::optional<std::string> getSelectedItemID() const;

    // Tries the puzzles with the item on the hotspot (a solve drops the item), then announces
    // "itemUsed". Whether a puzzle was solved; none without an item or a hotspot.
    std::optional<bool> useItem(ItemDefinition* item, Hotspot* hotspot);
    std::optional<bool> useSelectedItem(Hotspot* hotspot);

    // Whether a point in centred coordinates lies on the bar.
    [[nodiscard]] bool positionInBounds(float x, float y) const;

    // The save form: {"collected": {id: true}, "held": {id: bool}, "dropped": {id: true},
    // "order": [ids in order of first collection]}. A missing "order" (an older save) lists the
    // collected ids by name. Parts of the wrong type read as empty.
    void import(const std::optional<Json>& data);
    [[nodiscard]] Json exportData() const;
    // Three empty sets; no initial items (those come only with postInit).
    void reset();

    // The ids of the usable items of "items", by name.
    [[nodiscard]] const std::vector<std::string>& itemIds() const { return _itemIds; }
    [[nodiscard]] const std::vector<std::string>& initialItems() const { return _initialItems; }

private:
    bool _input(const Event& event);
    bool _hud(const Event& event);
    bool _camera(const Event& event);
    [[nodiscard]] static bool _entry(const Json& set, const std::string& id);
    void _noteCollected(const std::string& id);
    void _dispatch(const char* phase, ItemDefinition& item, Json fields = Json::object());

    Json _config = Json::object();
    // Stable addresses: the records are shared by pointer for the whole run.
    std::unordered_map<std::string, std::unique_ptr<ItemDefinition>> _definitions;
    std::vector<std::string> _itemIds;
    std::vector<std::string> _initialItems;

    Json _collected = Json::object();
    Json _held = Json::object();
    Json _dropped = Json::object();
    std::vector<std::string> _order;

    BarMaker _makeBar;
    std::unique_ptr<InventoryBar> _view;
    bool _destroyed = false;
};

}  // namespace vantor
