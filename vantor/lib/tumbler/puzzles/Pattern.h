#pragma once
// Tiles bearing symbols, each turned a quarter at a tap until every one shows its angle.

#include "vantor/lib/tumbler/Puzzle.h"

namespace tumbler {

class Pattern : public Puzzle {
public:
    Pattern(const Params& params, long long index, const nlohmann::json& config);
    static bool check(const nlohmann::json& config, std::string& problem);

    // Tile of column c, row r (from 1): its recorded angle and content position.
    [[nodiscard]] int angle(int c, int r) const;
    [[nodiscard]] platform::Point tileCentre(int c, int r) const;

private:
    struct Tile {
        std::shared_ptr<platform::Group> node;
        int column = 0, row = 0;
        int angle = 0;
        int required = 0;
        bool turning = false;
    };
    void _began(float x, float y) override;
    void _ended(float x, float y) override {
        (void)x;
        (void)y;
    }
    void _turn(Tile& tile);
    void _check();

    std::vector<Tile> _tiles;  // column by column
    int _rows = 0;
};

}  // namespace tumbler
