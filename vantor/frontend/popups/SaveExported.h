#pragma once
// Shows the ID a transfer came back with and copies it to the clipboard; a second caption says
// so only when the copy worked. "saveExported" for a save, "errorReportSent" for an error report.

#include "vantor/frontend/Popup.h"

namespace vantor {

class IdPopup : public Popup {
public:
    IdPopup(std::string name, Json options, const std::string& title, const std::string& caption);
    // Whether the ID went onto the clipboard.
    [[nodiscard]] bool copied() const { return _copied; }

private:
    bool _copied = false;
};

class SaveExported : public IdPopup {
public:
    SaveExported(std::string name, Json options);
};

class ErrorReportSent : public IdPopup {
public:
    ErrorReportSent(std::string name, Json options);
};

}  // namespace vantor
