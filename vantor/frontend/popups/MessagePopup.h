#pragma once
// The popups that only say something and close on OK: a title, a caption and OK below it.
// "saveNotExported", "saveImported", "saveNotImported" and "errorReportNotSent".

#include "vantor/frontend/Popup.h"

namespace vantor {

class MessagePopup : public Popup {
public:
    MessagePopup(std::string name, Json options, const std::string& title, float titleY,
                 const std::string& caption);
};

class SaveNotExported : public MessagePopup {
public:
    SaveNotExported(std::string name, Json options);
};

class SaveImported : public MessagePopup {
public:
    SaveImported(std::string name, Json options);
};

class SaveNotImported : public MessagePopup {
public:
    SaveNotImported(std::string name, Json options);
};

class ErrorReportNotSent : public MessagePopup {
public:
    ErrorReportNotSent(std::string name, Json options);
};

}  // namespace vantor
