#pragma once
// Outlines over the scene showing every hotspot of the current scene that a tap would reach:
// shown while the reveal key is held and for a moment after the HUD's reveal button, then
// faded. Only with the reveal aid turned on; otherwise it draws nothing and takes no input.

#include <memory>
#include <vector>

#include "platform/display/Node.h"

namespace vantor {

class Hotspot;
class Scene;

class HotspotReveal {
public:
    static constexpr const char* kKey = "q";
    // How long the button's reveal stays, and the fade after it (and after the key is let go).
    static constexpr double kShowTime = 2000;
    static constexpr double kFadeTime = 300;
    static constexpr float kStrokeWidth = 1.5f;

    // The outlines' group goes into `parent` now, so what the parent gets later lies over it.
    explicit HotspotReveal(const std::shared_ptr<platform::Group>& parent);
    ~HotspotReveal();
    HotspotReveal(const HotspotReveal&) = delete;
    HotspotReveal& operator=(const HotspotReveal&) = delete;

    // The button's reveal: from now for kShowTime.
    void reveal();
    // Per frame: follows the key, the timer and the scene's hotspots.
    void update();
    void destroy();

    // The hotspots outlined now (none while nothing shows).
    [[nodiscard]] const std::vector<Hotspot*>& outlined() const { return _outlined; }
    [[nodiscard]] bool isShowing() const { return !_outlined.empty() && _group && _group->alpha > 0; }
    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }

    // The visible hotspots of the scene that some point of their hit area reaches: one whose
    // whole box lies inside the box of a hotspot above it never gets a tap.
    [[nodiscard]] static std::vector<Hotspot*> reachable(const Scene& scene);

private:
    void _draw(const std::vector<Hotspot*>& hotspots);
    void _clear();

    std::shared_ptr<platform::Group> _group;
    std::vector<Hotspot*> _outlined;
    // Game time (ms) until which the outlines stay at full strength, and the fade's start.
    double _until = -1;
    bool _destroyed = false;
};

}  // namespace vantor
