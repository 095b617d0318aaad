#pragma once
// The base of every control and decoration of the menu layer. A widget is made by a screen's
// createWidget from a type name and a parameter record; the screen's update and input drive it
// through highlight, press, hold and release, and it reports back only through the callbacks in
// its parameters. Positions are centred coordinates inside the screen.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/display/Colour.h"
#include "platform/display/Node.h"
#include "platform/display/Text.h"

namespace vantor {

using Json = nlohmann::json;

class Screen;

// Where a callback was triggered, in centred coordinates; none for the types that pass no
// coordinates (buttons, text boxes).
using WidgetAt = std::optional<platform::Point>;

struct WidgetParams {
    // The data keys: "id", "name", "x", "y", "xScale", "yScale" and each type's own ("text",
    // "font", "fontSize", "width", "height", "align", "image", "path", "checked", "selections",
    // "selection", "value", "fillColour", "shadowColour", "shadowHeight", "corner", "radius").
    Json values = Json::object();
    std::function<void(const std::string& id, WidgetAt at)> onPress, onHold, onRelease;
    std::function<void(const std::string& id, bool checked)> onStateChange;
    std::function<void(const std::string& id, const Json& entry)> onSelectionChange;
    std::function<void(const std::string& id, double value)> onValueChange;
    // Set by Screen::createWidget.
    Screen* screen = nullptr;
};

class Widget {
public:
    explicit Widget(WidgetParams params);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // Inserts the visual into the screen's visual and places it from the parameters.
    virtual void postInit();
    virtual void show();
    virtual void hide();
    void setVisibility(bool visible);
    [[nodiscard]] bool isVisible() const;
    void setAlpha(std::optional<float> alpha);
    void toFront();
    void toBack();

    virtual void highlight();
    virtual void unhighlight();
    [[nodiscard]] bool isHighlighted() const { return _highlighted; }
    virtual void onPress(WidgetAt at);
    virtual void onHold(WidgetAt at);
    virtual void onRelease(WidgetAt at);
    // A press on a widget that keeps the pointer (a slider) holds it until the button is let
    // go: while held it alone gets the holds and the release, wherever the pointer goes.
    [[nodiscard]] virtual bool keepsThePointer() const { return false; }
    // A hold of a widget that keeps the pointer while the pointer is off it.
    virtual void onHoldOutside(WidgetAt /*at*/) {}
    [[nodiscard]] bool isPressed() const { return _pressed; }
    [[nodiscard]] bool isHeld() const { return _held; }

    [[nodiscard]] std::string getID() const;
    [[nodiscard]] std::string getName() const;
    void setName(const std::string& name) { _name = name; }
    [[nodiscard]] Screen* getScreen() const { return _params.screen; }
    [[nodiscard]] const std::shared_ptr<platform::Node>& getVisual() const { return _visual; }
    [[nodiscard]] platform::Point getPosition() const;
    // The height of what the widget draws, in screen units (0 without a visual).
    [[nodiscard]] float getHeight() const;
    // The centre of what the widget draws, in the screen's centred coordinates.
    [[nodiscard]] platform::Point getCentre() const;
    // Centred coordinates; the edges count as inside. A widget without a visual is never hit.
    [[nodiscard]] bool isPositionInBounds(float x, float y) const;

    virtual void update(int /*dt*/) {}
    virtual void destroy();

    [[nodiscard]] const WidgetParams& params() const { return _params; }

    // Readers of the data keys, with a default for absent or mistyped values.
    [[nodiscard]] float number(const char* key, float fallback) const;
    [[nodiscard]] std::optional<float> optionalNumber(const char* key) const;
    [[nodiscard]] std::string text(const char* key, const std::string& fallback = {}) const;
    [[nodiscard]] bool flag(const char* key, bool fallback = false) const;
    // A colour list [r, g, b(, a)] of 0..1 values, or none.
    [[nodiscard]] std::optional<platform::Colour> colour(const char* key) const;
    // The text options of a text node: text, font, size, wrapping width and alignment.
    [[nodiscard]] platform::TextNode::Params textParams() const;
    // Where a text of the text options sits in the widget. With a wrapping width the block is
    // centred on `x` and the alignment applies inside it; without one, "left" puts the text's
    // left edge on `x` and "right" its right edge.
    [[nodiscard]] float textOffset(const platform::TextNode* node) const;
    // Plays "hud-pressButton" at a quarter volume, the menus' click.
    static void playPressSound();

protected:
    // What the widget shows has changed: the menu layer draws it again.
    static void _changed();

    WidgetParams _params;
    std::shared_ptr<platform::Node> _visual;
    std::optional<std::string> _name;
    bool _pressed = false, _held = false, _highlighted = false;
    bool _destroyed = false;
};

}  // namespace vantor
