#pragma once
// Pressure pads that take cubes. Each pad keeps the id of the item lying on it in a flag (unset
// when empty) and shows one picture per item it can hold. The rules that differ between rooms
// (which item goes where, what may come back) stay in the room's script; the bookkeeping of
// what lies where, the give-back and the pictures are here, so a room and its glimpse from
// another room always agree.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantor {
class Scene;
}

namespace lidomere {

struct PressurePad {
    std::string flag;
    // Item id -> the element that shows it lying on this pad.
    std::map<std::string, std::string> images;
};

class PressurePads {
public:
    explicit PressurePads(std::vector<PressurePad> pads) : _pads(std::move(pads)) {}

    [[nodiscard]] std::size_t size() const { return _pads.size(); }
    // The item lying on pad i, if any.
    [[nodiscard]] std::optional<std::string> held(std::size_t i) const;

    // Puts item on pad i: whatever lay there goes back into the inventory, the item leaves it.
    void place(std::size_t i, const std::string& item) const;
    // Takes the item lying on pad i back into the inventory; false when the pad is empty.
    bool takeBack(std::size_t i) const;

    // Hides every pad picture, then shows the one of each loaded pad (a picture exists only
    // for items the pad can hold, so nothing else is ever shown).
    void refresh(vantor::Scene& scene) const;

private:
    std::vector<PressurePad> _pads;
};

// Chapter 2's two locker pads: two cubes on the left, one on the right.
PressurePads chapter2LockerPads();
inline constexpr const char* kChapter2PadsCorrect = "chapter2-pressurePadsCorrect";
// Unless already true, stores whether both locker pads hold the right cubes.
void updateChapter2PadsCorrect(const PressurePads& pads);

}  // namespace lidomere
