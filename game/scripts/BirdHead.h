#pragma once
// A bird head of chapter 6 up close. A laser beam falls into a sensor hole in its plinth, and
// while the sensor sees it the head's eyes glow. The one stone fits the hole: it blocks the beam
// and the eyes go dark, and a tap takes it out again. Once the stone sits in the hole above the
// right door, both beams are gone for good. The left head also sees the showers' left pad,
// lit by its beam.

#include <optional>
#include <string>

#include "platform/core/Timer.h"
#include "vantor/game/content/Script.h"

namespace lidomere {

class BirdHeadScript : public vantor::Script {
public:
    static constexpr float kOff = 0.01f;
    // The stone's pictures stay this long after it is taken back, while the beam comes back on.
    static constexpr double kTakeBackDelay = 0.4;
    // Touching the beam: the eyes go dark at once, and fade back this long after.
    static constexpr double kEyesDelayMs = 500;
    static constexpr double kEyesFadeMs = 500;
    static constexpr double kOuchDelay = 0.5;

    // `bird` is "leftBird" or "rightBird"; only the left one sees the showers' pad.
    BirdHeadScript(std::string bird, bool seesShowerPad) : _bird(std::move(bird)), _seesShowerPad(seesShowerPad) {}

    void onLoad() override;
    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>& itemId) override;
    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override;
    void destroy() override;

private:
    [[nodiscard]] std::string _stoneFlag() const;
    [[nodiscard]] bool _stoneHere() const;
    void _touchLaser();

    std::string _bird;
    bool _seesShowerPad;
    platform::TweenId _eyesFade = 0;
};

}  // namespace lidomere
