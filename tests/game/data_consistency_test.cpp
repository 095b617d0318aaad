// The whole game's data against itself: every way the data names a scene, a hotspot, an element
// or an item must lead to one that exists, so data can never run ahead of the scenes again (a
// link to a scene not yet built once sent the player nowhere).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Names the data may use before their scene exists, each with the reason. Keep it empty, or
// short and temporary: a name here is a link the player can follow into nothing.
const std::set<std::string> kScenesNotYetBuilt = {};

const fs::path kGame = fs::path(LIDOMERE_TEST_SOURCE_DIR) / "game";

Json readJson(const fs::path& file) {
    std::ifstream in(file);
    return Json::parse(in, nullptr, /*allow_exceptions=*/false);
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SceneData {
    Json file;
    std::set<std::string> hotspots;  // ids
    std::set<std::string> elements;  // ids of hotspots and scenery
};

class GameData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path root = kGame / "scenes";
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().filename() != "scene.json") continue;
            const std::string name = fs::relative(entry.path().parent_path(), root).generic_string();
            SceneData& scene = scenes()[name];
            scene.file = readJson(entry.path());
            for (const char* kind : {"scenery", "hotspots"}) {
                if (!scene.file.is_object() || !scene.file.contains(kind)) continue;
                for (const Json& element : scene.file[kind]) {
                    if (!element.is_object() || !element.contains("id") || !element["id"].is_string()) continue;
                    scene.elements.insert(element["id"].get<std::string>());
                    if (std::string(kind) == "hotspots") scene.hotspots.insert(element["id"].get<std::string>());
                }
            }
        }
        for (const auto& [name, scene] : scenes())
            for (const auto& id : scene.hotspots) hotspotScenes()[id].insert(name);
    }

    static std::map<std::string, SceneData>& scenes() {
        static std::map<std::string, SceneData> all;
        return all;
    }
    // Hotspot id to the scenes that have one.
    static std::map<std::string, std::set<std::string>>& hotspotScenes() {
        static std::map<std::string, std::set<std::string>> all;
        return all;
    }

    // Adds a problem when `scene` names no scene (and is not listed as still to come).
    void needScene(const std::string& scene, const std::string& where) {
        if (scenes().count(scene) || kScenesNotYetBuilt.count(scene)) return;
        problems.push_back(where + ": no scene \"" + scene + "\"");
    }
    // The scene an action text leads to, if it leads anywhere.
    void checkAction(const Json& action, const std::string& where) {
        if (!action.is_string()) return;
        const std::string text = action.get<std::string>();
        if (text.rfind("goToChapter~", 0) != 0) return;
        const auto second = text.find('~', 12);
        if (second == std::string::npos) return;  // no scene named: the chapter's own first scene
        const Json scene = Json::parse(text.substr(second + 1), nullptr, false);
        needScene(scene.is_string() ? scene.get<std::string>() : text.substr(second + 1), where + " " + text);
    }

    std::vector<std::string> problems;
};

TEST_F(GameData, EverySceneLinkAndActionLeadsToAScene) {
    ASSERT_GT(scenes().size(), 10u) << "the scenes were not found under " << kGame;
    for (const auto& [name, scene] : scenes()) {
        if (!scene.file.is_object() || !scene.file.contains("hotspots")) continue;
        for (const Json& hotspot : scene.file["hotspots"]) {
            if (!hotspot.is_object()) continue;
            const std::string where = name + " hotspot " + hotspot.value("id", std::string("?"));
            if (auto link = hotspot.find("scene"); link != hotspot.end()) {
                if (link->is_string()) needScene(link->get<std::string>(), where);
                if (link->is_array() && !link->empty() && (*link)[0].is_string())
                    needScene((*link)[0].get<std::string>(), where);
            }
            for (const char* actions : {"onPress", "onHold", "onRelease"})
                if (auto list = hotspot.find(actions); list != hotspot.end() && list->is_array())
                    for (const Json& action : *list) checkAction(action, where);
        }
    }
    const Json config = readJson(kGame / "data" / "scenes.json");
    needScene(config.value("initialScene", std::string()), "scenes.json initialScene");
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(GameData, EveryScriptGoesToScenesThatExist) {
    // Scripts change scenes by name; a name in the code must be a scene too.
    const std::regex call(R"re((?:goTo(?:Scene|Chapter)|setNextScene)\s*\(\s*(?:[^,()"]*,\s*)?"([^"]+)")re");
    for (const fs::path& root : {kGame / "scenes", kGame / "scripts"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const auto extension = entry.path().extension();
            if (extension != ".cpp" && extension != ".h") continue;
            const std::string source = readText(entry.path());
            for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it)
                needScene((*it)[1], fs::relative(entry.path(), kGame).generic_string());
        }
    }
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(GameData, EveryPuzzleNamesScenesHotspotsElementsAndItemsThatExist) {
    const Json puzzles = readJson(kGame / "data" / "puzzles.json");
    const Json inventory = readJson(kGame / "data" / "inventory.json");
    ASSERT_TRUE(puzzles.is_object());
    ASSERT_TRUE(inventory.is_object() && inventory["items"].is_object());
    auto needItem = [&](const std::string& item, const std::string& where) {
        if (!inventory["items"].contains(item)) problems.push_back(where + ": no item \"" + item + "\"");
    };
    for (auto it = puzzles.begin(); it != puzzles.end(); ++it) {
        const std::string where = "puzzle " + it.key();
        const Json& puzzle = *it;
        if (puzzle.contains("scene")) needScene(puzzle["scene"].get<std::string>(), where);
        if (puzzle.contains("item")) needItem(puzzle["item"].get<std::string>(), where);
        if (puzzle.contains("hotspot")) {
            const std::string hotspot = puzzle["hotspot"].get<std::string>();
            const auto found = hotspotScenes().find(hotspot);
            if (found == hotspotScenes().end())
                problems.push_back(where + ": no scene has a hotspot \"" + hotspot + "\"");
            else if (puzzle.contains("scene") && !found->second.count(puzzle["scene"].get<std::string>()))
                problems.push_back(where + ": scene \"" + puzzle["scene"].get<std::string>() +
                                   "\" has no hotspot \"" + hotspot + "\"");
        }
        if (puzzle.contains("actions") && puzzle["actions"].contains("onSolve"))
            for (const Json& action : puzzle["actions"]["onSolve"]) checkAction(action, where);
        // Visibility keys are "<scene>_<element id>"; an element id may hold "_" itself
        // ("pianoHatch_key"), and no scene name does.
        if (!puzzle.contains("visibility")) continue;
        for (const char* state : {"unsolved", "solved"}) {
            if (!puzzle["visibility"].contains(state)) continue;
            for (auto key = puzzle["visibility"][state].begin(); key != puzzle["visibility"][state].end(); ++key) {
                const std::string& text = key.key();
                const auto split = text.find('_');
                if (split == std::string::npos) {
                    problems.push_back(where + " visibility: \"" + text + "\" is not <scene>_<id>");
                    continue;
                }
                const std::string scene = text.substr(0, split), id = text.substr(split + 1);
                const auto found = scenes().find(scene);
                if (found == scenes().end())
                    needScene(scene, where + " visibility " + text);
                else if (!found->second.elements.count(id))
                    problems.push_back(where + " visibility: scene \"" + scene + "\" has no element \"" + id + "\"");
            }
        }
    }
    // Hotspots that hand out an item hand out one that exists.
    for (const auto& [name, scene] : scenes()) {
        if (!scene.file.is_object() || !scene.file.contains("hotspots")) continue;
        for (const Json& hotspot : scene.file["hotspots"])
            if (hotspot.is_object() && hotspot.contains("item") && hotspot["item"].is_string())
                needItem(hotspot["item"].get<std::string>(), name + " hotspot " + hotspot.value("id", std::string("?")));
    }
    if (inventory.contains("initialItems"))
        for (const Json& item : inventory["initialItems"]) needItem(item.get<std::string>(), "initialItems");
    EXPECT_EQ(problems, std::vector<std::string>{});
}


// The menu's credits screen and the credits scene after the ending thank the same testers: a
// name added to credits.json must also scroll by at the end of the game.
TEST_F(GameData, TheCreditsSceneNamesEveryTesterOfTheCreditsScreen) {
    const Json credits = readJson(kGame / "data" / "credits.json");
    ASSERT_TRUE(credits.is_object() && credits.contains("testers") && credits["testers"].is_array());
    ASSERT_TRUE(scenes().count("credits"));
    std::set<std::string> lines;
    for (const Json& element : scenes().at("credits").file.value("scenery", Json::array()))
        if (element.is_object() && element.contains("text") && element["text"].is_string())
            lines.insert(element["text"].get<std::string>());
    for (const Json& tester : credits["testers"]) {
        ASSERT_TRUE(tester.is_string()) << tester.dump();
        if (!lines.count(tester.get<std::string>()))
            problems.push_back("credits scene: no line \"" + tester.get<std::string>() + "\"");
    }
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

}  // namespace
