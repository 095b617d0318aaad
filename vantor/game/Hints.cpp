/*
 * Picks the puzzle to give hints for and counts how many of them the player has seen. current
 * finds the chain of the present scene's chapter, wraps the live managers in a Progress of small
 * functions and hands both to choose, which itself does not touch the running game. hintsFor gives
 * the texts for a name, and showNext raises the count in _shown and saves. Play reads _data
 * leniently, while problems reports what is wrong with it.
 */
#include "vantor/game/Hints.h"

#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Puzzles.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

// Every text of `needs[key]` passes `test`; a missing list passes.
bool allOf(const Json& needs, const char* key, const std::function<bool(const std::string&)>& test) {
    // A list with an entry that is not a text fails, and so does a non-empty list when there is no
    // test to ask.
    auto it = needs.find(key);
    if (it == needs.end() || !it->is_array()) return true;
    for (const auto& name : *it)
        if (!name.is_string() || !test || !test(name.get<std::string>())) return false;
    return true;
}

// The conditions of `entry[key]` all hold; a missing entry holds, one of the wrong type never.
bool conditionsHold(const Json& entry, const char* key, const Hints::Progress& progress) {
    auto it = entry.find(key);
    if (it == entry.end()) return true;
    if (!it->is_object()) return false;
    const Json& needs = *it;
    if (!allOf(needs, "solved", progress.solved) || !allOf(needs, "collected", progress.collected) ||
        !allOf(needs, "visited", progress.visited))
        return false;
    if (auto flags = needs.find("flags"); flags != needs.end() && flags->is_object())
        for (auto f = flags->begin(); f != flags->end(); ++f) {
            // A flag without a value fails even when the wanted value is false: {"doorOpen":
            // false} can hold only once doorOpen has been set.
            auto value = progress.flag ? progress.flag(f.key()) : std::nullopt;
            if (!value || !Puzzles::valueMatches(f.value(), *value)) return false;
        }
    return true;
}

}  // namespace

std::optional<std::string> Hints::nameOf(const Json& entry) {
    if (!entry.is_object()) return std::nullopt;
    for (const char* key : {"puzzle", "step"})
        if (auto it = entry.find(key); it != entry.end() && it->is_string()) return it->get<std::string>();
    return std::nullopt;
}

void Hints::postInit() {
    if (!platform::Storage::isFile(kDataFile, platform::Directory::Resource)) return;
    auto data = Utils::decodeJsonFile(kDataFile, platform::Directory::Resource);
    if (!data || !data->is_object()) {
        platform::log("File error: \"" + std::string(kDataFile) + "\" is not a JSON object");
        return;
    }
    load(*data);
}

void Hints::load(const Json& data) {
    _data = data.is_object() ? data : Json::object();
}

std::string Hints::chapterOf(const std::string& sceneName) {
    // Without a slash find gives npos, and substr then returns the whole name.
    return sceneName.substr(0, sceneName.find('/'));
}

std::optional<std::string> Hints::choose(const Json& chain, const Progress& progress) {
    if (!chain.is_array()) return std::nullopt;
    for (const auto& entry : chain) {
        const auto name = nameOf(entry);
        // A name also proves that the entry is an object, which entry.value below needs, as it
        // throws on other types.
        if (!name) continue;
        // A registered puzzle is done when solved; a step of the chain without one when what
        // it leads to has come about (an empty "doneWhen" never does).
        const bool isPuzzle = entry.value("puzzle", Json()).is_string();
        // contains comes first because operator[] on a const object must not be asked for a
        // missing key.
        const bool done = isPuzzle ? progress.solved && progress.solved(*name)
                                   : entry.contains("doneWhen") && !entry["doneWhen"].empty() &&
                                         conditionsHold(entry, "doneWhen", progress);
        if (done) continue;
        // An entry whose needs are unmet is passed over and the search goes on. With A solved, B
        // waiting for C, and D without needs, the result is D.
        if (conditionsHold(entry, "needs", progress)) return name;
    }
    return std::nullopt;
}

std::optional<std::string> Hints::current() const {
    auto& app = Vantor::instance();
    auto scene = app.currentSceneName();
    if (!scene) return std::nullopt;
    auto chapters = _data.find("chapters");
    if (chapters == _data.end() || !chapters->is_object()) return std::nullopt;
    auto chain = chapters->find(chapterOf(*scene));
    if (chain == chapters->end()) return std::nullopt;
    // The functions below look the managers up at each call, and a manager that is not there
    // answers no. They hold app by reference and are used only within this call.
    Progress progress;
    progress.solved = [&app](const std::string& name) { return app.Puzzles && app.Puzzles->isPuzzleSolved(name); };
    progress.collected = [&app](const std::string& id) {
        return app.Inventory && app.Inventory->hasItemBeenCollected(id);
    };
    progress.visited = [&app](const std::string& name) {
        return app.sceneVisited(name);
    };
    progress.flag = [&app](const std::string& name) {
        return app.Flags ? app.Flags->get(name) : std::nullopt;
    };
    return choose(*chain, progress);
}

const Json* Hints::_entry(const std::string& puzzle) const {
    auto chapters = _data.find("chapters");
    if (chapters == _data.end() || !chapters->is_object()) return nullptr;
    // Searches the chains of all chapters, not just the current one, and the first match wins, so
    // a name used twice gets the hints of its first entry. The pointer leads into _data and is
    // good only until load replaces it.
    for (const auto& chain : *chapters) {
        if (!chain.is_array()) continue;
        for (const auto& entry : chain)
            if (nameOf(entry) == puzzle) return &entry;
    }
    return nullptr;
}

std::vector<std::string> Hints::hintsFor(const std::string& puzzle) const {
    std::vector<std::string> out;
    const Json* entry = _entry(puzzle);
    if (!entry) return out;
    auto hints = entry->find("hints");
    if (hints == entry->end() || !hints->is_array()) return out;
    for (const auto& hint : *hints) {
        // Entries that are not texts do not use up a place: ["a", 5, "b", "c", "d"] gives a, b and
        // c.
        if (out.size() == kMostHints) break;
        if (hint.is_string()) out.push_back(hint.get<std::string>());
    }
    return out;
}

int Hints::shown(const std::string& puzzle) const {
    auto it = _shown.find(puzzle);
    if (it == _shown.end() || !it->is_number_integer()) return 0;
    // The saved count may not fit the data: 5 seen of a ladder that holds 2 reads as 2, and a
    // negative count as 0.
    const int count = it->get<int>();
    const int most = static_cast<int>(hintsFor(puzzle).size());
    return count < 0 ? 0 : (count > most ? most : count);
}

int Hints::showNext(const std::string& puzzle) {
    const int most = static_cast<int>(hintsFor(puzzle).size());
    const int count = shown(puzzle);
    // At the last hint nothing is stored or saved. An unknown puzzle has no hints, so it returns 0
    // here and leaves no entry in _shown.
    if (count >= most) return count;
    _shown[puzzle] = count + 1;
    auto& app = Vantor::instance();
    app.save();
    return count + 1;
}

std::vector<std::string> Hints::problems(const Json& puzzles, const Json& items) const {
    std::vector<std::string> out;
    auto chapters = _data.find("chapters");
    // Without this object there is nothing to walk, so it is the one problem returned. Later
    // problems are collected and the walk goes on.
    if (chapters == _data.end() || !chapters->is_object()) return {"no \"chapters\" object"};
    auto known = [](const Json& table, const std::string& name) { return table.is_object() && table.contains(name); };
    for (auto chain = chapters->begin(); chain != chapters->end(); ++chain) {
        const std::string where = "chapter \"" + chain.key() + "\"";
        if (!chain->is_array()) {
            out.push_back(where + ": the chain is not a list");
            continue;
        }
        for (const auto& entry : *chain) {
            const auto name = nameOf(entry);
            if (!name) {
                out.push_back(where + ": an entry without a puzzle or step name");
                continue;
            }
            const std::string puzzle = *name;
            const bool isPuzzle = entry.value("puzzle", Json()).is_string();
            if (isPuzzle && !known(puzzles, puzzle)) out.push_back(where + ": \"" + puzzle + "\" is not a puzzle");
            // value gives null for a missing key, so entry["doneWhen"] is reached only when the
            // key is there.
            if (!isPuzzle && (!entry.value("doneWhen", Json()).is_object() || entry["doneWhen"].empty()))
                out.push_back(where + ": step \"" + puzzle + "\" has no \"doneWhen\"");
            const Json hints = entry.value("hints", Json());
            // The message spells out the limit, so it must be changed along with kMostHints.
            if (!hints.is_array() || hints.empty() || hints.size() > kMostHints)
                out.push_back("\"" + puzzle + "\": wants one to three hints");
            else
                for (const auto& hint : hints)
                    if (!hint.is_string() || hint.get<std::string>().empty())
                        out.push_back("\"" + puzzle + "\": a hint that is not a text");
            for (const char* key : {"needs", "doneWhen"}) {
                const Json conditions = entry.value(key, Json::object());
                if (!conditions.is_object()) {
                    out.push_back("\"" + puzzle + "\": \"" + key + "\" is not an object");
                    continue;
                }
                for (const auto& other : conditions.value("solved", Json::array()))
                    if (!other.is_string() || !known(puzzles, other.get<std::string>()))
                        out.push_back("\"" + puzzle + "\": \"" + key + "\" names an unknown puzzle " + other.dump());
                for (const auto& item : conditions.value("collected", Json::array()))
                    if (!item.is_string() || !known(items, item.get<std::string>()))
                        out.push_back("\"" + puzzle + "\": \"" + key + "\" names an unknown item " + item.dump());
            }
        }
    }
    return out;
}

void Hints::import(const std::optional<Json>& data) {
    if (!data) return;
    // Counts are taken as they come, since shown clamps them when read. Absent data keeps the old
    // counts, and anything but an object clears them.
    _shown = data->is_object() ? *data : Json::object();
}

}  // namespace vantor
