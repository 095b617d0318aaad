#pragma once
// A page of the menu layer (and, through Popup, a dialog): an ordered list of widgets drawn
// over a 90% black backdrop, with the pointer rules that pick the widget to highlight, hold,
// press and release. Only the screen or popup in front is updated and takes input.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/Node.h"
#include "vantor/core/EventBus.h"
#include "vantor/frontend/Widget.h"

namespace vantor {

class Screen {
public:
    static constexpr float kBackdropOpacity = 0.9f;

    explicit Screen(std::string name, bool isPopup = false);
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    [[nodiscard]] const std::string& getName() const { return _name; }
    [[nodiscard]] const std::shared_ptr<platform::Group>& getVisual() const { return _visual; }
    [[nodiscard]] bool isPopup() const { return _isPopup; }

    // Makes a widget of that type ("button", "checkBox", "selector", "slider", "textbox",
    // "label", "image", "shape") and places it. An unknown type makes nothing (one console line).
    void createWidget(const std::string& type, WidgetParams params = {});
    // The first widget with that id (null when none).
    [[nodiscard]] Widget* getWidget(const std::string& id) const;
    // Every widget with that id, in creation order.
    [[nodiscard]] std::vector<Widget*> getWidgets(const std::string& id) const;
    // The topmost visible widget whose bounds hold the point (centred coordinates), or null.
    [[nodiscard]] Widget* getWidgetAt(float x, float y) const;
    [[nodiscard]] const std::vector<std::unique_ptr<Widget>>& widgets() const { return _widgets; }
    [[nodiscard]] Widget* focusWidget() const { return _focus; }
    [[nodiscard]] Widget* primaryWidget() const { return _primary; }
    [[nodiscard]] bool isShown() const { return _shown; }

    virtual void show();
    virtual void hide();
    virtual void update(int dt);
    virtual void destroy();

    // The content area's visible width, which wrapped captions are measured against.
    [[nodiscard]] static float contentWidth();

protected:
    // A widget's y just below another one: its y plus half its height plus the gap.
    [[nodiscard]] float below(const std::string& id, float gap = 20) const;
    // The file of a font role of the frontend, empty for the platform's default font.
    [[nodiscard]] static std::string font(const std::string& role);

private:
    bool _input(const Event& event);

    std::string _name;
    bool _isPopup;
    std::shared_ptr<platform::Group> _visual;
    std::shared_ptr<platform::Node> _black;
    std::vector<std::unique_ptr<Widget>> _widgets;
    Widget* _focus = nullptr;
    Widget* _primary = nullptr;
    // The widget that keeps the pointer from its press to the release (a slider being dragged).
    Widget* _kept = nullptr;
    bool _shown = false;
    bool _destroyed = false;
};

}  // namespace vantor
