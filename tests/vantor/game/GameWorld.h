#pragma once
// A running game with the game-state managers: the scene world's fixture scenes plus the save
// manager, captions, inventory, flags, settings and chapters, created and post-initialised in
// the game's own orders. Each test has its own resource and documents folders, so data files
// and the save file can be written, broken or removed per test, and a restart reads what the
// previous run left.

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "vantor/scenes/SceneWorld.h"

namespace gametest {

// The item file of the fixtures: "token" (used on the fixture puzzle "token"), "torch"
// (with a prefix) and "coin"; "coin" is the initial item.
extern const char* const kInventoryJson;
// Four cards: the prologue; an empty entry; one with its own title and no author; the
// epilogue.
extern const char* const kChaptersJson;

class GameWorld : public scenetest::SceneWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and post-initialises the managers (the save loads inside), ticked every frame.
    void startFullGame();
    void stopFullGame();
    // Stops and starts again over the same folders, as quitting and starting the game does.
    void restart();

    // Files of this test's resource and documents folders.
    void writeResource(const std::string& path, const std::string& contents) const;
    void removeResource(const std::string& path) const;
    void writeDocument(const std::string& path, const std::string& contents) const;
    [[nodiscard]] std::string readDocument(const std::string& path) const;
    [[nodiscard]] bool documentExists(const std::string& path) const;
    // File names in the documents folder that start with `prefix`.
    [[nodiscard]] std::vector<std::string> documentsStartingWith(const std::string& prefix) const;

    // Console lines printed since the test began, and how many of them contain `needle`.
    std::vector<std::string> console;
    [[nodiscard]] int consoleLinesWith(const std::string& needle) const;

    // This test's own copy of the fixtures, with the item and chapter files.
    [[nodiscard]] std::string resources() const override { return resourceDir; }

    std::string resourceDir;
    std::string documents;

private:
    std::string _previousDocuments;
    bool _running = false;
    platform::LogSink _previousSink;
};

}  // namespace gametest
