/*
 * Keeps which pool word has been made in flags, from which showMadeWords sets what a scene shows.
 */
#include "game/scripts/PoolWords.h"

#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Scene.h"

namespace lidomere::pool {

std::string createdFlag(const std::string& word) { return "chapter5-" + word + "-created"; }
std::string justCreatedFlag(const std::string& word) { return "chapter5-" + word + "-justCreated"; }
bool created(const std::string& word) { return flagIsSet(createdFlag(word)); }

// Stores false instead of unsetting the flags; created reads both as not made. The "justCreated"
// flags go too, so no word is left half cleared.
void clearWords() {
    for (const char* word : kWords) {
        setFlag(createdFlag(word), false);
        setFlag(justCreatedFlag(word), false);
    }
}

TileWord tileWord(const std::string& folder) { return TileWord{kWordFlag, kStartWord, folder, 0.2f}; }

void showMadeWords(vantor::Scene& scene) {
    for (const char* word : kWords) scene.setObjectVisibility(word, created(word));
}

}  // namespace lidomere::pool
