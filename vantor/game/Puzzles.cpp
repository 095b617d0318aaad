/*
 * Decides when a puzzle is solved and which scene objects show as a result. A flag being set or an
 * item used on a hotspot scans the puzzle definitions, and each unsolved match is recorded in
 * _solved and announced as a "puzzle" event. After the scan, on a scene change and after an
 * import, visibility is applied again from the solved state, so the scene follows that record.
 * Solving needs a current scene.
 */
#include "vantor/game/Puzzles.h"

#include "platform/core/Runtime.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/game/content/Scene.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

Scene* currentScene() {
    auto& app = Vantor::instance();
    return app.currentScene();
}

bool isContainer(const Json& v) {
    return v.is_array() || v.is_object();
}

}  // namespace

Puzzles::~Puzzles() {
    EventBus::removeAll(this);
}

// A file that cannot be read leaves no puzzles, and a bad entry costs only itself. The listeners
// are registered in either case.
void Puzzles::postInit() {
    auto decoded = Utils::decodeJsonFile(kPuzzlesFile, platform::Directory::Resource);
    if (decoded && decoded->is_object()) {
        for (auto it = decoded->begin(); it != decoded->end(); ++it) {
            if (it->is_object())
                _puzzles[it.key()] = *it;
            else
                platform::log("File error: puzzle \"" + it.key() + "\" in \"" + kPuzzlesFile +
                              "\" is not an object");
        }
    } else if (decoded) {
        platform::log("File error: \"" + std::string(kPuzzlesFile) + "\" is not a JSON object");
    }
    EventBus::addListener("scene", this, [this](Event& e) {
        if (e.phase == "changed") applyVisibility();
        return false;
    });
    EventBus::addListener("flag", this, [this](Event& e) {
        if (e.phase != "set") return false;
        // An event without a "value" field is passed on as no value, which onFlagSet ignores.
        std::optional<Json> value;
        if (auto it = e.fields.find("value"); it != e.fields.end()) value = *it;
        onFlagSet(e.text("flag"), value);
        return false;
    });
}

void Puzzles::destroy() {
    EventBus::removeAll(this);
}

// Only the number 1 counts as solved. The record can come from a save unchecked, so true, "1" or 2
// read as unsolved, while 1.0 is accepted.
bool Puzzles::isPuzzleSolved(const std::string& name) const {
    auto it = _solved.find(name);
    return it != _solved.end() && it->is_number() && it->get<double>() == 1;
}

// Numbers are compared as doubles, so 1 equals 1.0, but the text "1" does not equal 1. Null,
// arrays and objects equal nothing, not even themselves, so nested containers never match.
bool Puzzles::_plainEqual(const Json& a, const Json& b) {
    if (isContainer(a) || isContainer(b) || a.is_null() || b.is_null()) return false;
    if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
    if (a.type() != b.type()) return false;
    return a == b;
}

// The order of the arguments matters. Wanted {"a": 1, "b": 2} is matched by the value {"a": 1},
// since only the value's own keys are checked, but not by {"a": 1, "c": 3}. A filled array must
// agree in length and in each element. An empty array or object matches any wanted container, and
// a container never matches a plain value.
bool Puzzles::valueMatches(const Json& wanted, const Json& value) {
    if (!(isContainer(wanted) && isContainer(value))) return _plainEqual(wanted, value);
    if (value.is_array() && !value.empty()) {
        if (!wanted.is_array() || wanted.size() != value.size()) return false;
        for (std::size_t i = 0; i < value.size(); ++i)
            if (!_plainEqual(value[i], wanted[i])) return false;
        return true;
    }
    // An object, or an empty array: only the keys the flag's value sets are compared.
    if (value.is_array()) return true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!wanted.is_object()) return false;
        auto there = wanted.find(it.key());
        if (there == wanted.end() || !_plainEqual(*it, *there)) return false;
    }
    return true;
}

void Puzzles::_solve(const std::string& name, const Json& puzzle) {
    // Marked before the event goes out, so a listener that sets the same flag again finds the
    // puzzle solved and does not solve it twice.
    _solved[name] = 1;
    Event event("puzzle", "solved", {{"puzzle", name}});
    if (auto actions = puzzle.find("actions"); actions != puzzle.end() && actions->is_object())
        if (auto onSolve = actions->find("onSolve"); onSolve != actions->end() && onSolve->is_array())
            event.fields["actions"] = *onSolve;
    EventBus::dispatch(event);
}

// A missing, null or false value ends here without touching visibility; 0 and empty text go on to
// the comparison. One flag may solve several puzzles, and the result tells whether at least one
// was solved now.
bool Puzzles::onFlagSet(const std::string& name, const std::optional<Json>& value) {
    if (name.empty() || !value || value->is_null() || (value->is_boolean() && !value->get<bool>()))
        return false;
    if (!currentScene()) return false;
    bool solved = false;
    // A copy: a listener of "solved" may import or reset the puzzles.
    const Json all = _puzzles;
    for (auto it = all.begin(); it != all.end(); ++it) {
        const Json& puzzle = *it;
        if (Utils::textOf(puzzle, "flag") != name || !puzzle.contains("value")) continue;
        // The solved state is read live, not from the copy, so a puzzle solved by a listener
        // during this loop is skipped.
        if (!valueMatches(puzzle["value"], *value) || isPuzzleSolved(it.key())) continue;
        _solve(it.key(), puzzle);
        solved = true;
    }
    applyVisibility();
    return solved;
}

bool Puzzles::useItemOnHotspot(const std::optional<std::string>& itemId, const Hotspot* hotspot) {
    if (!itemId || !hotspot || !currentScene()) return false;
    // A hotspot without an id is no puzzle's, but the use still re-applies visibility.
    const auto hotspotId = hotspot->getID();
    bool solved = false;
    const Json all = _puzzles;
    for (auto it = all.begin(); it != all.end(); ++it) {
        const Json& puzzle = *it;
        if (!hotspotId || Utils::textOf(puzzle, "item") != *itemId || Utils::textOf(puzzle, "hotspot") != *hotspotId)
            continue;
        if (isPuzzleSolved(it.key())) continue;
        _solve(it.key(), puzzle);
        // Dropped after the "solved" event, so its listeners run before this call drops the item.
        // The loop goes on, and another puzzle with the same item and hotspot is solved too.
        _dropItem(*itemId);
        solved = true;
    }
    applyVisibility();
    return solved;
}

void Puzzles::_dropItem(const std::string& itemId) {
    auto& app = Vantor::instance();
    if (app.Inventory) app.Inventory->dropItem(itemId);
}

// Applies each puzzle's "solved" or "unsolved" list to the current scene. A puzzle without the
// matching list changes nothing. Puzzles are visited in key order, so where two name the same
// object the later one decides.
void Puzzles::applyVisibility() {
    Scene* scene = currentScene();
    if (!scene) return;
    const std::string prefix = scene->getName() + "_";
    for (auto it = _puzzles.begin(); it != _puzzles.end(); ++it) {
        auto visibility = it->find("visibility");
        if (visibility == it->end() || !visibility->is_object()) continue;
        auto state = visibility->find(isPuzzleSolved(it.key()) ? "solved" : "unsolved");
        if (state == visibility->end() || !state->is_object()) continue;
        for (auto entry = state->begin(); entry != state->end(); ++entry) {
            if (!entry->is_boolean() || entry.key().find(prefix) == std::string::npos) continue;
            std::string id = entry.key();
            // Removes every occurrence of the scene prefix to get the object's id: in scene
            // "hall", "hall_door" becomes "door". The search resumes at the place of the erased
            // text, so a repeated prefix is caught as well.
            for (auto at = id.find(prefix); at != std::string::npos; at = id.find(prefix, at))
                id.erase(at, prefix.size());
            scene->setObjectVisibility(id, entry->get<bool>());
        }
    }
}

// Replaces the whole record; missing data or a value that is not an object means nothing is
// solved. No "solved" events are sent for imported puzzles, only the visibility is brought into
// line.
void Puzzles::import(const std::optional<Json>& data) {
    _solved = Json::object();
    if (data && data->is_object()) _solved = *data;
    applyVisibility();
}

}  // namespace vantor
