#pragma once
// "Reset Game?": OK starts a new game (settings stay) and goes back to the main menu.

#include "vantor/frontend/Popup.h"

namespace vantor {

class ConfirmReset : public Popup {
public:
    ConfirmReset(std::string name, Json options);
};

}  // namespace vantor
