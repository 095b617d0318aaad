/*
 * Keeps the order of the computer's three letters in a flag and draws it on the screen. An order
 * maps a letter to its slot, 1 to 3; it is checked on reading, and a bad one is replaced by the
 * starting order. ComputerScreen first measures where the slots are, then sets the words and
 * letters from the flags, starts the blinking dots and moves the letters into place.
 */
#include "game/scripts/LetterComputer.h"

#include <set>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"

namespace lidomere {

namespace {

std::map<std::string, int> startOrder() { return {{"e", 1}, {"n", 2}, {"t", 3}}; }

bool collected(const std::string& item) {
    auto& inventory = vantor::Vantor::instance().Inventory;
    return inventory && inventory->hasItemBeenCollected(item);
}

}  // namespace

// All or nothing: a missing letter, a slot that is not a whole number from 1 to 3, or a slot used
// twice gives the starting order. With e and n both at 1, the second insert fails and the whole
// map is dropped.
std::map<std::string, int> storedComputerOrder() {
    const auto value = flagValue(kComputerOrderFlag);
    if (!value || !value->is_object()) return startOrder();
    std::map<std::string, int> order;
    std::set<int> slots;
    for (const char* letter : kComputerLetters) {
        const auto it = value->find(letter);
        if (it == value->end() || !it->is_number_integer()) return startOrder();
        const int slot = it->get<int>();
        if (slot < 1 || slot > 3 || !slots.insert(slot).second) return startOrder();
        order[letter] = slot;
    }
    return order;
}

void storeComputerOrder(const std::map<std::string, int>& order) {
    nlohmann::json value = nlohmann::json::object();
    for (const auto& [letter, slot] : order) value[letter] = slot;
    setFlag(kComputerOrderFlag, value);
}

std::string computerWord(const std::map<std::string, int>& order) {
    // Slots nobody fills stay blanks. The starting order e 1, n 2, t 3 gives "ent".
    std::string word(3, ' ');
    for (const auto& [letter, slot] : order)
        if (slot >= 1 && slot <= 3) word[static_cast<std::size_t>(slot - 1)] = letter[0];
    return word;
}

void ComputerScreen::load(vantor::Scene& scene) {
    _scene = &scene;
    for (std::size_t i = 0; i < kComputerLetters.size(); ++i) {
        auto* letter = scene.getObject(kComputerLetters[i]);
        // Slot positions come from the letters' own places, so this must run before placeLetters
        // moves them and relies on the letters standing in kComputerLetters order.
        _slotX[i] = letter && letter->getVisual() ? letter->getVisual()->x : 0;
    }
    for (const char* word : kComputerWords) {
        scene.hideObjects(word);
        for (auto* object : scene.getObjects(word)) object->setAlpha(0.01f);
    }
    for (const char* letter : kComputerLetters)
        for (auto* object : scene.getObjects(letter)) object->setAlpha(kComputerLetterDim);
    _order = storedComputerOrder();
    for (const char* word : kComputerWords) {
        // A word shows while it has been made but not yet picked up.
        if (!flagIsSet(std::string("chapter3-") + word + "-created") || collected(word)) continue;
        scene.showObjects(word);
        for (auto* object : scene.getObjects(word)) object->setAlpha(1);
    }
    _blink(false);
    placeLetters(_order);
}

void ComputerScreen::placeLetters(const std::map<std::string, int>& order) {
    _order = order;
    if (!_scene) return;
    for (const auto& [letter, slot] : order) {
        auto* object = _scene->getObject(letter);
        // Letters without a picture or with a slot outside 1 to 3 stay where they are, which also
        // keeps the index below in range.
        if (!object || !object->getVisual() || slot < 1 || slot > 3) continue;
        object->getVisual()->x = _slotX[static_cast<std::size_t>(slot - 1)];
    }
}

void ComputerScreen::_blink(bool show) {
    _scene->setObjectVisibility("dots", show);
    // Each call schedules the opposite one, so the dots toggle every half second for as long as
    // the scene runs its timers. The callback holds this object, which must outlive them, and a
    // second load would start a second chain.
    _scene->performAfterDelay(0.5, [this, show] { _blink(!show); });
}

}  // namespace lidomere
