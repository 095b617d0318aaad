#pragma once
// Chapter 4's pressure pads and what each takes. Three kinds: the corridor's left and middle
// pads (one cube each, swapped for another cube), its right pad (a pair: the double cube, or
// two single cubes put on one after the other), and the lockers' pad (one single cube, to be
// taken back). A pad's load is the list of item ids lying on it. The rules are pure, so the
// scripts and a search over every order of placements share them; the scripts keep a load in
// flags (readPadLoad, writePadLoad).
//
// Every rule keeps the cubes countable: nothing used on a pad is ever lost, and what comes back
// is exactly what was put down, so the inventory (a set) never merges two items into one.

#include <optional>
#include <string>
#include <vector>

namespace lidomere {

enum class PadKind { Single, Pair, Lockers };

using PadLoad = std::vector<std::string>;

inline constexpr const char* kDoubleCube = "doubleCube";

[[nodiscard]] bool isSingleCube(const std::string& itemId);
// The double cube, or two single cubes.
[[nodiscard]] bool isPair(const PadLoad& load);

struct PadPlacement {
    bool accepted = false;
    PadLoad load;                        // what lies on the pad afterwards
    std::vector<std::string> givenBack;  // what goes back into the hands
    std::optional<std::string> refusal;  // the line spoken when it is refused
};

// `item` used on a pad of `kind` holding `load`. Items that are not cubes are not accepted and
// get no line (the scene's own verdict follows).
[[nodiscard]] PadPlacement placeOnPad(PadKind kind, const PadLoad& load, const std::string& item);
// What a tap on the pad gives back (its load may then be emptied); nothing when it stays.
[[nodiscard]] std::vector<std::string> takeBackFromPad(PadKind kind, const PadLoad& load);

// Whether the corridor's front doors open with these loads.
[[nodiscard]] bool corridorPadsOpen(const PadLoad& left, const PadLoad& mid, const PadLoad& right);

// The doorway of the laser door takes the double cube once.
[[nodiscard]] bool doorwayTakes(const std::string& item, bool alreadyPlaced);

// A load kept in flags: `flag` holds the single cube's id or "doubleCube" (for the double cube
// and for a pair of singles alike); a pair of singles also lists its two ids in flag + "Cubes".
[[nodiscard]] PadLoad readPadLoad(const std::string& flag);
void writePadLoad(const std::string& flag, const PadLoad& load);

}  // namespace lidomere
