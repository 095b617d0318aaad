/*
 * Starts a chapter by emptying the hands, clearing the scene history and scheduling a first-visit
 * remark.
 */
#include "game/scripts/ChapterEntry.h"

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"

namespace lidomere {

void enterChapter(vantor::Scene& scene, const std::string& introFlag, const std::string& remark,
                  RemarkTiming timing) {
    constexpr double kRemarkDelaySeconds = 0.5;
    auto& app = vantor::Vantor::instance();
    if (app.SceneManager) {
        // Must come before the history is cleared, since the history is what tells an arrival
        // through scenes from a loaded game.
        if (app.SceneManager->canGoToPreviousScene() && app.Inventory) app.Inventory->dropAllItems();
        app.SceneManager->clearSceneHistory();
    }
    if (!remark.empty() && !flagIsSet(introFlag)) {
        // Set when the remark is scheduled, not when spoken, so coming back within the delay does
        // not queue it twice.
        setFlag(introFlag);
        if (timing == RemarkTiming::AfterCard)
            speakAfterCard(scene, kRemarkDelaySeconds, remark);
        else
            scene.performAfterDelay(kRemarkDelaySeconds, [remark] { speak(remark); });
    }
}

}  // namespace lidomere
