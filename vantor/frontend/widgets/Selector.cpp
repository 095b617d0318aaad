/*
 * Steps through a JSON list and shows the current entry's name in an outlined box. The only state
 * of its own is the index: the list is read from the parameters on each use. Changing the
 * selection reports the new entry but leaves the text alone; update() writes it to both text nodes
 * afterwards.
 */
#include "vantor/frontend/widgets/Selector.h"

#include "platform/display/Shapes.h"

namespace vantor {

namespace {

// Prefers "name" and falls back to "value" when the name is missing or null. Anything but a string
// is shown as its JSON text, so {"value": 60} reads 60. An entry that is not an object, or has
// neither key, gives an empty string.
std::string nameOf(const Json& entry) {
    if (!entry.is_object()) return {};
    for (const char* key : {"name", "value"}) {
        auto it = entry.find(key);
        if (it == entry.end() || it->is_null()) continue;
        if (it->is_string()) return it->get<std::string>();
        return it->dump();
    }
    return {};
}

}  // namespace

Selector::Selector(WidgetParams params) : Widget(std::move(params)) {
    const float w = number("width", 100), h = number("height", 15);
    auto group = platform::Group::create();
    group->name = "selector-" + getID();
    for (int layer = 0; layer < 2; ++layer) {
        auto rect = platform::RectNode::create(w, h);
        rect->fill = platform::Paint::none();
        rect->strokeWidth = 0.5f;
        rect->strokeColour = layer == 0 ? platform::Colour{0, 0, 0, 1} : platform::Colour{1, 1, 1, 1};
        rect->x = rect->y = layer == 0 ? 0.5f : 0;
        group->insert(rect);
    }
    platform::TextNode::Params p = textParams();
    // Stays on screen until an update finds an entry at the current index.
    p.text = "Select";
    p.fontSize = number("fontSize", 12);
    p.width = 0;
    p.colour = colour("shadowColour").value_or(platform::Colour{0, 0, 0, 1});
    _shadow = platform::TextNode::create(p);
    p.colour = colour("fillColour").value_or(platform::Colour{1, 1, 1, 1});
    _label = platform::TextNode::create(p);
    const float shadow = number("shadowHeight", 1);
    if (_shadow) {
        _shadow->x = _shadow->y = shadow;
        group->insert(_shadow);
    }
    if (_label) group->insert(_label);
    _visual = group;
    setSelection(static_cast<int>(number("selection", 1)), true);
}

const Json& Selector::_selections() const {
    // Gives the function something lasting to refer to when "selections" is missing or is not an
    // array.
    static const Json none = Json::array();
    auto it = _params.values.find("selections");
    return it != _params.values.end() && it->is_array() ? *it : none;
}

int Selector::count() const {
    return static_cast<int>(_selections().size());
}

Json Selector::getEntry() const {
    const Json& list = _selections();
    // setSelection() stores any index unchecked, so the range is tested here, before the shift
    // from counting from 1 to the array's counting from 0.
    if (_selection < 1 || _selection > count()) return nullptr;
    return list[static_cast<std::size_t>(_selection - 1)];
}

void Selector::setSelection(int index, bool onLoad) {
    _selection = index;
    if (!onLoad && _params.onSelectionChange) _params.onSelectionChange(getID(), getEntry());
}

void Selector::next() {
    const int n = count();
    // With three entries 2 goes to 3 and 3 goes back to 1. An empty list keeps the index at 1, and
    // the callback then gets a null entry.
    setSelection(n == 0 ? 1 : (_selection >= n ? 1 : _selection + 1));
}

void Selector::previous() {
    const int n = count();
    setSelection(n == 0 ? 1 : (_selection <= 1 ? n : _selection - 1));
}

void Selector::onRelease(WidgetAt at) {
    next();
    Widget::onRelease(at);
}

void Selector::update(int) {
    const Json entry = getEntry();
    if (entry.is_null()) return;
    const std::string shown = nameOf(entry);
    // Has to be compared before the loop below, which makes the two texts equal.
    if (_label && _label->text() != shown) _changed();
    for (const auto& node : {_shadow, _label})
        if (node) node->setText(shown);
}

}  // namespace vantor
