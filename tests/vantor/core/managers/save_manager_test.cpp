/*
 * Tests saving from trigger to file with the game's real managers running: which events save, what
 * the document holds, and how a start copes with a damaged one. Most tests put a game.save in the
 * documents folder or change state through the managers, then compare the file, the live document
 * from saves().get() and the managers' own view. Calls within a frame ask for a save, and the end
 * of the frame or a flush gets it written. Later tests cover failed writes, a process killed in
 * mid-save and the moment at which the file changes.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Background.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Flags.h"
#include "vantor/game/GameWorld.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/Settings.h"
#include "vantor/lib/Utils.h"

using vantor::Event;
using vantor::Json;
using vantor::SaveManager;

namespace {

class SaveManagerTest : public gametest::GameWorld {
protected:
    static vantor::Vantor& app() { return vantor::Vantor::instance(); }
    // Looked up at each call and not kept, so a test that stops or restarts the game talks to the
    // manager the app holds at that moment.
    static SaveManager& saves() { return *app().SaveManager; }
    // A file that cannot be decoded gives a null value, so the comparison that follows fails
    // instead of the read.
    [[nodiscard]] Json savedDocument() const {
        return vantor::Utils::jsonDecode(readDocument("game.save")).value_or(Json());
    }
    void removeSaveFile() const { std::filesystem::remove(documents + "/game.save"); }
};

TEST_F(SaveManagerTest, EachTriggerWritesTheFileAndNothingElseDoes) {
    startFullGame();
    struct Case {
        const char* name;
        const char* phase;
        bool saves;
    };
    // The last column says whether the event must save. Lasting changes do, such as an item added
    // or a photo taken; passing ones do not, such as an item selected or the moment before a
    // photo.
    const std::vector<Case> cases = {
        {"puzzle", "solved", true},           {"scene", "changed", true},
        {"inventory", "itemAdded", true},     {"inventory", "itemDropped", true},
        {"camera", "postPhoto", true},        {"camera", "photoDeleted", true},
        {"camera", "notesSaved", true},       {"flag", "set", true},
        {"frontend", "opened", true},         {"setting", "set", false},
        {"inventory", "itemSelected", false}, {"inventory", "itemDeselected", false},
        {"inventory", "itemUsed", false},     {"camera", "prePhoto", false},
        {"camera", "notesCleared", false},    {"frontend", "closed", false},
        {"hotspot", "released", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.phase);
        // With the file gone before each case, finding it afterwards can only be the work of this
        // one event.
        removeSaveFile();
        // The event carries no fields or objects, so a trigger has to be recognised by its name
        // and phase alone.
        Event event(c.name, c.phase);
        vantor::EventBus::dispatch(event);
        EXPECT_EQ(documentExists("game.save"), c.saves);
    }
    // Through the real managers: a setting does not save, a flag does.
    removeSaveFile();
    app().Settings->set("volume-music", 0.5);
    EXPECT_FALSE(documentExists("game.save"));
    app().Flags->set("door", true);
    EXPECT_EQ(savedDocument()["flags"], Json({{"door", true}}));
    // The setting did not cause a save of its own, but the flag's save writes the whole state and
    // takes it along.
    EXPECT_EQ(savedDocument()["settings"], Json({{"volume-music", 0.5}}));
}

TEST_F(SaveManagerTest, AFirstStartWritesNothingUntilTheFirstTrigger) {
    // With no items there is no initial coin to give. An added item is a trigger and would write
    // the file before the test looks.
    writeResource("game/data/inventory.json", R"({"items": {}, "sheets": []})");
    startFullGame();
    frames(3);
    EXPECT_FALSE(documentExists("game.save"));
    // The first scene is already open here, so entering it at the start must not count as a
    // trigger.
    EXPECT_EQ(app().SceneManager->getCurrentSceneName(), "fixture/links/a");
    app().Flags->set("gameStarted", true);
    ASSERT_TRUE(documentExists("game.save"));
    EXPECT_TRUE(saves().hasGameStarted());
}

TEST_F(SaveManagerTest, TheDocumentHoldsEveryPartAndARestartRestoresThem) {
    startFullGame();
    app().Flags->set("doorFlag", true);  // solves "door"
    app().Flags->set("note", Json{{"seen", 3}});
    app().Settings->set("display-fullscreen", true);
    // Leaving the first scene is what puts "fixture/links/a" into the history checked below.
    app().SceneManager->goToScene("fixture/links/b", true);
    app().Chapters->import(3);
    app().Inventory->addItem("torch");
    frames(10);
    saves().save();
    const Json document = savedDocument();
    for (const char* key : {"frames", "puzzles", "inventory", "flags", "scene", "chapter", "settings"})
        EXPECT_TRUE(document.contains(key)) << key;
    EXPECT_EQ(document["puzzles"], Json({{"door", 1}}));
    EXPECT_EQ(document["scene"]["current"], "fixture/links/b");
    EXPECT_EQ(document["scene"]["sceneHistory"], Json::array({"fixture/links/a"}));
    EXPECT_EQ(document["chapter"], 3);
    EXPECT_GE(document["frames"].get<int>(), 10);
    // Error reports carry the live document.
    EXPECT_EQ(app().onError(Json::object())["save"], saves().get());

    restart();
    // From here the managers are asked and not the document, so each part must have been both
    // written and read back in.
    EXPECT_TRUE(app().Puzzles->isPuzzleSolved("door"));
    EXPECT_EQ(app().Flags->get("note"), Json({{"seen", 3}}));
    EXPECT_EQ(app().Settings->get("display-fullscreen"), Json(true));
    EXPECT_EQ(app().SceneManager->getCurrentSceneName(), "fixture/links/b");
    EXPECT_EQ(app().SceneManager->sceneHistory(), std::vector<std::string>{"fixture/links/a"});
    EXPECT_EQ(app().Chapters->getCurrent(), 3);
    EXPECT_TRUE(app().Inventory->isItemCurrentlyHeld("torch"));
    // The frame count goes on from where it was.
    const int before = document["frames"].get<int>();
    frames(5);
    // Counting continues from the stored number: a count that began again at zero would stay below
    // before + 5 after these few frames.
    EXPECT_GE(saves().get()["frames"].get<int>(), before + 5);
}

TEST_F(SaveManagerTest, EmptyArraysReadAsEmptyObjects) {
    // The mix-up goes both ways: keyed parts such as flags arrive as [], while the lists "camera"
    // and "sceneHistory" arrive as {}. Each must be taken as empty and later written in its own
    // form.
    writeDocument("game.save", R"({
        "frames": 7, "puzzles": [], "flags": [], "settings": [], "photoAlbum": [], "camera": {},
        "inventory": {"collected": [], "held": [], "dropped": []},
        "scene": {"sceneHistory": {}, "current": "fixture/links/c", "visited": []}
    })");
    startFullGame();
    EXPECT_EQ(app().SceneManager->getCurrentSceneName(), "fixture/links/c");
    EXPECT_EQ(app().Flags->exportData(), Json::object());
    EXPECT_EQ(app().Puzzles->exportData(), Json::object());
    // A collected set read as empty, so the initial coin is given.
    EXPECT_TRUE(app().Inventory->isItemCurrentlyHeld("coin"));
    // No save is asked for here; the start itself has already rewritten the file.
    const Json document = savedDocument();
    EXPECT_EQ(document["flags"], Json::object());
    EXPECT_EQ(document["puzzles"], Json::object());
    EXPECT_EQ(document["photoAlbum"], Json::object());
    EXPECT_EQ(document["camera"], Json::array());
    // No frame has run since the start, so the stored count is unchanged.
    EXPECT_EQ(document["frames"], 7);
    // An empty container of the other kind is accepted in silence, unlike the wrong types tested
    // further down.
    EXPECT_EQ(consoleLinesWith("Save error"), 0);
}

TEST_F(SaveManagerTest, EverySaveWritesTheLiveStateWholeAfterAnyChange) {
    // Saves copy and encode only the parts that changed; whatever the order of changes, the file
    // must be exactly the document, and the document exactly what the managers hold.
    startFullGame();
    auto check = [&](const std::string& step) {
        SCOPED_TRACE(step);
        // As in play: the frame's end hands the save to the worker, which encodes and writes.
        saves().save();
        saves().endFrame();
        // Waits for the worker, so the text read next is the finished file and not one still being
        // written.
        platform::Background::finishAll();
        const Json& document = saves().get();
        // Compares the text byte for byte, so an encoded part left over from an earlier save would
        // show up. The lines after it compare the document with what each manager exports now.
        EXPECT_EQ(readDocument("game.save"), vantor::Utils::jsonEncode(document));
        EXPECT_EQ(document["flags"], app().Flags->exportData());
        EXPECT_EQ(document["settings"], app().Settings->exportData());
        EXPECT_EQ(document["puzzles"], app().Puzzles->exportData());
        EXPECT_EQ(document["inventory"], app().Inventory->exportData());
        EXPECT_EQ(document["scene"], app().SceneManager->exportData());
        EXPECT_EQ(document["chapter"], app().Chapters->exportData());
    };
    check("as started");
    app().Flags->set("a", true);
    app().Flags->set("code", Json::array({1, 2, 3}));
    check("flags added");
    // Same key, same length, only the last element differs: a change test that looked at keys or
    // sizes would miss it.
    app().Flags->set("code", Json::array({1, 2, 4}));
    app().Flags->set("seen", Json{{"count", 1}, {"where", "hall"}});
    check("a value inside an array changed, an object added");
    // "where" has to disappear and "count" go from 1 to 2; merging the new object into the old one
    // would keep "where".
    app().Flags->set("seen", Json{{"count", 2}});
    check("an object lost a key and changed another");
    app().Settings->set("volume-music", 0.5);
    frames(2);
    check("a setting and frames only");
    app().SceneManager->goToScene("fixture/links/b", true);
    app().Chapters->import(3);
    check("scene and chapter");
    // Keys whose encoded order differs from their own: a prefix, a quote, a line break, a
    // character beyond ASCII.
    for (const char* key : {"k", "k!", "k\"q", "k\n", "k ", "k\xc3\xa9", "k\\"})
        app().Flags->set(key, std::string(key) + " value");
    // As plain bytes the line break in "k\n" (10) sorts before the "!" in "k!" (33). Once escaped
    // it starts with a backslash (92) and sorts after it, so a writer that matches keys by encoded
    // text must not assume the map's order.
    check("keys that the encoder escapes");
    app().Flags->set("k!", Json{{"nested", Json::array({1, Json{{"deep", "x"}}})}});
    app().Flags->set("k\n", false);
    check("two of them changed");
    // Import replaces the whole set: only "b" may be left, and all earlier flags must vanish from
    // the file too.
    app().Flags->import(Json{{"b", 1}});
    check("flags replaced by fewer");
    // The loaded document has no scene, chapter or inventory, yet the check still expects each of
    // these to equal what its manager exports.
    saves().load(Json{{"frames", 9}, {"flags", {{"z", "zz"}}}, {"camera", Json::array()}, {"extra", {{"k", 1}}}});
    check("loaded");
    EXPECT_EQ(saves().get()["extra"], Json({{"k", 1}})) << "parts no manager writes are kept";
    saves().reset();
    check("reset");
}

TEST_F(SaveManagerTest, ResetStartsANewGameAndKeepsSettingsAndFrames) {
    // The photo and its notes come from the file, so the reset has something to clear in the two
    // photo parts as well.
    writeDocument("game.save", R"({
        "frames": 100, "camera": [{"time": 1, "filename": "camera/photos/1.jpg", "scene": "fixture/links/a"}],
        "photoAlbum": {"camera/photos/1.jpg": ["camera/notes/1-1.png"]}
    })");
    startFullGame();
    app().Flags->set("doorFlag", true);
    app().Settings->set("volume-sfx", 0.25);
    app().SceneManager->goToScene("fixture/links/b", true);
    app().Chapters->import(4);
    frames(3);
    saves().reset();
    const Json document = savedDocument();
    EXPECT_EQ(document["puzzles"], Json::object());
    EXPECT_EQ(document["flags"], Json::object());
    EXPECT_EQ(document["camera"], Json::array());
    EXPECT_EQ(document["photoAlbum"], Json::object());
    EXPECT_EQ(document["chapter"], -1);
    EXPECT_EQ(document["inventory"]["collected"], Json::object());
    // Held is empty as well, so a reset does not hand out the initial coin as a start with nothing
    // collected does.
    EXPECT_EQ(document["inventory"]["held"], Json::object());
    EXPECT_EQ(document["scene"]["current"], "fixture/links/a");
    EXPECT_EQ(document["scene"]["sceneHistory"], Json::array());
    EXPECT_EQ(document["settings"], Json({{"volume-sfx", 0.25}}));
    // 100 frames from the file plus the three run above; a reset does not set the count back.
    EXPECT_GE(document["frames"].get<int>(), 103);
}

TEST_F(SaveManagerTest, AnUnreadableSaveIsKeptAsideAndANewGameStarts) {
    // Holds a flag and a chapter that would be noticed if anything of the half file were used: the
    // checks below expect the flag unset and the chapter at -1.
    const std::string good = R"({"frames": 5, "flags": {"doorFlag": true}, "chapter": 2})";
    struct Case {
        const char* name;
        std::string contents;
    };
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"not JSON", "this is not a save"},
        {"empty", ""},
        {"not an object", "[1, 2, 3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind, so the one copy counted below belongs to this
        // case.
        for (const auto& name : documentsStartingWith("game.save"))
            std::filesystem::remove(documents + "/" + name);
        writeDocument("game.save", c.contents);
        console.clear();
        startFullGame();
        EXPECT_EQ(app().SceneManager->getCurrentSceneName(), "fixture/links/a");
        EXPECT_FALSE(app().Flags->hasFlagBeenSet("doorFlag"));
        EXPECT_EQ(app().Chapters->getCurrent(), -1);
        auto aside = documentsStartingWith(SaveManager::kCorruptPrefix);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readDocument(aside[0]), c.contents) << "kept byte for byte";
        // The console names the copy exactly once, so the player can find the old save.
        EXPECT_EQ(consoleLinesWith(aside[0]), 1);
        // The new game's first save is a whole document again.
        EXPECT_TRUE(savedDocument().is_object());
        stopFullGame();
    }
}

TEST_F(SaveManagerTest, PartsOfTheWrongTypeReadAsMissing) {
    // Nearly every part has a type its manager cannot use, while the document itself is a valid
    // object. The start must go on with what is readable instead of throwing the whole save away.
    const std::string contents = R"({
        "frames": 42, "flags": "oops", "puzzles": 3, "scene": "fixture/links/b", "chapter": "two",
        "settings": [1], "camera": "none",
        "inventory": {"collected": "all", "held": {"coin": false, "token": "yes"}, "dropped": {"coin": true}}
    })";
    writeDocument("game.save", contents);
    startFullGame();
    EXPECT_EQ(app().SceneManager->getCurrentSceneName(), "fixture/links/a");
    EXPECT_EQ(app().Chapters->getCurrent(), -1);
    EXPECT_EQ(app().Flags->exportData(), Json::object());
    // What was readable stays (the coin was dropped); "collected" was not, so the initial coin
    // is given again.
    EXPECT_TRUE(app().Inventory->hasItemBeenDropped("coin"));
    EXPECT_TRUE(app().Inventory->isItemCurrentlyHeld("coin"));
    // Only a real true counts as held; the text "yes" does not.
    EXPECT_FALSE(app().Inventory->isItemCurrentlyHeld("token"));
    EXPECT_GE(saves().get()["frames"].get<int>(), 42);
    // Read as missing, the camera keeps its empty list and saves that.
    EXPECT_EQ(saves().get()["camera"], Json::array());

    auto aside = documentsStartingWith(SaveManager::kCorruptPrefix);
    ASSERT_EQ(aside.size(), 1u);
    // The copy is the original text, wrong parts included, because the next save replaces them in
    // game.save.
    EXPECT_EQ(readDocument(aside[0]), contents);
    // One line covers all the wrong parts together, not one line for each.
    EXPECT_EQ(consoleLinesWith("wrong type"), 1);
    const Json document = savedDocument();
    EXPECT_TRUE(document["flags"].is_object());
    EXPECT_TRUE(document["scene"].is_object());
    EXPECT_EQ(document["chapter"], -1);
}

TEST_F(SaveManagerTest, AFrameCountOutOfRangeStartsAgainFromZero) {
    // 1e308 is beyond any integer type, -5 is negative, and 1.5e19 fits an unsigned 64-bit number
    // but not a signed one (about 9.2e18). 123.75 is in range and only has a fraction.
    for (const char* frames : {"1e308", "-5", "1.5e19", "123.75"}) {
        SCOPED_TRACE(frames);
        writeDocument("game.save", std::string(R"({"flags": {"a": 1}, "frames": )") + frames + "}");
        startFullGame();
        // One update brings a count that began again at zero to at least 1.
        saves().update(1);
        saves().save();
        const Json counted = savedDocument()["frames"];
        ASSERT_TRUE(counted.is_number_integer()) << counted;
        EXPECT_GE(counted.get<long long>(), 1);
        // The first three start again near zero and stay under 100. 123.75 carries on from its own
        // value, so it needs the higher limit of 200.
        EXPECT_LE(counted.get<long long>(), std::string(frames) == "123.75" ? 200 : 100);
        // An unusable count costs only the count: the other parts of the same file are kept.
        EXPECT_EQ(savedDocument()["flags"], Json({{"a", 1}}));
        stopFullGame();
    }
}

// A save nested tens of thousands deep was valid JSON, so it was read, and then every save
// overflowed the stack: on every start, as the file was never replaced.
TEST_F(SaveManagerTest, ASaveNestedTooDeeplyIsKeptAsideAndANewGameStarts) {
    // 70000 brackets open and close again, so the text is well formed and only its depth is the
    // problem.
    const std::string deep =
        R"({"frames": 3, "flags": {"a": )" + std::string(70000, '[') + std::string(70000, ']') + "}}";
    writeDocument("game.save", deep);
    startFullGame();
    EXPECT_FALSE(app().Flags->hasFlagBeenSet("a"));
    auto aside = documentsStartingWith(SaveManager::kCorruptPrefix);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readDocument(aside[0]), deep);
    EXPECT_EQ(consoleLinesWith("nested deeper than"), 1);
    // Setting a flag triggers a save, which shows that the deep value is gone from the live
    // document and that encoding it works again.
    app().Flags->set("b", true);
    EXPECT_EQ(savedDocument()["flags"], Json({{"b", true}}));
}

// A part of the wrong type one level down was dropped in silence and the player restarted in the
// intro; a wrong part also got a new copy at every start until the next save.
TEST_F(SaveManagerTest, WrongInnerPartsAreSaidAndKeptInOneCopyAcrossStarts) {
    // Only "current" has the wrong type. The visited scenes and the flags are sound, and flag "a"
    // must survive.
    const std::string contents =
        R"({"frames": 9, "scene": {"current": 5, "visited": {"fixture/links/b": true}}, "flags": {"a": 1}})";
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        writeDocument("game.save", contents);  // as if no save had happened since
        console.clear();
        startFullGame();
        EXPECT_EQ(app().SceneManager->getCurrentSceneName(), "fixture/links/a");
        EXPECT_EQ(app().Flags->get("a"), Json(1));
        EXPECT_EQ(consoleLinesWith("\"scene.current\""), 1);
        auto aside = documentsStartingWith(SaveManager::kCorruptPrefix);
        // At the second start the copy from the first is still in the folder. The same contents
        // must not add another, yet the console has to name the copy again.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readDocument(aside[0]), contents);
        EXPECT_EQ(consoleLinesWith(aside[0]), 1);
        stopFullGame();
    }
}

// A folder where the save file goes can never be saved over: said once, the game plays on.
TEST_F(SaveManagerTest, AFolderNamedLikeTheSaveIsSaidOnce) {
    std::filesystem::create_directory(documents + "/game.save");
    console.clear();
    startFullGame();
    EXPECT_EQ(consoleLinesWith("game.save"), 1);
    EXPECT_EQ(consoleLinesWith("cannot be saved"), 1);
    // Each flag is a trigger, so three more saves are asked for while the folder is in the way.
    for (int i = 0; i < 3; ++i) app().Flags->set("flag" + std::to_string(i), true);
    EXPECT_FALSE(saves().flush());
    EXPECT_EQ(consoleLinesWith("game.save"), 1) << "nothing more at each save";
    // The failed saves do not touch the state in memory, so play continues with all the flags.
    EXPECT_TRUE(app().Flags->hasFlagBeenSet("flag2"));
    EXPECT_TRUE(std::filesystem::is_directory(documents + "/game.save"));
    // The game stops while the folder is still in place, so a last save on quitting cannot put a
    // file there before the clean-up.
    stopFullGame();
    std::filesystem::remove(documents + "/game.save");
}

TEST_F(SaveManagerTest, AFailedWriteKeepsTheOldFileAndTheNextTriggerTriesAgain) {
    startFullGame();
    app().Flags->set("first", true);
    // Puts a good file on disk first, so there is an old version for the failed write to spare.
    ASSERT_TRUE(saves().flush());
    // A directory where the temporary file goes: the write cannot happen.
    std::filesystem::create_directory(documents + "/" + SaveManager::kTempFile);
    app().Flags->set("second", true);
    EXPECT_FALSE(saves().flush());
    // The new text goes to the temporary file first, so a failure there leaves game.save as it
    // was. The live document already has both flags.
    EXPECT_EQ(savedDocument()["flags"], Json({{"first", true}}));
    EXPECT_EQ(saves().get()["flags"], Json({{"first", true}, {"second", true}}));
    std::filesystem::remove(documents + "/" + SaveManager::kTempFile);
    app().Flags->set("third", true);
    // Every save writes the whole state, so the one triggered by "third" also brings in "second",
    // which the failed write had left out.
    EXPECT_EQ(savedDocument()["flags"], Json({{"first", true}, {"second", true}, {"third", true}}));
}

TEST_F(SaveManagerTest, AKillDuringASaveLoopLeavesAValidFile) {
    startFullGame();
    // 500 flags make a large document, so each save takes longer and a kill is more likely to fall
    // in the middle of one.
    for (int i = 0; i < 500; ++i)
        app().Flags->set("flag" + std::to_string(i), Json{{"value", i}, {"text", "abc"}});
    // The parent's file must be complete before the first fork: it is what remains if a child is
    // killed before it has saved anything.
    ASSERT_TRUE(saves().flush());
    const double framesBefore = savedDocument()["frames"].get<double>();
    bool wroteAny = false;
    // Different delays let the kill hit different points of the save loop.
    for (int delayMs : {5, 20, 40, 80, 150}) {
        SCOPED_TRACE(delayMs);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only the save path runs here: no drawing, no audio, and no worker (a forked
            // process has no other threads), so each save is written on the spot.
            for (;;) {
                // Raises the frame count on each round, which lets the parent tell a file written
                // by the child from its own.
                saves().update(1);
                saves().save();
                saves().flush();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child's loop has no end, so it must have been stopped by a signal; a normal exit
        // would mean that the loop was left.
        ASSERT_TRUE(WIFSIGNALED(status));
        const Json document = savedDocument();
        ASSERT_TRUE(document.is_object()) << "the file after the kill is not a whole document";
        EXPECT_EQ(document["flags"].size(), 500u);
        ASSERT_TRUE(document["frames"].is_number());
        // One success among the five is enough, as a child stopped after 5 ms may not have
        // finished a save.
        if (document["frames"].get<double>() > framesBefore) wroteAny = true;
    }
    EXPECT_TRUE(wroteAny) << "the killed processes wrote nothing, so the kills proved nothing";
}

TEST_F(SaveManagerTest, TheSavesOfAFrameAreWrittenOnceAtItsEndAndReadersSeeThemAtOnce) {
    startFullGame();
    app().Flags->set("before", true);
    frames(2);
    const std::string path = documents + "/game.save";
    auto onDisk = [&] {  // the file as it is, without a flush
        // Opens the path directly and does not use readDocument, since the test is about when the
        // bytes reach the disk.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return vantor::Utils::jsonDecode(text.str()).value_or(Json());
    };
    ASSERT_EQ(onDisk()["flags"], Json({{"before", true}}));
    // Three triggers with no frame in between: they may only mark the state as waiting to be
    // saved.
    for (const char* flag : {"a", "b", "c"}) app().Flags->set(flag, true);
    EXPECT_EQ(onDisk()["flags"], Json({{"before", true}})) << "nothing written before the frame ends";
    // Readers in this process see the latest state without waiting for the frame.
    EXPECT_EQ(saves().get()["flags"].size(), 4u);
    frames(2);
    EXPECT_EQ(onDisk()["flags"], Json({{"a", true}, {"b", true}, {"before", true}, {"c", true}}))
        << "the frame's saves written together at its end";

    // Quitting writes what the last frame asked for.
    app().Flags->set("last", true);
    // No frame runs after the last flag, so only the stop can have written it.
    stopFullGame();
    EXPECT_TRUE(onDisk()["flags"].contains("last"));
}

}  // namespace
