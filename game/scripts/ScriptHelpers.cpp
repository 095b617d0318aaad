/*
 * Short forms of the engine calls that scene scripts need most: flags, captions, sounds, scene
 * changes, inventory and cursor. The wrappers that fetch a subsystem from the application check
 * that it exists first, so without it they do nothing or report unset, false or empty. Delayed
 * captions run on the scene's own timer and wait for a chapter card to go.
 */
#include "game/scripts/ScriptHelpers.h"

#include <utility>

#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Scene.h"
#include "vantor/ui/Cursor.h"
#include "vantor/ui/HUD.h"

namespace lidomere {

// Only an unset flag, null and false count as not set. A stored 0 or an empty text counts as set,
// so code that needs the content must read flagValue.
bool flagIsSet(const std::string& name) {
    auto value = flagValue(name);
    return value && !value->is_null() && !(value->is_boolean() && !value->get<bool>());
}

std::optional<nlohmann::json> flagValue(const std::string& name) {
    auto& app = vantor::Vantor::instance();
    return app.Flags ? app.Flags->get(name) : std::nullopt;
}

bool puzzleSolved(const std::string& puzzle) {
    auto& app = vantor::Vantor::instance();
    return app.Puzzles && app.Puzzles->isPuzzleSolved(puzzle);
}

void setFlag(const std::string& name, const nlohmann::json& value) {
    if (auto& app = vantor::Vantor::instance(); app.Flags) app.Flags->set(name, value);
}

// Setting without a value differs from storing false: flagIsSet treats both alike, but flagValue
// still returns a stored false.
void clearFlag(const std::string& name) {
    if (auto& app = vantor::Vantor::instance(); app.Flags) app.Flags->set(name);
}

void speak(const std::string& text) {
    if (auto& app = vantor::Vantor::instance(); app.Captions) app.Captions->speak(text);
}

namespace {

bool cardShown() {
    auto& app = vantor::Vantor::instance();
    return app.Chapters && app.Chapters->beingShown();
}

// Checks a few times a second until the card has gone, then counts the delay again.
void waitForCard(vantor::Scene& scene, double delaySeconds, const std::string& text) {
    constexpr double kCheckSeconds = 0.1;
    // Each check schedules the next one and returns, so a long wait does not nest calls. The card
    // is not checked again during the final delay.
    scene.performAfterDelay(kCheckSeconds, [&scene, delaySeconds, text] {
        if (cardShown())
            waitForCard(scene, delaySeconds, text);
        else
            scene.performAfterDelay(delaySeconds, [text] { speak(text); });
    });
}

}  // namespace

// The card is looked at only when the delay has run out. With a delay of 2 seconds and a card that
// goes at 5, the text comes about 2 seconds after that, near 7; with no card at 2 it is spoken at
// once.
void speakAfterCard(vantor::Scene& scene, double delaySeconds, const std::string& text) {
    scene.performAfterDelay(delaySeconds, [&scene, delaySeconds, text] {
        if (cardShown())
            waitForCard(scene, delaySeconds, text);
        else
            speak(text);
    });
}

std::optional<int> playSound(const std::string& id, double volume) {
    return vantor::AudioManager::play(id, volume);
}

// Takes the result of playSound as it is: an empty channel is ignored.
void stopSound(std::optional<int> channel) {
    if (auto& app = vantor::Vantor::instance(); app.AudioManager && channel) app.AudioManager->stopSound(*channel);
}

void goToScene(const std::string& name) {
    if (auto& app = vantor::Vantor::instance(); app.SceneManager) app.SceneManager->goToScene(name);
}

void goBack() {
    if (auto& app = vantor::Vantor::instance(); app.SceneManager) app.SceneManager->goToPreviousScene();
}

void giveItem(const std::string& id) {
    if (auto& app = vantor::Vantor::instance(); app.Inventory) app.Inventory->addItem(id);
}

void takeItem(const std::string& id) {
    if (auto& app = vantor::Vantor::instance(); app.Inventory) app.Inventory->dropItem(id);
}

// Works only by hiding the HUD and the cursor, and sets no lock of its own. showHudAndCursor is
// the counterpart and has to be called to bring both back.
void lockInput() {
    auto& app = vantor::Vantor::instance();
    if (!app.SceneManager) return;
    if (auto* hud = app.SceneManager->getHUD()) hud->hide();
    if (auto* cursor = app.SceneManager->getCursor()) cursor->hide();
}

void showHudAndCursor() {
    auto& app = vantor::Vantor::instance();
    if (!app.SceneManager) return;
    if (auto* hud = app.SceneManager->getHUD()) hud->show();
    if (auto* cursor = app.SceneManager->getCursor()) cursor->show();
}

bool frontendOpen() { return vantor::SceneManager::frontendOpen(); }

void swapX(vantor::Scene& scene, const std::string& a, const std::string& b) {
    auto* first = scene.getObject(a);
    auto* second = scene.getObject(b);
    // Everything is checked before the swap, so a missing object or visual leaves both in place.
    if (!first || !second || !first->getVisual() || !second->getVisual()) return;
    // Only x changes hands; each visual keeps its own y.
    std::swap(first->getVisual()->x, second->getVisual()->x);
}

}  // namespace lidomere
