/*
 * Holds the item definitions read from the inventory file and the player's state over them: JSON
 * sets for collected, held and dropped, plus _order, the order of first pickup. loadConfig must
 * run before items can be added, since addItem and dropItem ignore ids without a definition. Both
 * change the state first and then announce it on the event bus. The bar is a separate view, to
 * which this class forwards calls and key, HUD and camera events.
 */
#include "vantor/game/Inventory.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/lib/Utils.h"
#include "vantor/lib/input/Mouse.h"

namespace vantor {

namespace {

const char* const kFileName = Inventory::kInventoryFile;

void fileError(const std::string& what) {
    platform::log("File error: \"" + std::string(kFileName) + "\" " + what);
}

// A saved set: item id to boolean; anything else in it is left out.
Json savedSet(const Json& data, const char* key) {
    Json set = Json::object();
    auto it = data.find(key);
    if (it == data.end() || !it->is_object()) return set;
    for (auto entry = it->begin(); entry != it->end(); ++entry)
        if (entry->is_boolean()) set[entry.key()] = *entry;
    return set;
}

}  // namespace

// The lambdas capture this, so destroy must take them off the bus before the object goes;
// registering with this as owner lets removeAll find them all at once.
Inventory::Inventory(BarMaker makeBar) : _makeBar(std::move(makeBar)) {
    EventBus::addListener("hud", this, [this](Event& e) { return _hud(e); });
    EventBus::addListener("input", this, [this](Event& e) { return _input(e); });
    EventBus::addListener("camera", this, [this](Event& e) { return _camera(e); });
}

Inventory::~Inventory() {
    destroy();
}

void Inventory::loadConfig() {
    // Cleared first, so each early return below leaves no items. A reload drops the old records,
    // so pointers from getItemDefinition have to be fetched again.
    _config = Json::object();
    _definitions.clear();
    _itemIds.clear();
    _initialItems.clear();

    if (!Utils::fileExists(kInventoryFile, platform::Directory::Resource)) {
        fileError("is missing; there are no items");
        return;
    }
    // An unreadable or invalid file is reported by the reader.
    auto decoded = Utils::decodeJsonFile(kInventoryFile, platform::Directory::Resource);
    if (!decoded) return;
    if (!decoded->is_object()) {
        fileError("is not a JSON object; there are no items");
        return;
    }
    auto items = decoded->find("items");
    if (items == decoded->end() || !items->is_object()) {
        fileError("has no \"items\" object; there are no items");
        return;
    }
    _config = std::move(*decoded);
    // The old iterator belongs to decoded, whose contents have just been moved away, so the object
    // is looked up again in _config.
    items = _config.find("items");

    std::vector<std::string> invalid;
    for (auto it = items->begin(); it != items->end(); ++it) {
        const Json& entry = *it;
        auto name = entry.is_object() ? entry.find("name") : entry.end();
        auto frame = entry.is_object() ? entry.find("frame") : entry.end();
        // A whole number however it is written: 7 and 7.0 are the same frame.
        const double frameValue = entry.is_object() && frame != entry.end() && frame->is_number()
                                      ? frame->get<double>()
                                      : 0;
        // The 0 used for a missing or non-numeric frame fails this test too. 7.0 passes as 7,
        // while 7.5 and 21 are refused.
        const bool frameOk = frameValue >= 1 && frameValue <= 20 && frameValue == std::floor(frameValue);
        if (!entry.is_object() || name == entry.end() || !name->is_string() || !frameOk) {
            invalid.push_back(it.key());
            continue;
        }
        auto record = std::make_unique<ItemDefinition>();
        record->id = it.key();
        record->name = name->get<std::string>();
        if (auto prefix = entry.find("prefix"); prefix != entry.end() && prefix->is_string())
            record->prefix = prefix->get<std::string>();
        record->frame = static_cast<int>(frameValue);
        _itemIds.push_back(it.key());
        _definitions.emplace(it.key(), std::move(record));
    }
    if (!invalid.empty()) {
        std::string list;
        for (const auto& id : invalid) list += (list.empty() ? "\"" : ", \"") + id + "\"";
        fileError("has items without a text \"name\" or a \"frame\" from 1 to 20, left out: " + list);
    }

    if (auto initial = _config.find("initialItems"); initial != _config.end()) {
        if (initial->is_array()) {
            for (const auto& id : *initial)
                if (id.is_string()) _initialItems.push_back(id.get<std::string>());
        } else {
            fileError("has an \"initialItems\" that is not an array; no initial items");
        }
    }
    auto sheets = _config.find("sheets");
    if (sheets == _config.end() || !sheets->is_array() || sheets->empty())
        fileError("has no \"sheets\"; the inventory bar has no icons");
}

void Inventory::postInit() {
    loadConfig();
    auto& app = Vantor::instance();
    if (app.SceneManager && !_view && _makeBar) _view = _makeBar(app.gameLayer());
    // Collected stays true after a drop, so an initial item the player has already had and dropped
    // is not given again. The loop walks a copy, since addItem runs listeners that could change
    // the list.
    for (const auto& id : std::vector<std::string>(_initialItems))
        if (!hasItemBeenCollected(id)) addItem(id, true);
    if (_view) _view->postInit();
}

void Inventory::update(int dt) {
    if (_view) _view->update(dt);
}

void Inventory::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    EventBus::removeAll(this);
    if (_view) _view->destroy();
}

// --- The bar ---

bool Inventory::isOpen() const {
    // _view is null when no bar was made. The bar calls below then do nothing, and the questions
    // answer false, null or no value.
    return _view && _view->isOpen();
}

void Inventory::open() {
    if (_view) _view->open();
}

void Inventory::close() {
    if (_view) _view->close();
}

void Inventory::toggle() {
    if (_view) _view->toggle();
}

bool Inventory::positionInBounds(float x, float y) const {
    return _view && _view->positionInBounds(x, y);
}

ItemDefinition* Inventory::getSelectedItem() const {
    return _view ? _view->getSelectedItem() : nullptr;
}

std::optional<std::string> Inventory::getSelectedItemID() const {
    if (const ItemDefinition* item = getSelectedItem()) return item->id;
    return std::nullopt;
}

// --- Items ---

ItemDefinition* Inventory::getItemDefinition(const std::string& id) const {
    auto it = _definitions.find(id);
    return it == _definitions.end() ? nullptr : it->second.get();
}

bool Inventory::_entry(const Json& set, const std::string& id) {
    auto it = set.find(id);
    return it != set.end() && it->is_boolean() && it->get<bool>();
}

bool Inventory::hasItemBeenCollected(const std::string& id) const {
    return _entry(_collected, id);
}
bool Inventory::isItemCurrentlyHeld(const std::string& id) const {
    return _entry(_held, id);
}
bool Inventory::hasItemBeenDropped(const std::string& id) const {
    return _entry(_dropped, id);
}

std::vector<std::string> Inventory::getHeldItems() const {
    std::vector<std::string> held;
    // _order gives the sequence and _held the choice: with key, lamp and rope collected and lamp
    // dropped, the result is key, rope. Saved ids without a definition are left out but stay in
    // the state.
    for (const auto& id : _order)
        if (isItemCurrentlyHeld(id) && getItemDefinition(id)) held.push_back(id);
    return held;
}

void Inventory::_noteCollected(const std::string& id) {
    // An id keeps its first place: dropping does not remove it, and an item picked up again
    // returns to where it was.
    if (std::find(_order.begin(), _order.end(), id) == _order.end()) _order.push_back(id);
}

void Inventory::_dispatch(const char* phase, ItemDefinition& item, Json fields) {
    Event event("inventory", phase, std::move(fields));
    event.fields["id"] = item.id;
    event.withRef<ItemDefinition>("item", &item);
    EventBus::dispatch(event);
}

void Inventory::addItem(const std::string& id, bool silent) {
    ItemDefinition* item = getItemDefinition(id);
    if (!item) return;
    // The dropped mark is not cleared, so an item dropped and picked up again is both held and
    // dropped. silent only leaves out the sound; the event is still sent and carries it.
    _collected[id] = true;
    _held[id] = true;
    _noteCollected(id);
    if (!silent) Vantor::playSound(kPickupSound, kPickupVolume);
    _dispatch("itemAdded", *item, {{"silent", silent}});
}

void Inventory::dropItem(const std::string& id) {
    ItemDefinition* item = getItemDefinition(id);
    if (!item) return;
    // There is no test that the item was held: any defined id is marked as dropped and announced.
    // Its collected mark and its place in _order stay.
    _held[id] = false;
    _dropped[id] = true;
    _dispatch("itemDropped", *item);
}

void Inventory::dropAllItems() {
    // A copy: every drop changes the held set.
    for (const auto& id : getHeldItems()) dropItem(id);
}

std::optional<bool> Inventory::useItem(ItemDefinition* item, Hotspot* hotspot) {
    // No value means nothing was used, while false means the item was used and solved no puzzle.
    if (!item || !hotspot) return std::nullopt;
    auto& app = Vantor::instance();
    // Puzzles announce their solve and drop the item before the use itself is announced.
    const bool solved = app.Puzzles && app.Puzzles->useItemOnHotspot(item->id, hotspot);
    // item stays valid after a drop, which changes the sets and not the definitions.
    Event event("inventory", "itemUsed", {{"id", item->id}, {"solvedAPuzzle", solved}});
    event.withRef<ItemDefinition>("item", item);
    event.withRef<Hotspot>("hotspot", hotspot);
    EventBus::dispatch(event);
    return solved;
}

std::optional<bool> Inventory::useSelectedItem(Hotspot* hotspot) {
    return useItem(getSelectedItem(), hotspot);
}

// --- Save form ---

Json Inventory::exportData() const {
    // The order is saved on its own because a JSON object here sorts its keys by name.
    return Json{{"collected", _collected}, {"held", _held}, {"dropped", _dropped}, {"order", _order}};
}

void Inventory::import(const std::optional<Json>& data) {
    // Absent or unfit data keeps the state; an object replaces all of it, with missing sets read
    // as empty. No events are sent.
    if (!data || !data->is_object()) return;
    _collected = savedSet(*data, "collected");
    _held = savedSet(*data, "held");
    _dropped = savedSet(*data, "dropped");
    _order.clear();
    // Ids in neither set and repeats are left out. With order rope, key, ghost and collected key,
    // lamp, rope, the result is rope, key, and then lamp from the loop below.
    if (auto order = data->find("order"); order != data->end() && order->is_array())
        for (const auto& id : *order)
            if (id.is_string() &&
                (_collected.contains(id.get<std::string>()) || _held.contains(id.get<std::string>())))
                _noteCollected(id.get<std::string>());
    // Ids the saved order does not list (an older save) follow by name.
    for (const Json* set : {&_collected, &_held})
        for (auto it = set->begin(); it != set->end(); ++it) _noteCollected(it.key());
}

void Inventory::reset() {
    // The definitions and the list of initial items stay loaded; no events are sent.
    _collected = Json::object();
    _held = Json::object();
    _dropped = Json::object();
    _order.clear();
}

// --- Listeners ---

bool Inventory::_input(const Event& event) {
    // Acts on release, so holding a key down does not toggle the bar over and over.
    if (event.phase != "buttonStateChange" || event.text("state") != Mouse::ButtonState::JustReleased)
        return false;
    if (Vantor::instance().inputBlocked()) return false;
    const std::string button = event.text("button");
    if (button == "i")
        toggle();
    else if (button == "c")
        close();
    return false;
}

bool Inventory::_hud(const Event& event) {
    if (event.phase != "buttonPressed") return false;
    const std::string button = event.text("button");
    if (button == "inventory")
        toggle();
    else if (button == "photoAlbum")
        close();
    return false;
}

bool Inventory::_camera(const Event& event) {
    // hide and show come as a pair around a photo; without the postPhoto event the bar would stay
    // hidden.
    if (!_view) return false;
    if (event.phase == "prePhoto")
        _view->hide();
    else if (event.phase == "postPhoto")
        _view->show();
    return false;
}

}  // namespace vantor
