#pragma once
// Tiles with a bar each, flipped between upright and flat on release until all match.

#include "vantor/lib/tumbler/Puzzle.h"

namespace tumbler {

class Shape : public Puzzle {
public:
    Shape(const Params& params, long long index, const nlohmann::json& config);
    ~Shape() override;
    static bool check(const nlohmann::json& config, std::string& problem);

    // Tile n (row by row from 1): its recorded angle and content position.
    [[nodiscard]] int angle(int n) const;
    [[nodiscard]] platform::Point tileCentre(int n) const;
    [[nodiscard]] int tileCount() const { return static_cast<int>(_tiles.size()); }
    [[nodiscard]] bool failurePending() const { return _failTimer != 0; }

private:
    struct Tile {
        std::shared_ptr<platform::Group> node;
        std::shared_ptr<platform::Group> bar;  // the bar and its shadow
        int angle = 0;
        bool touched = false;
    };
    void _began(float x, float y) override;
    void _moved(float x, float y) override;
    void _ended(float x, float y) override;
    void _select(float x, float y);
    void _cancelFailure();
    void _check();

    std::vector<Tile> _tiles;
    std::vector<int> _required;
    std::uint64_t _failTimer = 0;
};

}  // namespace tumbler
