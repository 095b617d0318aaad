/*
 * Edits a single line of text from typed characters, backspace and the clipboard. Insertions pass
 * through acceptable(), so _value holds only complete characters without control codes, and each
 * edit ends in _refresh(), which shows as much of the end as fits. show() takes the focus, while
 * hide(), destroy() and the destructor give it up; the input listeners exist only in between.
 */
#include "vantor/frontend/widgets/TextBox.h"

#include <algorithm>

#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"
#include "platform/native/SystemClipboard.h"

namespace vantor {

namespace {

// Printable characters only; a multi-byte character counts once. Stops at `room` characters.
std::string acceptable(const std::string& text, std::size_t room) {
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size() && count < room;) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte tell how long the character is: 0xC3 shifted right by 5
        // is 6, so two bytes. A byte that cannot start a character gives 0.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            ++i;  // a stray continuation byte or a cut-off sequence
            continue;
        }
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k)
            valid = valid && (static_cast<unsigned char>(text[i + k]) >> 6) == 0x2;
        // Control codes, line breaks among them, are dropped without using up room, so a pasted
        // "a", newline, "b" becomes "ab".
        if (valid && !(length == 1 && (c < 0x20 || c == 0x7F))) {
            out.append(text, i, length);
            ++count;
        }
        // After a broken sequence only its first byte is skipped, so a good character right behind
        // it survives: 0xC3 followed by "A" still yields "A".
        i += valid ? length : 1;
    }
    return out;
}

// With the menu layer closed over a popup still holding its box, the keys are the game's.
bool menuClosed() {
    const auto& frontend = Vantor::instance().Frontend;
    // Without a Frontend this is false, so the box goes on taking keys.
    return frontend && !frontend->isOpen();
}

// Counts the bytes that are not continuation bytes, which for text from acceptable() is the number
// of characters it counted.
std::size_t characters(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) >> 6) != 0x2; }));
}

}  // namespace

TextBox::TextBox(WidgetParams params) : Widget(std::move(params)) {
    _width = number("width", 100);
    _height = number("height", 20);
    auto group = platform::Group::create();
    group->name = "textbox-" + getID();
    _box = platform::RectNode::create(_width, _height);
    _box->setFillColour({1, 1, 1, 1});
    group->insert(_box);
    platform::TextNode::Params p = textParams();
    p.text = "";
    p.width = 0;
    p.colour = {0, 0, 0, 1};
    _shown = platform::TextNode::create(p);
    if (_shown) {
        // The field's font shrinks until a line fits the box.
        for (float size = p.fontSize; size > 1 && _shown->height() > _height; size -= 0.5f)
            _shown->setFontSize(size - 0.5f);
        group->insert(_shown);
    }
    _visual = group;
}

TextBox::~TextBox() {
    // The listeners capture this object, so they must be gone before it is.
    _focus(false);
}

std::size_t TextBox::maxLength() const {
    const float n = number("maxLength", static_cast<float>(kDefaultMaxLength));
    // A negative limit means no characters at all; converting a negative float to an unsigned type
    // would be undefined.
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

void TextBox::setText(const std::string& text) {
    _value = acceptable(text, maxLength());
    _refresh();
}

void TextBox::type(const std::string& text) {
    const std::size_t used = characters(_value);
    // Tested before subtracting, since an unsigned difference below zero would wrap to a huge
    // room. With a limit of 8 and 5 characters present, 3 more are taken and the rest is dropped.
    const std::size_t room = maxLength() > used ? maxLength() - used : 0;
    _value += acceptable(text, room);
    _refresh();
}

void TextBox::deleteBack() {
    if (_value.empty()) return;
    // Walks back from the last byte to the start of its character, so a multi-byte one goes as a
    // whole: "aé" has 3 bytes, end moves from 2 to 1, and the erase leaves "a".
    std::size_t end = _value.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(_value[end]) >> 6) == 0x2) --end;
    _value.erase(end);
    _refresh();
}

bool TextBox::paste() {
    // The text field's own paste, as a native field does it: not the game's clipboard manager,
    // which has no route on some systems where the window system still has a clipboard.
    auto text = platform::SystemClipboard::text();
    if (!text) return false;
    type(*text);
    // Means that the clipboard had text, even if none of it was accepted or there was no room.
    return true;
}

void TextBox::_refresh() {
    if (!_shown) return;
    _changed();
    // The end of a long text stays in view, as in a field that scrolls to its caret.
    const std::string caret = _focused ? "|" : "";
    // A copy is trimmed, so what scrolls out of view stays in _value.
    std::string view = _value;
    _shown->setText(view + caret);
    // Measured with the caret included and 4 units kept free. Whole characters are cut from the
    // front until the rest fits or nothing is left.
    while (!view.empty() && _shown->width() > _width - 4) {
        std::size_t cut = 1;
        while (cut < view.size() && (static_cast<unsigned char>(view[cut]) >> 6) == 0x2) ++cut;
        view.erase(0, cut);
        _shown->setText(view + caret);
    }
}

void TextBox::_focus(bool focused) {
    // Makes repeated calls harmless: a second show() adds no second pair of listeners, and
    // destroying a box that is already hidden does not stop text input again.
    if (focused == _focused) return;
    _focused = focused;
    if (focused) {
        // The menu is checked at each event and not at focus time, because it can close while the
        // box keeps its focus.
        _textListener = platform::Input::addTextListener([this](const std::string& text) {
            if (!menuClosed()) type(text);
        });
        _keyListener = platform::Input::addKeyListener([this](const platform::KeyEvent& e) {
            if (!menuClosed()) _onKey(e);
        });
        platform::Input::startTextInput();
    } else {
        if (_textListener) platform::Input::removeListener(_textListener);
        if (_keyListener) platform::Input::removeListener(_keyListener);
        _textListener = _keyListener = 0;
        // Once the listeners are removed no key release arrives, so a modifier held at that moment
        // would otherwise still count as down at the next focus.
        _ctrl = _shift = false;
        platform::Input::stopTextInput();
    }
    _refresh();
}

void TextBox::_onKey(const platform::KeyEvent& event) {
    const std::string& key = event.name;
    // Modifiers are handled before the test for key-down below, because their release matters too.
    if (key == "leftctrl" || key == "rightctrl" || key == "leftgui" || key == "rightgui") {
        _ctrl = event.down;
        return;
    }
    if (key == "leftshift" || key == "rightshift") {
        _shift = event.down;
        return;
    }
    if (!event.down) return;
    if (key == "deleteback")
        deleteBack();
    else if ((_ctrl && key == "v") || (_shift && key == "insert"))
        paste();
}

void TextBox::show() {
    Widget::show();
    // A destroyed box must not register listeners again.
    if (!_destroyed) _focus(true);
}

void TextBox::hide() {
    Widget::hide();
    _focus(false);
}

void TextBox::onPress(WidgetAt) {
    Widget::onPress(std::nullopt);
}

void TextBox::onRelease(WidgetAt) {
    Widget::onRelease(std::nullopt);
}

void TextBox::destroy() {
    // Done before the base class destroys the widget, because losing the focus still redraws the
    // text without its caret.
    _focus(false);
    Widget::destroy();
}

}  // namespace vantor
