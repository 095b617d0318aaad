/*
 * Builds a grid of buttons, collects the numbers of those touched and compares them with the
 * required list. Touch-down and drag feed _select(), which adds a button to the entry and shows
 * its mark. The verdict waits for _ended(): a swipe is judged at every lift, taps only once enough
 * buttons are in. Marks and selection are reset before the outcome is announced, so another
 * attempt starts from a clear grid.
 */
#include "vantor/lib/tumbler/puzzles/Keypad.h"

#include <cmath>

#include "platform/display/Shapes.h"

namespace tumbler {

using nlohmann::json;

namespace {
constexpr float kScale = 0.2f;
constexpr float kDrawn = 20;  // a button's width once scaled
}  // namespace

bool Keypad::check(const json& config, std::string& problem) {
    auto action = config.find("action");
    if (action == config.end() || !action->is_string() || (*action != Swipe && *action != Tap)) {
        problem = "\"action\" is neither \"swipe\" nor \"tap\"";
        return false;
    }
    int rows = 0, columns = 0;
    std::vector<int> sequence;
    // Both sides must be known before the sequence is read, since their product is the highest
    // button number: 4 rows of 3 allow 1 to 12.
    if (!wholeNumber(config, "rows", 1, kMaxSide, rows, problem) ||
        !wholeNumber(config, "columns", 1, kMaxSide, columns, problem) ||
        !numberList(config.value("requiredSequence", json()), "\"requiredSequence\"", 1, rows * columns, sequence,
                    problem))
        return false;
    // Taps are judged once the entry is full, and each button counts once: more taps than
    // buttons would never be judged and the splash would wait for ever. A swipe is judged at
    // every lift, so it can always fail.
    if (*action == Tap && sequence.size() > static_cast<std::size_t>(rows * columns)) {
        problem = "\"requiredSequence\" is longer than the " + std::to_string(rows * columns) + " buttons";
        return false;
    }
    return true;
}

Keypad::Keypad(const Params& params, long long index, const json& config) : Puzzle(params, index, config) {
    _swipe = config["action"] == Swipe;
    const int rows = config["rows"].get<int>(), columns = config["columns"].get<int>();
    for (const auto& n : config["requiredSequence"]) _required.push_back(n.get<int>());
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            auto button = platform::Group::create();
            // Makes one piece of a button and inserts it. Sizes are those before scaling, so an
            // outline of 100 is drawn 20 wide. Shadow offsets are divided by the scale for the
            // same reason: they keep their intended length after the button shrinks.
            auto part = [&](bool outline, bool shadow) -> std::shared_ptr<platform::Node> {
                std::shared_ptr<platform::Node> node;
                if (_swipe) node = platform::CircleNode::create(outline ? 50.0f : 35.0f);
                else node = platform::RectNode::create(outline ? 100.0f : 70.0f, outline ? 100.0f : 70.0f);
                if (outline) {
                    node->fill = platform::Paint::none();
                    node->strokeWidth = 10;
                    node->strokeColour = {0, 0, 0, 1};
                } else {
                    node->setFillColour({0, 0, 0, 1});
                }
                if (shadow) {
                    node->x = _shadowX / kScale;
                    node->y = _shadowY / kScale;
                    node->alpha = 0.25f;
                }
                button->insert(node);
                return node;
            };
            part(true, true);
            part(true, false);
            auto markShadow = part(false, true);
            auto mark = part(false, false);
            // The centre mark and its shadow move together; the pair starts out of sight.
            auto markGroup = platform::Group::create();
            // part() has already put both pieces into the button, so they are taken out and
            // regrouped. One alpha on the group then shows or hides the pair.
            button->remove(markShadow);
            button->remove(mark);
            markGroup->insert(markShadow);
            markGroup->insert(mark);
            markGroup->alpha = 0.01f;
            button->insert(markGroup);
            button->xScale = button->yScale = kScale;
            const auto p = gridPosition(c, r, kDrawn, kDrawn);
            button->x = p.x;
            button->y = p.y;
            _items->insert(button);
            // Filled row by row, so button n is at index n - 1 in all three lists; in 3 columns,
            // row 2 column 1 is button 4.
            _buttons.push_back(button);
            _marks.push_back(markGroup);
            _selected.push_back(false);
        }
    }
    _group->insert(_items);
    _centreGrid();
    _createBorder();
}

platform::Point Keypad::buttonCentre(int n) const {
    // Numbers outside the grid give a default Point rather than an index out of range.
    if (n < 1 || n > static_cast<int>(_buttons.size())) return {};
    const auto& b = _buttons[static_cast<std::size_t>(n - 1)];
    return _items->localToContent(b->x, b->y);
}

void Keypad::_began(float x, float y) { _select(x, y); }
void Keypad::_moved(float x, float y) { _select(x, y); }

void Keypad::_select(float x, float y) {
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        const auto c = buttonCentre(static_cast<int>(i) + 1);
        // The reach is a circle of radius 10 for square buttons too: a touch 8 across and 8 down
        // from the centre is 11.3 away and misses.
        if (_selected[i] || std::hypot(x - c.x, y - c.y) > kDrawn / 2) continue;
        // A button counts once per attempt.
        _selected[i] = true;
        _playSelect();
        _entry.push_back(static_cast<int>(i) + 1);
        _marks[i]->alpha = 1;
    }
}

void Keypad::_ended(float, float) {
    // In tap mode the entry survives the lift until it is long enough. One that grows past the
    // required length, say by dragging over several buttons, no longer equals the list and fails.
    if (!_swipe && _entry.size() < _required.size()) return;
    // _clear() empties the entry along with the marks, so the answer is copied and put back for
    // _check(). While onComplete() or onFail() runs, entry() still gives the answer and the
    // buttons are already free.
    const std::vector<int> entry = _entry;
    _clear();
    _entry = entry;
    _check();
    _entry.clear();
}

void Keypad::_clear() {
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        _selected[i] = false;
        _marks[i]->alpha = 0.01f;
    }
    _entry.clear();
}

void Keypad::_check() {
    if (_entry == _required) onComplete();
    else onFail();
}

}  // namespace tumbler
