#pragma once
// Rings around the screen's centre, to be touched in the required order (1 is the innermost).

#include "vantor/lib/tumbler/Puzzle.h"

namespace tumbler {

class Concentric : public Puzzle {
public:
    static constexpr const char* Circle = "circle";
    static constexpr const char* Rectangle = "rectangle";

    Concentric(const Params& params, long long index, const nlohmann::json& config);
    static bool check(const nlohmann::json& config, std::string& problem);

    [[nodiscard]] const std::vector<int>& entry() const { return _entry; }
    // The ring that holds a content point, innermost first (0 when none).
    [[nodiscard]] int ringAt(float x, float y) const;

private:
    void _began(float x, float y) override;
    void _moved(float x, float y) override;
    void _ended(float x, float y) override {
        (void)x;
        (void)y;
    }
    void _select(float x, float y);
    void _check();

    bool _circles = true;
    std::vector<int> _required, _entry;
    std::vector<std::shared_ptr<platform::Node>> _rings, _shadows;
    std::vector<bool> _selected;
};

}  // namespace tumbler
