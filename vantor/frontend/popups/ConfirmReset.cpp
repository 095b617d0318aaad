/*
 * Lays out a question whose OK resets the save, closes the popup and then brings up the main menu.
 */
#include "vantor/frontend/popups/ConfirmReset.h"

#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/frontend/Frontend.h"

namespace vantor {

ConfirmReset::ConfirmReset(std::string name, Json options) : Popup(std::move(name), std::move(options)) {
    addTitle("Reset Game?", -20);
    addButton("cancel", "Cancel", -50, 20, [] { closeSelf(); });
    addButton("ok", "OK", 50, 20, [] {
        auto& app = Vantor::instance();
        // Without a save manager nothing is reset, but the popup still closes.
        if (app.SaveManager) app.SaveManager->reset();
        closeSelf();
        if (app.Frontend) app.Frontend->showScreen("mainMenu");
    });
}

}  // namespace vantor
