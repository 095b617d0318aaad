#pragma once
// An interactive element of a scene. Pressing and releasing it runs its "onPress" and
// "onRelease" action lists and announces "hotspot" events; the scene manager applies the
// release rules (item use, description, item pick-up, scene link). An optional "bounds" entry
// gives it a hit area of its own.

#include "vantor/core/EventBus.h"
#include "vantor/game/content/Object.h"

namespace vantor {

class Hotspot : public Object {
public:
    Hotspot(Json params, Scene* scene, const std::shared_ptr<platform::Group>& parent);
    ~Hotspot() override;

    // Runs "onPress" and announces "hotspot" / "pressed", once per press.
    void onPress();
    // Runs "onHold" while pressed; announces "hotspot" / "held" either way.
    void onHold();
    // When pressed: clears the flag and announces "hotspot" / "released".
    void onRelease();
    [[nodiscard]] bool isPressed() const { return _pressed; }

    void destroy() override;

private:
    bool _input(const Event& event);
    void _performActions(const char* key);
    void _announce(const char* phase);
    // Outline width of the simulator's "z" view: 1 while the key is held there, else 0.
    [[nodiscard]] static float _simulatorOutlineWidth();

    bool _pressed = false;
};

}  // namespace vantor
