/*
 * Lays out a question with two buttons whose callbacks capture nothing, so neither reaches back
 * into the popup object when pressed.
 */
#include "vantor/frontend/popups/ConfirmQuit.h"

#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"

namespace vantor {

ConfirmQuit::ConfirmQuit(std::string name, Json options) : Popup(std::move(name), std::move(options)) {
    addTitle("Quit Game?", -20);
    addButton("cancel", "Cancel", -50, 20, [] { closeSelf(); });
    addButton("ok", "OK", 50, 20, [] { Frontend::quitGame(); });
}

}  // namespace vantor
