/*
 * Tracks which item lies on which pad through one flag per pad, so the object itself holds only
 * the fixed setup. place and takeBack move items between flag and inventory, and refresh draws the
 * pictures from the flags; neither of the first two redraws, so the caller refreshes afterwards.
 */
#include "game/scripts/PressurePads.h"

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"

namespace lidomere {

std::optional<std::string> PressurePads::held(std::size_t i) const {
    if (i >= _pads.size()) return std::nullopt;
    auto value = flagValue(_pads[i].flag);
    // A value that is not text, or an empty text, counts as an empty pad.
    if (!value || !value->is_string() || value->get<std::string>().empty()) return std::nullopt;
    return value->get<std::string>();
}

void PressurePads::place(std::size_t i, const std::string& item) const {
    if (i >= _pads.size()) return;
    auto& inventory = vantor::Vantor::instance().Inventory;
    // The old item must be read before the flag is overwritten, or it would be lost.
    if (auto old = held(i); old && inventory) inventory->addItem(*old);
    setFlag(_pads[i].flag, item);
    if (inventory) inventory->dropItem(item);
}

bool PressurePads::takeBack(std::size_t i) const {
    auto item = held(i);
    if (!item) return false;
    clearFlag(_pads[i].flag);
    if (auto& inventory = vantor::Vantor::instance().Inventory) inventory->addItem(*item);
    return true;
}

void PressurePads::refresh(vantor::Scene& scene) const {
    // Hiding comes first for all pads, so the picture of an item just replaced or taken does not
    // linger.
    for (const PressurePad& pad : _pads)
        for (const auto& [item, image] : pad.images) scene.hideObjects(image);
    for (std::size_t i = 0; i < _pads.size(); ++i) {
        auto item = held(i);
        if (!item) continue;
        if (auto it = _pads[i].images.find(*item); it != _pads[i].images.end()) scene.showObjects(it->second);
    }
}

PressurePads chapter2LockerPads() {
    return PressurePads({
        {"chapter2-pressurPad-left", {{"quazzCube2", "1CubeLeft"}, {"quazzCubes", "2CubesLeft"}}},
        {"chapter2-pressurPad-right", {{"quazzCube2", "1CubeRight"}, {"quazzCubes", "2CubesRight"}}},
    });
}

void updateChapter2PadsCorrect(const PressurePads& pads) {
    // Once true the result stays true, even if cubes are moved later.
    if (flagIsSet(kChapter2PadsCorrect)) return;
    // Comparing optionals lets an empty pad simply count as wrong.
    const bool correct = pads.held(0) == std::optional<std::string>("quazzCubes") &&
                         pads.held(1) == std::optional<std::string>("quazzCube2");
    setFlag(kChapter2PadsCorrect, correct);
}

}  // namespace lidomere
