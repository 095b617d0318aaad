#pragma once
// A steel box of three number drums, 1 to 9, turned one step per tap. Each drum keeps its
// value in a flag, so the box reads the same on every visit; when both boxes show their
// combinations the changing room's hatch is unlocked, and stays so.

#include <array>
#include <optional>
#include <string>

#include "vantor/game/content/Script.h"

namespace lidomere {

inline constexpr const char* kChangingRoomPuzzle = "chapter3-changingRoom";
inline constexpr const char* kHatchUnlocked = "chapter3-changingRoom-hatchUnlocked";

class DrumBox : public vantor::Script {
public:
    // `side` is "left" or "right"; `combination` is top drum first.
    DrumBox(std::string side, std::array<int, 3> combination);

    void onLoad() override;
    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>& itemId) override;
    void onPuzzleSolved(const std::string& puzzle) override;

    // "chapter3-changingRoom-<side>Puzzle-row<row>" (row 1 to 3) and "...-completed".
    [[nodiscard]] static std::string rowFlag(const std::string& side, int row);
    [[nodiscard]] static std::string completedFlag(const std::string& side);

private:
    void _refresh();
    [[nodiscard]] int _value(int row) const;
    [[nodiscard]] bool _shown() const;

    std::string _side;
    std::array<int, 3> _combination;
};

}  // namespace lidomere
