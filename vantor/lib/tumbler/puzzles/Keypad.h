#pragma once
// A grid of buttons, to be tapped, or swiped in one stroke, in the required order.

#include "vantor/lib/tumbler/Puzzle.h"

namespace tumbler {

class Keypad : public Puzzle {
public:
    static constexpr const char* Swipe = "swipe";
    static constexpr const char* Tap = "tap";

    Keypad(const Params& params, long long index, const nlohmann::json& config);
    static bool check(const nlohmann::json& config, std::string& problem);

    [[nodiscard]] const std::vector<int>& entry() const { return _entry; }
    // Content position of button n (numbered row by row from 1).
    [[nodiscard]] platform::Point buttonCentre(int n) const;

private:
    void _began(float x, float y) override;
    void _moved(float x, float y) override;
    void _ended(float x, float y) override;
    void _select(float x, float y);
    void _clear();
    void _check();

    bool _swipe = false;
    std::vector<int> _required, _entry;
    std::vector<std::shared_ptr<platform::Group>> _buttons;
    std::vector<std::shared_ptr<platform::Node>> _marks;
    std::vector<bool> _selected;
};

}  // namespace tumbler
