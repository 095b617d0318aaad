#pragma once
// "hints": the hint ladder of the puzzle the player is most likely stuck on. Opening it shows
// the hints already seen, and the first one when none has been; "Another Hint" climbs one rung,
// the last rung being the answer. Without a puzzle waiting it says so.

#include <optional>
#include <string>

#include "vantor/frontend/Popup.h"

namespace vantor {

class HintPopup : public Popup {
public:
    static constexpr const char* kName = "hints";

    HintPopup(std::string name, Json options);
    // Shows the first hint when none has been seen yet, then the rungs seen so far.
    void show() override;

    // The puzzle whose hints this popup shows, or none.
    [[nodiscard]] const std::optional<std::string>& puzzle() const { return _puzzle; }
    // One rung more (counted in the save); nothing past the last.
    void showNext();

private:
    void _refresh();

    std::optional<std::string> _puzzle;
    int _count = 0;
};

}  // namespace vantor
