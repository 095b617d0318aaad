// game.save as a player's disk may hold it: read at start-up (kept aside when unusable, parts of
// the wrong type dropped), imported by the managers, played a frame and written back, which must
// leave a whole JSON object.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/FuzzWorld.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/Settings.h"
#include "vantor/lib/Utils.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& documents = fuzzworld::documents();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(documents, ec)) fs::remove_all(entry.path(), ec);
    fuzzworld::writeFile(documents, "game.save", data, size);
    {
        auto& app = vantor::Vantor::instance();
        app.Flags = std::make_unique<vantor::Flags>();
        app.Puzzles = std::make_unique<vantor::Puzzles>();
        app.Puzzles->postInit();
        app.Settings = std::make_unique<vantor::Settings>();
        app.Settings->postInit();
        app.Chapters = std::make_unique<vantor::Chapters>();
        vantor::SaveManager saves;
        saves.load();
        saves.update(1);
        saves.save();
        saves.flush();
    }
    vantor::Vantor::resetInstance();

    std::ifstream in(fs::path(documents) / "game.save", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto written = vantor::Utils::jsonDecode(text.str());
    if (!written || !written->is_object()) __builtin_trap();  // a save that cannot be read back
    return 0;
}
