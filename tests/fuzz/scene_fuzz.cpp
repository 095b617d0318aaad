// A scene file: the scene is built from it (scenery, hotspots, their shapes, texts and hit
// areas), updated and torn down.

#include <cstdint>

#include "fuzz/FuzzWorld.h"
#include "platform/display/Node.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/content/Scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzworld::writeFile(fuzzworld::resources(), "game/scenes/fuzz/scene.json", data, size);
    {
        auto layer = platform::Group::create();
        vantor::Scene scene("fuzz", layer);
        scene.update(1);
    }
    vantor::Vantor::resetInstance();
    return 0;
}
