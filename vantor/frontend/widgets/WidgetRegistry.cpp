/*
 * Turns a widget's type name into a new widget by looking it up in a fixed table of factory
 * functions.
 */
#include "vantor/frontend/WidgetRegistry.h"

#include <functional>
#include <map>

#include "vantor/frontend/widgets/Button.h"
#include "vantor/frontend/widgets/CheckBox.h"
#include "vantor/frontend/widgets/Image.h"
#include "vantor/frontend/widgets/Label.h"
#include "vantor/frontend/widgets/Selector.h"
#include "vantor/frontend/widgets/Shape.h"
#include "vantor/frontend/widgets/Slider.h"
#include "vantor/frontend/widgets/TextBox.h"

namespace vantor {

namespace {

// Gives every widget class the same function signature, so plain pointers to the instances fit in
// one table.
template <class T>
std::unique_ptr<Widget> make(WidgetParams params) {
    return std::make_unique<T>(std::move(params));
}

}  // namespace

std::unique_ptr<Widget> WidgetRegistry::create(const std::string& type, WidgetParams params) {
    // Built on the first call and kept. Keys match exactly, case included: "checkBox" has a
    // capital, "textbox" has none.
    static const std::map<std::string, std::unique_ptr<Widget> (*)(WidgetParams)> types = {
        {"button", &make<Button>},   {"checkBox", &make<CheckBox>}, {"selector", &make<Selector>},
        {"slider", &make<Slider>},   {"textbox", &make<TextBox>},   {"label", &make<Label>},
        {"image", &make<Image>},     {"shape", &make<Shape>},
    };
    auto it = types.find(type);
    // An unknown name yields null, so the caller must check.
    if (it == types.end()) return nullptr;
    return it->second(std::move(params));
}

}  // namespace vantor
