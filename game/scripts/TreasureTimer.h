#pragma once
// The long wait of the room behind the door. In each of its three scenes every frame with the
// hatch open counts into "intro-waitFrames"; once a second the count is compared with fifteen
// minutes of frames, and the first comparison that finds it reached opens the cabinets (unless
// they are open already, the story has been finished, or the menu is up) and stops checking.
// Also the cabinets' contents as the flags say they are.

#include <string>

namespace vantor {
class Scene;
}

namespace lidomere {

class TreasureTimer {
public:
    static constexpr const char* kWaitFrames = "intro-waitFrames";
    static constexpr const char* kCabinetsOpen = "intro-cabinetsOpen";
    static constexpr double kMinutes = 15;

    // `openCabinets` is the scene's picture of the open cabinets.
    TreasureTimer(vantor::Scene& scene, std::string openCabinets);

    // Sets the count to 0 when it has none, and compares it 1 s later (and every 1 s after).
    void start();
    // Every frame of the scene.
    void count();

    [[nodiscard]] bool isChecking() const { return _checking; }
    // Frames of waiting that open the cabinets: frame rate x 60 x 15.
    [[nodiscard]] static double threshold();

    // Hides or shows the open cabinets, the two treasures and the egg as the flags say: the egg
    // only once the right treasure has gone, and only until it is taken itself.
    static void setUpCabinets(vantor::Scene& scene, const std::string& openCabinets);

private:
    void _check();

    vantor::Scene& _scene;
    std::string _openCabinets;
    bool _checking = false;
};

}  // namespace lidomere
