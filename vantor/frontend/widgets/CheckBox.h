#pragma once
// A square box that toggles on every release over it. Each state change through the setters
// (unless marked as loading) calls onStateChange and plays the menus' click, also when the
// state does not change.

#include <memory>

#include "platform/display/Shapes.h"
#include "vantor/frontend/Widget.h"

namespace vantor {

class CheckBox : public Widget {
public:
    explicit CheckBox(WidgetParams params);

    void setChecked(bool checked, bool onLoad = false);
    void check(bool onLoad = false) { setChecked(true, onLoad); }
    void uncheck(bool onLoad = false) { setChecked(false, onLoad); }
    void toggle(bool onLoad = false) { setChecked(!_checked, onLoad); }
    [[nodiscard]] bool isChecked() const { return _checked; }

    void onRelease(WidgetAt at) override;
    void update(int dt) override;

private:
    bool _checked = false;
    std::shared_ptr<platform::RectNode> _tick;
};

}  // namespace vantor
