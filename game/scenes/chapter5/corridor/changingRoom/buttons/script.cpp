// The changing room's panel of four buttons in a cross. Each goes in while pressed; the top one,
// held for three seconds, only makes the player remark that nothing happened: the card on the
// wall means the shirt's top button, not this one.

#include <optional>
#include <string>

#include "game/scripts/HeldButton.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kTop = "buttonTop";

bool isButton(const std::string& id) { return id.find("button") != std::string::npos; }

class ButtonPanelScript : public vantor::Script {
public:
    void onLoad() override {
        for (const char* id : {"buttonTop", "buttonBottom", "buttonLeft", "buttonRight"}) _set(id, 0.01f);
    }

    void update(int) override { _top.count(); }

    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (!isButton(hotspotId)) return;
        playSound("buttonOut");
        _set(hotspotId, 1);
        if (hotspotId == kTop) _top.press();
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (!isButton(hotspotId)) return;
        playSound("buttonOut");
        _set(hotspotId, 0.01f);
        if (hotspotId == kTop && _top.release()) speak("That didn't seem to do anything.");
    }

private:
    void _set(const std::string& id, float alpha) {
        for (auto* button : scene->getObjects(id)) button->setAlpha(alpha);
    }

    HeldButton _top;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter5/corridor/changingRoom/buttons", ButtonPanelScript)

}  // namespace lidomere
