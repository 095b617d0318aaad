#pragma once
// The hint ladder: for the puzzle the player is most likely stuck on, up to three hints from a
// nudge to the answer, read from "game/data/hints.json". The puzzle is the first of the current
// chapter's chain that is unsolved and whose needs are met. How many hints of each puzzle the
// player has seen is kept in the save.
//
// hints.json: {"chapters": {"chapter1": [{"puzzle": NAME, "needs": {...}, "hints": [TEXT, ...]},
// ...], ...}}. A chapter is named by the first part of its scenes' names; its chain is in
// the order the design plays it. "needs" (all optional): "solved" (puzzle names), "collected"
// (item ids), "visited" (scene names), "flags" (name to JSON value); every one must hold. A
// part of the chain that no registered puzzle watches is a "step" in place of a "puzzle", done
// once its "doneWhen" (conditions of the same kinds) holds.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantor/core/Manager.h"

namespace vantor {

using Json = nlohmann::json;

class Hints : public Manager {
public:
    static constexpr const char* kDataFile = "game/data/hints.json";
    static constexpr std::size_t kMostHints = 3;

    // What the choice asks of the game; an absent answer counts as "no".
    struct Progress {
        std::function<bool(const std::string&)> solved, collected, visited;
        std::function<std::optional<Json>(const std::string&)> flag;
    };

    // Reads hints.json; a missing or invalid file leaves no hints (one console line).
    void postInit() override;
    // Uses `data` in place of the file (tests, and the data check).
    void load(const Json& data);

    // The chapter of a scene name: its first part ("chapter3/corridor" gives "chapter3").
    [[nodiscard]] static std::string chapterOf(const std::string& sceneName);
    // The puzzle or step name of a chain entry.
    [[nodiscard]] static std::optional<std::string> nameOf(const Json& entry);
    // The first entry of the chain that is unsolved and whose needs hold, or none.
    [[nodiscard]] static std::optional<std::string> choose(const Json& chain, const Progress& progress);
    // The same over the running game: the current scene's chapter, the live puzzles, items and flags.
    [[nodiscard]] std::optional<std::string> current() const;

    // The hints of a puzzle (empty for one without).
    [[nodiscard]] std::vector<std::string> hintsFor(const std::string& puzzle) const;
    // How many of its hints the player has seen.
    [[nodiscard]] int shown(const std::string& puzzle) const;
    // Shows one more hint of the puzzle (up to its last), keeps the count and saves; the count now.
    int showNext(const std::string& puzzle);

    // Problems of the data, one line each: unknown puzzles and items, chains and ladders of the
    // wrong shape. Empty when everything is as it should be.
    [[nodiscard]] std::vector<std::string> problems(const Json& puzzles, const Json& items) const;

    [[nodiscard]] const Json& data() const { return _data; }

    // Save hooks: {puzzle: hints seen}.
    void import(const std::optional<Json>& data);
    [[nodiscard]] const Json& exportData() const { return _shown; }
    void reset() { _shown = Json::object(); }

private:
    [[nodiscard]] const Json* _entry(const std::string& puzzle) const;

    Json _data = Json::object();
    Json _shown = Json::object();
};

}  // namespace vantor
