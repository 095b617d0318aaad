// The game's data files, each read by its own reader after the type checks: the first byte
// picks the file, the rest is its text.

#include <cstdint>
#include <string>

#include "fuzz/FuzzWorld.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/Settings.h"
#include "vantor/lib/Utils.h"

namespace {

// The order is part of the input format: moving a name changes which file a stored input's first
// byte picks.
const char* const kFiles[] = {"puzzles", "inventory", "chapters", "settings", "music", "scenes", "game", "build"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte nothing can be picked, and size - 1 below would wrap round.
    if (size == 0) return 0;
    // There are eight names, so a first byte of 10 gives index 2, chapters.
    const std::string name = kFiles[data[0] % (sizeof kFiles / sizeof kFiles[0])];
    const std::string path = "game/data/" + name + ".json";
    fuzzworld::writeFile(fuzzworld::resources(), path, data + 1, size - 1);
    (void)vantor::Utils::decodeJsonFile(path, platform::Directory::Resource);
    // Four of the files have a reader here; music, scenes, game and build end with the decoding
    // above.
    if (name == "puzzles") {
        vantor::Puzzles puzzles;
        puzzles.postInit();
        puzzles.applyVisibility();
    } else if (name == "settings") {
        vantor::Settings settings;
        settings.postInit();
        settings.resetToDefault();
    } else if (name == "chapters") {
        vantor::Chapters chapters;
        chapters.postInit();
    } else if (name == "inventory") {
        vantor::Inventory inventory;
        inventory.postInit();
        for (const auto& id : inventory.itemIds()) inventory.addItem(id);
    }
    // The shared instance is reset so that the next input does not start from this one's state.
    vantor::Vantor::resetInstance();
    return 0;
}
