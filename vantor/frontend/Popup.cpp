/*
 * Builds the pieces that dialogs share by filling a JSON object of values and handing it to
 * createWidget. Each call appends to the popup's widget list, so a piece added later is found
 * first by getWidgetAt where two overlap. Closing goes through the frontend, which owns the popup.
 */
#include "vantor/frontend/Popup.h"

#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"

namespace vantor {

void Popup::addTitle(const std::string& text, float y, float wrapWidth) {
    Json values = {{"id", "title"}, {"text", text}, {"font", font("label")}, {"fontSize", 40}, {"y", y}};
    if (wrapWidth > 0) {
        // With no positive wrapWidth both keys stay out, and textParams then falls back to width 0
        // and left alignment.
        values["width"] = wrapWidth;
        values["align"] = "center";
    }
    createWidget("label", {.values = std::move(values)});
}

void Popup::addCaption(const std::string& id, const std::string& text, float y) {
    createWidget("label", {.values = {{"id", id},
                                      {"text", text},
                                      {"font", font("label")},
                                      {"fontSize", 10},
                                      {"width", 0.85 * contentWidth()},
                                      {"align", "center"},
                                      {"y", y}}});
}

void Popup::addButton(const std::string& id, const std::string& text, float x, float y,
                      std::function<void()> action) {
    createWidget("button", {.values = {{"id", id},
                                       {"text", text},
                                       {"font", font("button")},
                                       {"fontSize", 20},
                                       {"width", 150},
                                       {"align", "center"},
                                       {"x", x},
                                       {"y", y}},
                            .onRelease = [action = std::move(action)](const std::string&, WidgetAt) {
                                // An empty action makes a button that does nothing on release. The
                                // action may close this popup, because Widget::onRelease runs a
                                // copy of the callback.
                                if (action) action();
                            }});
}

void Popup::closeSelf() {
    auto& app = Vantor::instance();
    if (app.Frontend) app.Frontend->closePopup();
}

}  // namespace vantor
