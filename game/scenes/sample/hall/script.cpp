// The entrance hall: a door swings open as the player presses it, before the cross-fade takes
// them through.

#include <string>

#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class HallScript : public vantor::Script {
public:
    void onLoad() override {
        scene->hideObjects("lockersDoorOpen");
        scene->hideObjects("poolDoorOpen");
    }

    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == "doorLockers") scene->showObjects("lockersDoorOpen");
        if (hotspotId == "doorPool") scene->showObjects("poolDoorOpen");
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("sample/hall", HallScript)

}  // namespace lidomere
