/*
 * Creates a caption for each rung of a puzzle's hint ladder and reveals them by count. The
 * constructor settles the puzzle and the ladder's length; the number of rungs seen is not kept
 * here but read from Hints each time. show and showNext may raise that number, and _refresh turns
 * it into visible captions and the wording of the button.
 */
#include "vantor/frontend/popups/HintPopup.h"

#include "vantor/core/Vantor.h"
#include "vantor/frontend/widgets/Button.h"
#include "vantor/game/Hints.h"

namespace vantor {

namespace {

constexpr float kTitleY = -120;
constexpr float kFirstHintY = -70, kHintStep = 52;
constexpr float kMoreY = 95, kCloseY = 128;
constexpr float kMoreWidth = 260;

Hints* hints() {
    return Vantor::instance().Hints.get();
}

std::string rungText(std::size_t index, std::size_t count, const std::string& hint) {
    // The last rung of a full ladder is the answer, and says so.
    if (count == Hints::kMostHints && index + 1 == count) return "The answer: " + hint;
    return hint;
}

}  // namespace

HintPopup::HintPopup(std::string name, Json options) : Popup(std::move(name), std::move(options)) {
    addTitle("Hint", kTitleY);
    if (Hints* h = hints()) _puzzle = h->current();
    const auto ladder = _puzzle && hints() ? hints()->hintsFor(*_puzzle) : std::vector<std::string>();
    _count = static_cast<int>(ladder.size());
    if (ladder.empty()) {
        // A puzzle without hints is dropped, so show and showNext have nothing to count.
        _puzzle.reset();
        addCaption("none", "Nothing here is waiting on a puzzle just now. Look around, and tap what you find.", 0);
    }
    // Ids count from 1 to match the number of rungs seen; the first three captions sit at y -70,
    // -18 and 34.
    for (std::size_t i = 0; i < ladder.size(); ++i)
        addCaption("hint" + std::to_string(i + 1), rungText(i, ladder.size(), ladder[i]),
                   kFirstHintY + kHintStep * static_cast<float>(i));
    if (_count > 1)
        // Wider than the popups' other buttons, so "Show the Answer" stays on one line.
        createWidget("button", {.values = {{"id", "more"},
                                           {"text", "Another Hint"},
                                           {"font", font("button")},
                                           {"fontSize", 20},
                                           {"width", kMoreWidth},
                                           {"align", "center"},
                                           {"y", kMoreY}},
                                .onRelease = [this](const std::string&, WidgetAt) { showNext(); }});
    addButton("close", "Close", 0, kCloseY, [] { closeSelf(); });
}

void HintPopup::show() {
    Screen::show();
    // Only an untouched ladder gets its first rung here, so opening the popup again does not use
    // up another hint.
    if (_puzzle && hints() && hints()->shown(*_puzzle) == 0) hints()->showNext(*_puzzle);
    _refresh();
}

void HintPopup::showNext() {
    if (!_puzzle || !hints()) return;
    hints()->showNext(*_puzzle);
    _refresh();
}

// Rung i is visible when i is at most the number seen: after two of three, "hint1" and "hint2"
// show. The button goes once all are seen, and promises the answer only when the next rung is the
// last of a full ladder. A ladder of one rung has no such button, hence the null test.
void HintPopup::_refresh() {
    const int seen = _puzzle && hints() ? hints()->shown(*_puzzle) : 0;
    for (int i = 1; i <= _count; ++i)
        if (Widget* w = getWidget("hint" + std::to_string(i))) i <= seen ? w->show() : w->hide();
    if (auto* more = dynamic_cast<Button*>(getWidget("more"))) {
        if (seen >= _count) {
            more->hide();
        } else {
            more->show();
            more->setText(seen + 1 == _count && _count == static_cast<int>(Hints::kMostHints) ? "Show the Answer"
                                                                                                 : "Another Hint");
        }
    }
}

}  // namespace vantor
