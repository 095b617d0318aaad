#pragma once
// Asks for the save ID of an exported game and imports it. The popup stays in front while the
// transfer runs; its end replaces it with "saveImported" or "saveNotImported".

#include <string>

#include "vantor/frontend/Popup.h"

namespace vantor {

class ImportSave : public Popup {
public:
    ImportSave(std::string name, Json options);

    // The transfer of the OK button.
    static void importSave(const std::string& id);
};

}  // namespace vantor
