/*
 * Shows an ID from the options under a title and caption, and tries to put it on the clipboard
 * while the popup is being built. The derived popups only supply the wording. The result of the
 * copy is kept in _copied, which decides both whether the second caption exists and which widget
 * the OK button is placed under.
 */
#include "vantor/frontend/popups/SaveExported.h"

#include "vantor/core/Vantor.h"
#include "vantor/lib/Clipboard.h"
#include "vantor/lib/Utils.h"

namespace vantor {

IdPopup::IdPopup(std::string name, Json options, const std::string& title, const std::string& caption)
    : Popup(std::move(name), std::move(options)) {
    // Stays empty when the options hold no string "id"; the popup is still built, with an empty
    // label.
    std::string id;
    if (_options.is_object())
        if (auto it = _options.find("id"); it != _options.end() && it->is_string()) id = it->get<std::string>();
    addTitle(title, -80);
    addCaption("caption", caption, -30);
    createWidget("label", {.values = {{"id", "id"},
                                      {"text", id},
                                      {"font", font("error")},
                                      {"fontSize", 12},
                                      {"width", 0.85 * contentWidth()},
                                      {"align", "center"},
                                      {"y", 0}}});
    auto& app = Vantor::instance();
    // Only the copied text is trimmed, while the label shows the ID as it came. Without a
    // clipboard object the result is false, just as for a copy that failed.
    _copied = app.Clipboard && app.Clipboard->copy(Utils::trimWhitespace(id));
    if (_copied) addCaption("caption2", "This ID has also been placed into your clipboard for easy pasting.", 30);
    // Without the clipboard sentence the button goes under the ID itself: under the caption it
    // would lie over the ID (at y 0), the one thing the player has to read here.
    addButton("ok", "OK", 0, below(_copied ? "caption2" : "id"), [] { closeSelf(); });
}

SaveExported::SaveExported(std::string name, Json options)
    : IdPopup(std::move(name), std::move(options), "Save Exported",
              "Your save file has been uploaded to our server, you can now import it on another device or "
              "request support from us using the following ID:") {}

ErrorReportSent::ErrorReportSent(std::string name, Json options)
    : IdPopup(std::move(name), std::move(options), "Error Report Sent",
              "Your error report has been sent, if you need to get in touch with us about it this is the ID:") {}

}  // namespace vantor
