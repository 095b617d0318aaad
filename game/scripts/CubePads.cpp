/*
 * Decides what happens when an item is used on a pad, and stores pad loads in flags. The placement
 * rules touch no flags: they take a load and return the new one with whatever goes back to the
 * hands, which the caller must apply. Reading and writing are a matched pair, so a load of up to
 * two cubes survives the trip through the flags.
 */
#include "game/scripts/CubePads.h"

#include "game/scripts/ScriptHelpers.h"

namespace lidomere {

namespace {

constexpr const char* kSingleRefusal = "|This one only wants a single cube.|";
constexpr const char* kFullRefusal = "|There's no room on that pad for any more.|";
constexpr const char* kLockersRefusal = "|It'll only take a single cube, apparently.|";

PadPlacement refuse(const PadLoad& load, const char* line) { return {false, load, {}, std::string(line)}; }

}  // namespace

// Matches part of the id, so variants of the cube count too. "doubleCube" does not contain this
// text, which keeps single and double apart.
bool isSingleCube(const std::string& itemId) { return itemId.find("quazzCube") != std::string::npos; }

bool isPair(const PadLoad& load) {
    // Two entries count as a pair without a look at their ids; placeOnPad adds a second entry only
    // when both are single cubes.
    return (load.size() == 1 && load.front() == kDoubleCube) || load.size() == 2;
}

PadPlacement placeOnPad(PadKind kind, const PadLoad& load, const std::string& item) {
    const bool single = isSingleCube(item);
    if (!single && item != kDoubleCube) return {false, load, {}, std::nullopt};
    switch (kind) {
        case PadKind::Single:
            // A cube swaps for the one lying there; the pair has a pad of its own.
            if (!single) return refuse(load, kSingleRefusal);
            // The old load goes back whole: using B on a pad holding A leaves B there and returns
            // A, while an empty pad returns nothing.
            return {true, {item}, load, std::nullopt};
        case PadKind::Pair:
            if (load.empty()) return {true, {item}, {}, std::nullopt};
            // A second single cube makes the pair; anything more, or the double cube on a
            // loaded pad, is refused rather than eaten.
            if (single && load.size() == 1 && isSingleCube(load.front()))
                return {true, {load.front(), item}, {}, std::nullopt};
            return refuse(load, kFullRefusal);
        case PadKind::Lockers:
            // A second cube would make a pair that hides the key for good.
            if (!single || !load.empty()) return refuse(load, kLockersRefusal);
            return {true, {item}, {}, std::nullopt};
    }
    return {false, load, {}, std::nullopt};
}

std::vector<std::string> takeBackFromPad(PadKind, const PadLoad& load) { return load; }

bool corridorPadsOpen(const PadLoad& left, const PadLoad& mid, const PadLoad& right) {
    // The size is enough for the left and middle pads, because the Single kind refuses the double
    // cube.
    return left.size() == 1 && mid.size() == 1 && isPair(right);
}

bool doorwayTakes(const std::string& item, bool alreadyPlaced) { return item == kDoubleCube && !alreadyPlaced; }

PadLoad readPadLoad(const std::string& flag) {
    auto value = flagValue(flag);
    if (!value || !value->is_string() || value->get<std::string>().empty()) return {};
    const std::string item = value->get<std::string>();
    if (item == kDoubleCube) {
        auto cubes = flagValue(flag + "Cubes");
        // Only a well-formed list of two ids turns "doubleCube" into a pair of singles; otherwise
        // the load is the double cube itself.
        if (cubes && cubes->is_array() && cubes->size() == 2 && (*cubes)[0].is_string() && (*cubes)[1].is_string())
            return {(*cubes)[0].get<std::string>(), (*cubes)[1].get<std::string>()};
    }
    return {item};
}

void writePadLoad(const std::string& flag, const PadLoad& load) {
    if (load.empty()) {
        clearFlag(flag);
        clearFlag(flag + "Cubes");
    } else if (load.size() == 1) {
        setFlag(flag, load.front());
        // A list left over from an earlier pair would make a double cube placed later read back as
        // those two singles.
        clearFlag(flag + "Cubes");
    } else {
        setFlag(flag, kDoubleCube);
        setFlag(flag + "Cubes", nlohmann::json(load));
    }
}

}  // namespace lidomere
