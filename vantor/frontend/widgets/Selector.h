#pragma once
// A box with the name of the current entry of `selections` (each {name, value}); every release
// moves to the next entry, wrapping round. Entries are counted from 1.

#include <memory>

#include "platform/display/Text.h"
#include "vantor/frontend/Widget.h"

namespace vantor {

class Selector : public Widget {
public:
    explicit Selector(WidgetParams params);

    void setSelection(int index, bool onLoad = false);
    [[nodiscard]] int getSelection() const { return _selection; }
    // The entry at the current index, or null when there is none.
    [[nodiscard]] Json getEntry() const;
    [[nodiscard]] int count() const;
    void next();
    void previous();
    // What the box reads now.
    [[nodiscard]] std::string getText() const { return _label ? _label->text() : std::string(); }

    void onRelease(WidgetAt at) override;
    void update(int dt) override;

private:
    [[nodiscard]] const Json& _selections() const;
    int _selection = 1;
    std::shared_ptr<platform::TextNode> _shadow, _label;
};

}  // namespace vantor
