/*
 * Compares decoded data files with the field types their readers expect and repairs them in place,
 * logging each repair. DataChecks::check picks a routine by the file's path and gives it a
 * Checker, which holds the path for the messages. The routines work from the outside in: a
 * container's own type is settled first, then its entries, then their fields, so that the inner
 * steps can rely on the outer ones. Missing fields are not reported, and fields that no table
 * lists stay as they are.
 */
#include "vantor/lib/DataChecks.h"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/core/Runtime.h"

namespace vantor {

namespace {

using Json = nlohmann::json;

// What a field may hold; several may be combined.
enum Kind : unsigned {
    // Each kind is its own bit, so a field that may be text or a list has the kinds 1 | 8 = 9, and
    // a test with & finds either one.
    Text = 1,
    Number = 2,
    Boolean = 4,
    List = 8,
    Record = 16,
};

struct Field {
    const char* key;
    unsigned kinds;
};

// One matching kind is enough. A JSON null matches none of them, so a listed field that is present
// but null counts as wrong and is taken out.
bool fits(const Json& value, unsigned kinds) {
    return ((kinds & Text) && value.is_string()) || ((kinds & Number) && value.is_number()) ||
           ((kinds & Boolean) && value.is_boolean()) || ((kinds & List) && value.is_array()) ||
           ((kinds & Record) && value.is_object());
}

std::string describe(const Json& value) {
    if (value.is_string()) return "text";
    if (value.is_number()) return "a number";
    if (value.is_boolean()) return "true or false";
    if (value.is_array()) return "a list";
    if (value.is_object()) return "an object";
    return "null";
}

// The names come out in the order of the add calls below, not in the order the caller combined the
// bits: List | Text reads "text or a list".
std::string expected(unsigned kinds) {
    std::string out;
    auto add = [&](unsigned kind, const char* name) {
        if (!(kinds & kind)) return;
        if (!out.empty()) out += " or ";
        out += name;
    };
    add(Text, "text");
    add(Number, "a number");
    add(Boolean, "true or false");
    add(List, "a list");
    add(Record, "an object");
    return out;
}

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The editing steps shared by the file checks. `where` is the phrase that names the element in the
// log, and nested calls lengthen it. Where a step takes the element itself, a value that is not an
// object or list of the needed type is passed over without a message, so callers need not test it
// first.
class Checker {
public:
    explicit Checker(std::string file) : _file(std::move(file)) {}

    // Takes out every listed field of `element` whose value has the wrong type.
    void fields(Json& element, const std::string& where, std::initializer_list<Field> fields) {
        if (!element.is_object()) return;
        for (const Field& field : fields) {
            auto it = element.find(field.key);
            if (it == element.end() || fits(*it, field.kinds)) continue;
            // The message is built before the erase, because it describes the value that `it`
            // points to.
            _say(where, inQuotes(field.key) + " is " + describe(*it) + ", expected " + expected(field.kinds));
            element.erase(it);
        }
    }

    // A field that must be a list of `kinds`: entries of another type are taken out.
    void listOf(Json& element, const std::string& where, const char* key, unsigned kinds) {
        if (!element.is_object()) return;
        auto it = element.find(key);
        if (it == element.end()) return;
        if (!it->is_array()) {
            _say(where, inQuotes(key) + " is " + describe(*it) + ", expected a list");
            element.erase(it);
            return;
        }
        // The field is known to be a list here, and the longer `where` makes a message name both
        // the element and the field.
        entries(*it, where + " " + inQuotes(key), kinds);
    }

    // Entries of `list` of the wrong type are taken out.
    void entries(Json& list, const std::string& where, unsigned kinds) {
        if (!list.is_array()) return;
        // The good entries move into a new list, so positions in the messages are those of the
        // data file, counted from 1. With Text wanted, ["a", 5, "b"] logs "entry 2 is a number"
        // and becomes ["a", "b"]. Later entries therefore move up, which is why lists known by
        // index go through records instead.
        Json kept = Json::array();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (fits(list[i], kinds))
                kept.push_back(std::move(list[i]));
            else
                _say(where, "entry " + std::to_string(i + 1) + " is " + describe(list[i]) + ", expected " +
                                expected(kinds));
        }
        list = std::move(kept);
    }

    // Entries whose place counts (a chapter is known by its index) become empty objects instead.
    void records(Json& list, const std::string& where) {
        if (!list.is_array()) return;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].is_object()) continue;
            _say(where, "entry " + std::to_string(i + 1) + " is " + describe(list[i]) + ", expected an object");
            // The replacement keeps the list's length, and callers can then look up fields in
            // every entry without testing its type again.
            list[i] = Json::object();
        }
    }

    // A field that must be an object: anything else is taken out.
    bool record(Json& element, const std::string& where, const char* key) {
        // True means that the field exists and is an object. Callers rely on this before they
        // write element[key], which on a missing key would insert a null into the data.
        if (!element.is_object()) return false;
        auto it = element.find(key);
        if (it == element.end()) return false;
        if (it->is_object()) return true;
        _say(where, inQuotes(key) + " is " + describe(*it) + ", expected an object");
        element.erase(it);
        return false;
    }

    // Takes out `key` of `element`, saying it is not what `wanted` describes.
    void drop(Json& element, const std::string& where, const std::string& key, const std::string& wanted) {
        // The value's type is not judged here; the caller has already decided that it must go.
        auto it = element.find(key);
        if (it == element.end()) return;
        _say(where, inQuotes(key) + " is " + describe(*it) + ", expected " + wanted);
        element.erase(it);
    }

    // Takes out every member of the object `members` whose value is not of `kinds`.
    void members(Json& members, const std::string& where, unsigned kinds) {
        if (!members.is_object()) return;
        // The keys are gathered first and dropped afterwards, because erasing a member inside the
        // loop would invalidate the iterator the loop stands on.
        std::vector<std::string> wrong;
        for (auto it = members.begin(); it != members.end(); ++it)
            if (!fits(*it, kinds)) wrong.push_back(it.key());
        for (const auto& key : wrong) drop(members, where, key, expected(kinds));
    }

private:
    void _say(const std::string& where, const std::string& what) {
        platform::log("Data error: " + _file + ": " + where + ": " + what + "; left out");
    }

    std::string _file;
};

// Shared by scenery elements and hotspots, so a field is checked on both even if one of them has
// no use for it. Lists whose entries matter, such as "vertices" and "onPress", are left to listOf
// in checkScene, and the inside of a "scene" list is checked there as well.
constexpr std::initializer_list<Field> kElementFields = {
    {"id", Text},          {"name", Text},         {"path", Text},
    {"text", Text},        {"font", Text},         {"align", Text},
    {"parent", Text},      {"description", Text},  {"item", Text},
    {"width", Number},     {"height", Number},     {"x", Number},
    {"y", Number},         {"alpha", Number},      {"rotation", Number},
    {"strokeWidth", Number}, {"radius", Number},   {"fontSize", Number},
    {"fillColour", List | Text}, {"strokeColour", List | Text},
    {"isSnapshot", Boolean}, {"isGroup", Boolean}, {"filter", Text | Record},
    {"bounds", Record},    {"scene", Text | List}, {"hideIfItemCollected", Text},
    {"hideIfFlagSet", Text}, {"hideIfFlagNotSet", Text},
};

void checkScene(Checker& check, Json& scene) {
    // This must come before the loop: it takes out a "scenery" or "hotspots" that is not a list,
    // so whatever the loop finds is one.
    check.fields(scene, "the scene", {{"background", Text}, {"scenery", List}, {"hotspots", List}});
    for (const char* kind : {"scenery", "hotspots"}) {
        auto list = scene.find(kind);
        if (list == scene.end()) continue;
        const std::string noun = std::string_view(kind) == "scenery" ? "scenery element" : "hotspot";
        check.records(*list, inQuotes(kind));
        for (std::size_t i = 0; i < list->size(); ++i) {
            Json& element = (*list)[i];
            // The name for the messages is made before the fields are checked, since that check
            // may take the "id" out. Without a text "id" the position serves: the third hotspot is
            // "hotspot 3".
            auto id = element.find("id");
            const std::string where = noun + " " +
                                      (id != element.end() && id->is_string() ? inQuotes(id->get<std::string>())
                                                                              : std::to_string(i + 1));
            check.fields(element, where, kElementFields);
            check.listOf(element, where, "vertices", Number);
            for (const char* actions : {"onPress", "onHold", "onRelease"}) check.listOf(element, where, actions, Text);
            if (check.record(element, where, "bounds"))
                check.fields(element["bounds"], where + " \"bounds\"",
                             {{"x", Number}, {"y", Number}, {"width", Number}, {"height", Number}, {"radius", Number}});
            // The record call above may have removed "bounds", and indexing it then would put a
            // null back, hence the second test.
            if (element.contains("bounds")) check.listOf(element["bounds"], where + " \"bounds\"", "vertices", Number);
            if (auto link = element.find("scene"); link != element.end() && link->is_array()) {
                // [name, instant]
                const bool shaped = !link->empty() && (*link)[0].is_string() &&
                                    (link->size() < 2 || (*link)[1].is_boolean());
                // ["cellar"] and ["cellar", true] pass; an empty list, [5] and ["cellar", 1] are
                // taken out whole, since half a link is of no use to a reader. Entries after the
                // second are not looked at.
                if (!shaped) check.drop(element, where, "scene", "text or a list of a scene name and true or false");
            }
        }
    }
}

// The erasing happens inside a puzzle and not in `puzzles` itself, so the loop's iterator stays
// valid throughout.
void checkPuzzles(Checker& check, Json& puzzles) {
    for (auto it = puzzles.begin(); it != puzzles.end(); ++it) {
        const std::string where = "puzzle " + inQuotes(it.key());
        if (!it->is_object()) continue;  // the registry says so itself
        check.fields(*it, where, {{"flag", Text}, {"item", Text}, {"hotspot", Text}, {"scene", Text}});
        if (check.record(*it, where, "actions")) check.listOf((*it)["actions"], where + " \"actions\"", "onSolve", Text);
        if (check.record(*it, where, "visibility")) {
            Json& visibility = (*it)["visibility"];
            for (const char* state : {"unsolved", "solved"}) {
                // Each state is an object whose members must be true or false. A wrong state is
                // taken out alone and the other one is still checked.
                if (!check.record(visibility, where + " \"visibility\"", state)) continue;
                check.members(visibility[state], where + " \"visibility\" " + inQuotes(state), Boolean);
            }
        }
    }
}

void checkInventory(Checker& check, Json& inventory) {
    if (check.record(inventory, "the inventory", "items")) {
        Json& items = inventory["items"];
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (!it->is_object()) continue;  // the model says so itself
            // A missing or wrong "name" or "frame" leaves the whole item out; the model says so.
            check.fields(*it, "item " + inQuotes(it.key()), {{"prefix", Text}});
        }
    }
    check.listOf(inventory, "the inventory", "initialItems", Text);
    auto sheets = inventory.find("sheets");
    if (sheets != inventory.end() && sheets->is_array()) {
        // Sheets keep their positions: a wrong entry turns into an empty object, so the sheets
        // after it do not change their index.
        check.records(*sheets, "\"sheets\"");
        for (std::size_t i = 0; i < sheets->size(); ++i)
            check.fields((*sheets)[i], "sheet " + std::to_string(i + 1),
                         {{"path", Text},
                          {"frameWidth", Number},
                          {"frameHeight", Number},
                          {"numFrames", Number},
                          {"sheetContentWidth", Number},
                          {"sheetContentHeight", Number}});
    } else {
        // Reached when "sheets" is missing, which passes silently, or is not a list, which is
        // logged and taken out.
        check.fields(inventory, "the inventory", {{"sheets", List}});
    }
}

// The kinds wanted for a setting, judged by its key; 0 means the key is unknown and its value is
// left alone. The "volume-" prefix is tested first, so "volume-music-muted" would want a number,
// while "music-muted" wants true or false. The bare key "-muted" has just 6 characters and is
// unknown.
unsigned settingKinds(const std::string& key) {
    if (key.rfind("volume-", 0) == 0) return Number;
    if (key.size() > 6 && key.compare(key.size() - 6, 6, "-muted") == 0) return Boolean;
    if (key == "display-fullscreen") return Boolean;
    return 0;
}

void checkSettings(Checker& check, Json& settings) {
    // Keys are collected before anything is dropped, for the same reason as in Checker::members.
    std::vector<std::string> wrong;
    for (auto it = settings.begin(); it != settings.end(); ++it)
        if (unsigned kinds = settingKinds(it.key()); kinds != 0 && !fits(*it, kinds)) wrong.push_back(it.key());
    for (const auto& key : wrong) check.drop(settings, "the defaults", key, expected(settingKinds(key)));
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

// The paths are compared exactly, apart from scenes, where the start and the end must match:
// "game/scenes/hall/scene.json" is checked as a scene. A new data file needs its own branch here,
// or it passes through unchecked.
void DataChecks::check(const std::string& path, Json& value) {
    Checker check(path);
    if (path.rfind("game/scenes/", 0) == 0 && endsWith(path, "/scene.json")) {
        if (value.is_object()) checkScene(check, value);
    } else if (path == "game/data/puzzles.json") {
        if (value.is_object()) checkPuzzles(check, value);
    } else if (path == "game/data/inventory.json") {
        if (value.is_object()) checkInventory(check, value);
    } else if (path == "game/data/chapters.json") {
        check.records(value, "the chapters");
        // The list test belongs in the condition because records leaves a document of another type
        // untouched, and an object also has a size but cannot be indexed by number.
        for (std::size_t i = 0; value.is_array() && i < value.size(); ++i)
            check.fields(value[i], "chapter entry " + std::to_string(i + 1),
                         {{"title", Text}, {"quote", Text}, {"author", Text}});
    } else if (path == "game/data/music.json") {
        check.entries(value, "the playlist", Text);
    } else if (path == "game/data/settings.json") {
        if (value.is_object()) checkSettings(check, value);
    } else if (path == "game/data/scenes.json") {
        check.fields(value, "the scenes", {{"initialScene", Text}});
    } else if (path == "game/data/game.json") {
        check.fields(value, "the game", {{"id", Text}});
    } else if (path == "game/data/build.json") {
        // The build number may be written either way ("12" or 12).
        check.fields(value, "the build", {{"version", Text}, {"number", Text | Number}, {"type", Text}});
    }
}

}  // namespace vantor
