/*
 * Gives simple notices one shared constructor, to which each derived popup passes its own wording
 * and title height. The callers' options go through to Popup unread.
 */
#include "vantor/frontend/popups/MessagePopup.h"

namespace vantor {

namespace {

constexpr float kCaptionY = 10;
// Joined at compile time: a runtime concatenation here trips a false bounds warning in GCC 12.
#define LIDOMERE_CONTACT_US "\n\nIf this keeps happening please contact us."

}  // namespace

MessagePopup::MessagePopup(std::string name, Json options, const std::string& title, float titleY,
                           const std::string& caption)
    : Popup(std::move(name), std::move(options)) {
    addTitle(title, titleY);
    addCaption("caption", caption, kCaptionY);
    // The caption has to be created first, because the button's height on the screen is taken from
    // it.
    addButton("ok", "OK", 0, below("caption"), [] { closeSelf(); });
}

// LIDOMERE_CONTACT_US has to stay a string literal: it follows the text without an operator, and
// the language joins neighbouring literals into one.
SaveNotExported::SaveNotExported(std::string name, Json options)
    : MessagePopup(std::move(name), std::move(options), "Save Not Exported", -60,
                   "Sorry but something seems to have gone wrong and your save file was not exported, "
                   "please try again." LIDOMERE_CONTACT_US) {}

// The title sits 20 units lower than in the failure popups, nearer to this shorter caption.
SaveImported::SaveImported(std::string name, Json options)
    : MessagePopup(std::move(name), std::move(options), "Save Imported", -40,
                   "Your save file has now been imported and you are able to continue your game.") {}

SaveNotImported::SaveNotImported(std::string name, Json options)
    : MessagePopup(std::move(name), std::move(options), "Save Not Imported", -60,
                   "Sorry but something seems to have gone wrong and your save file was not imported, "
                   "please try again." LIDOMERE_CONTACT_US) {}

ErrorReportNotSent::ErrorReportNotSent(std::string name, Json options)
    : MessagePopup(std::move(name), std::move(options), "Report Not Sent", -60,
                   "Sorry but something seems to have gone wrong and your error report was not sent.") {}

#undef LIDOMERE_CONTACT_US

}  // namespace vantor
