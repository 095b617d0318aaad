#pragma once
// What went wrong at run time, from the error service: a script error names its scene, function
// and message; any other error its message and stack trace. Continue closes the popup and the
// menu layer and the game goes on; Close Game saves and quits.

#include "vantor/frontend/Popup.h"

namespace vantor {

class ErrorPopup : public Popup {
public:
    ErrorPopup(std::string name, Json options);

    static constexpr float kMessageSize = 10;

    // The title and the message for the popup's options ({type, error}).
    [[nodiscard]] static std::pair<std::string, std::string> textsFor(const Json& options);
    // The message as shown: whole, or when it is taller than `room` (content units) at that
    // wrapping width, the lines from its start that fit, then a line "...".
    [[nodiscard]] static std::string fitted(const std::string& message, const std::string& fontFile, float width,
                                            float room);
    // Sends the error record as a report (a handler no button of the popup reaches).
    void report();
};

}  // namespace vantor
