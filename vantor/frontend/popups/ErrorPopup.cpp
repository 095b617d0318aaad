/*
 * Turns an error record into a title and a message, shortens the message to the space available
 * and lays out the popup around it. textsFor picks the wording from the options, and fitted finds
 * the cut by measuring text nodes. The constructor places the title first, because the room left
 * for the message depends on where the title ends. report is a separate path that sends the record
 * and opens a popup with the outcome.
 */
#include "vantor/frontend/popups/ErrorPopup.h"

#include <algorithm>

#include "platform/core/Window.h"
#include "platform/display/Text.h"
#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

// A missing key, a value that is not a string and an empty string all give the fallback, so a
// malformed record still yields text.
std::string field(const Json& record, const char* key, const char* fallback) {
    if (!record.is_object()) return fallback;
    auto it = record.find(key);
    if (it == record.end() || !it->is_string() || it->get<std::string>().empty()) return fallback;
    return it->get<std::string>();
}

std::string cleanedTrace(std::string trace) {
    const std::string marker = "stack traceback:";
    // Each round searches from the start again and ends because every erase shortens the text.
    for (auto at = trace.find(marker); at != std::string::npos; at = trace.find(marker)) trace.erase(at, marker.size());
    return Utils::trimWhitespace(trace);
}

// Lays the text out in a temporary node just to measure it; if no node comes back the height
// counts as 0.
float heightOf(const std::string& text, const std::string& fontFile, float fontSize, float width) {
    auto node = platform::TextNode::create({.text = text, .font = fontFile, .fontSize = fontSize, .width = width});
    return node ? node->height() : 0;
}

}  // namespace

std::string ErrorPopup::fitted(const std::string& message, const std::string& fontFile, float width, float room) {
    if (heightOf(message, fontFile, kMessageSize, width) <= room) return message;
    // The longest beginning that fits with the mark of what was left out.
    const std::string cut = "...\n";
    // A binary search over the length kept: fits is the longest beginning known to fit, or the
    // untested 0, and tooLong one known to be too tall. With 100 characters it tries 50, then 75
    // or 25, until the two are neighbours. It relies on a longer beginning never being less tall.
    std::size_t fits = 0, tooLong = message.size();
    while (tooLong - fits > 1) {
        const std::size_t middle = (fits + tooLong) / 2;
        if (heightOf(message.substr(0, middle) + cut, fontFile, kMessageSize, width) <= room)
            fits = middle;
        else
            tooLong = middle;
    }
    std::string kept = message.substr(0, fits);
    // Whole lines where the kept part ends inside one.
    if (auto end = kept.find_last_of('\n'); end != std::string::npos && end + 1 < kept.size()) kept.erase(end + 1);
    // A kept part with no line break stays cut where the search ended; the break added here gives
    // the mark its own line.
    if (!kept.empty() && kept.back() != '\n') kept += '\n';
    return kept + cut;
}

std::pair<std::string, std::string> ErrorPopup::textsFor(const Json& options) {
    const Json* error = nullptr;
    std::string type;
    if (options.is_object()) {
        if (auto it = options.find("error"); it != options.end() && it->is_object()) error = &*it;
        if (auto it = options.find("type"); it != options.end() && it->is_string()) type = it->get<std::string>();
    }
    // Both an error object and a type are needed for a detailed text.
    if (!error || type.empty()) return {"Error", "Uh oh"};
    if (type == "script")
        return {"Script Error", "Scene: " + field(*error, "scene", "No Scene") + "\n" +
                                    "Function: " + field(*error, "functionName", "Unknown Function") + "\n" +
                                    "Message: " + field(*error, "message", "No Message") + "\n"};
    // The fallback is empty so that one test covers both a missing trace and one left empty by
    // cleaning: a trace of only "stack traceback:" also reads "No Stack Trace".
    std::string trace = cleanedTrace(field(*error, "stackTrace", ""));
    return {"Runtime Error", "Message: " + field(*error, "message", "No Message") + "\n" +
                                 "Stack Trace: " + (trace.empty() ? std::string("No Stack Trace") : trace) + "\n"};
}

ErrorPopup::ErrorPopup(std::string name, Json options) : Popup(std::move(name), std::move(options)) {
    // Reads the member, since the options parameter has already been moved into the base.
    const auto [title, message] = textsFor(_options);
    addTitle(title, -80, 0.85f * contentWidth());
    // The message is centred on the screen with the buttons under it: a long stack trace would
    // run over the title and push the buttons off the bottom edge, out of reach. It keeps what
    // fits between the title and the buttons (their gap, height and a margin); the whole record
    // is in the error log.
    const float wrap = 0.85f * contentWidth();
    const float buttonHeight = heightOf("Continue", font("button"), 20, 0);
    // The message is centred on y 0, so its room is twice the distance to the nearer obstacle.
    // With a visible height of 320 and a button height of 24, the bottom allows 2 * (160 - 20 - 12
    // - 5) = 246; a title at y -80 and 40 high allows 2 * 55 = 110, and the smaller wins.
    float room = 2 * (platform::Window::visibleContentHeight() / 2 - 20 - buttonHeight / 2 - 5);
    if (Widget* shownTitle = getWidget("title"))
        room = std::min(room, 2 * -(shownTitle->getPosition().y + shownTitle->getHeight() / 2 + 5));
    createWidget("label", {.values = {{"id", "caption"},
                                      {"text", fitted(message, font("error"), wrap, room)},
                                      {"font", font("error")},
                                      {"fontSize", kMessageSize},
                                      {"width", wrap},
                                      {"align", "left"},
                                      {"y", 0}}});
    const float y = below("caption");
    addButton("continue", "Continue", -100, y, [] {
        closeSelf();
        if (auto& f = Vantor::instance().Frontend) f->close();
    });
    addButton("close", "Close Game", 100, y, [] { Frontend::quitGame(); });
}

// The record is a copy, so adding the type leaves the popup's options unchanged. The reply
// callback captures nothing and looks the menu layer up again, so it does not depend on this
// popup; a reply without an ID counts as not sent.
void ErrorPopup::report() {
    auto& app = Vantor::instance();
    if (app.Frontend) app.Frontend->showScreen("mainMenu");
    Json record = _options.is_object() && _options.contains("error") ? _options["error"] : Json::object();
    if (record.is_object() && _options.is_object() && _options.contains("type")) record["type"] = _options["type"];
    app.sendErrorReport(record, [](std::optional<std::string> id) {
        auto& f = Vantor::instance().Frontend;
        if (!f) return;
        f->closePopup();
        if (id)
            f->openPopup("errorReportSent", {{"id", *id}});
        else
            f->openPopup("errorReportNotSent");
    });
}

}  // namespace vantor
