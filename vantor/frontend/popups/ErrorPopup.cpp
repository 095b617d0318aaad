#include "vantor/frontend/popups/ErrorPopup.h"

#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

std::string field(const Json& record, const char* key, const char* fallback) {
    if (!record.is_object()) return fallback;
    auto it = record.find(key);
    if (it == record.end() || !it->is_string() || it->get<std::string>().empty()) return fallback;
    return it->get<std::string>();
}

std::string cleanedTrace(std::string trace) {
    const std::string marker = "stack traceback:";
    for (auto at = trace.find(marker); at != std::string::npos; at = trace.find(marker)) trace.erase(at, marker.size());
    return Utils::trimWhitespace(trace);
}

}  // namespace

std::pair<std::string, std::string> ErrorPopup::textsFor(const Json& options) {
    const Json* error = nullptr;
    std::string type;
    if (options.is_object()) {
        if (auto it = options.find("error"); it != options.end() && it->is_object()) error = &*it;
        if (auto it = options.find("type"); it != options.end() && it->is_string()) type = it->get<std::string>();
    }
    if (!error || type.empty()) return {"Error", "Uh oh"};
    if (type == "script")
        return {"Script Error", "Scene: " + field(*error, "scene", "No Scene") + "\n" +
                                    "Function: " + field(*error, "functionName", "Unknown Function") + "\n" +
                                    "Message: " + field(*error, "message", "No Message") + "\n"};
    std::string trace = cleanedTrace(field(*error, "stackTrace", ""));
    return {"Runtime Error", "Message: " + field(*error, "message", "No Message") + "\n" +
                                 "Stack Trace: " + (trace.empty() ? std::string("No Stack Trace") : trace) + "\n"};
}

ErrorPopup::ErrorPopup(std::string name, Json options) : Popup(std::move(name), std::move(options)) {
    const auto [title, message] = textsFor(_options);
    addTitle(title, -80, 0.85f * contentWidth());
    createWidget("label", {.values = {{"id", "caption"},
                                      {"text", message},
                                      {"font", font("error")},
                                      {"fontSize", 10},
                                      {"width", 0.85 * contentWidth()},
                                      {"align", "left"},
                                      {"y", 0}}});
    const float y = below("caption");
    addButton("continue", "Continue", -100, y, [] {
        closeSelf();
        if (auto& f = Vantor::instance().Frontend) f->close();
    });
    addButton("close", "Close Game", 100, y, [] { Frontend::quitGame(); });
}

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
