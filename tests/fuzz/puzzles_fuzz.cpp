// The splash's puzzle list as a download may bring it: decoded with its nesting bound, each
// entry built into its puzzle (or refused) and played one touch at its centre. Nothing may
// crash, hang or build an unbounded grid.

#include <cstdint>
#include <string>

#include "fuzz/FuzzWorld.h"
#include "platform/core/Window.h"
#include "platform/input/Input.h"
#include "vantor/lib/tumbler/Params.h"
#include "vantor/lib/tumbler/Puzzle.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto list = tumbler::decodeJson(std::string(reinterpret_cast<const char*>(data), size));
    if (!list || !list->is_array()) return 0;
    const auto params = tumbler::Params::from(nlohmann::json::object(), "");
    const float x = platform::Window::contentCentreX(), y = platform::Window::contentCentreY();
    long long index = 1;
    for (const auto& entry : *list) {
        if (index > 8) break;
        auto puzzle = tumbler::Puzzle::create(params, index++, entry);
        if (!puzzle) continue;
        puzzle->group()->isVisible = true;
        puzzle->touch(platform::TouchPhase::Began, x, y);
        puzzle->touch(platform::TouchPhase::Moved, x + 10, y + 10);
        puzzle->touch(platform::TouchPhase::Ended, x + 10, y + 10);
    }
    return 0;
}
