#pragma once
// A one-line text field: a white box with the typed text over it. While its screen is shown it
// takes the keyboard: typed text (through the window system's text input, so input methods
// work), Backspace, and Ctrl+V or Shift+Insert to paste from the clipboard. It keeps at most
// `maxLength` characters (64 unless given) and drops control characters, so a pasted page of
// text cannot flood it. While the menu layer is closed over it the keys are the game's, not
// its. The owner reads the text when it needs it.

#include <memory>
#include <string>

#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "platform/input/Input.h"
#include "vantor/frontend/Widget.h"

namespace vantor {

class TextBox : public Widget {
public:
    static constexpr std::size_t kDefaultMaxLength = 64;

    explicit TextBox(WidgetParams params);
    ~TextBox() override;

    [[nodiscard]] const std::string& getText() const { return _value; }
    // Replaces the text, keeping only what the box accepts.
    void setText(const std::string& text);
    // Adds text at the end as typing does (what does not fit is dropped).
    void type(const std::string& text);
    void deleteBack();
    // Types what the clipboard holds; false when there is no clipboard text.
    bool paste();
    [[nodiscard]] std::size_t maxLength() const;
    [[nodiscard]] bool hasFocus() const { return _focused; }

    void show() override;
    void hide() override;
    void onPress(WidgetAt at) override;
    void onRelease(WidgetAt at) override;
    void destroy() override;

private:
    void _focus(bool focused);
    void _onKey(const platform::KeyEvent& event);
    void _refresh();

    std::string _value;
    std::shared_ptr<platform::RectNode> _box;
    std::shared_ptr<platform::TextNode> _shown;
    float _width = 100, _height = 20;
    bool _focused = false;
    bool _ctrl = false, _shift = false;
    platform::InputListenerId _textListener = 0, _keyListener = 0;
};

}  // namespace vantor
