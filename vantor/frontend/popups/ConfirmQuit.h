#pragma once
// "Quit Game?": Cancel closes the popup, OK saves the game and ends the application.

#include "vantor/frontend/Popup.h"

namespace vantor {

class ConfirmQuit : public Popup {
public:
    ConfirmQuit(std::string name, Json options);
};

}  // namespace vantor
