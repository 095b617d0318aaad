// The showers: four stalls standing in two puddles, a lamp over each. A pressed shower lights
// its lamp and runs for two seconds after the release; dry towels soak a puddle up and show the
// floor beneath it, where the numerals painted on the tiles read only under their lamp.

#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "platform/core/Timer.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr int kShowers = 4;
constexpr double kLightTime = 2;
constexpr double kDryDelay = 500;
constexpr double kDryTime = 1000;
constexpr double kNudgeDelay = 2.5;
constexpr const char* kShowersNudge = "|Both puddles gone, and just drains under them. Unless the shower lamps show more.|";

// Showers 1 and 2 stand over the left puddle, 3 and 4 over the right.
const char* sideOf(int shower) { return shower <= 2 ? "Left" : "Right"; }
std::string lowerSide(const std::string& side) { return side == "Left" ? "left" : "right"; }
std::string driedFlag(const std::string& side) { return "water" + side + "Dried"; }
std::string towelsFlag(const std::string& side) { return "water" + side + "TowelsPlaced"; }

// "shower3" -> 3; nothing for anything else.
std::optional<int> showerNumber(const std::string& hotspotId) {
    if (hotspotId.size() != 7 || hotspotId.rfind("shower", 0) != 0) return std::nullopt;
    const int n = hotspotId[6] - '0';
    if (n < 1 || n > kShowers) return std::nullopt;
    return n;
}

std::optional<std::string> waterSide(const std::string& hotspotId) {
    if (hotspotId == "waterLeft") return std::string("Left");
    if (hotspotId == "waterRight") return std::string("Right");
    return std::nullopt;
}

class ShowersScript : public vantor::Script {
public:
    void onLoad() override {
        _refresh();
        for (const char* side : {"Left", "Right"})
            if (flagIsSet(driedFlag(side))) _nameFloor(side);
    }

    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId.find("shower") == std::string::npos) return;
        auto shower = showerNumber(hotspotId);
        if (!shower) return;
        _refresh();
        // Only one lamp burns at a time: a press first switches off the lamp switched on last in
        // this visit, with its click, even when its own time has already put it out.
        if (_lastLit) _switchOff(*_lastLit);
        _cancelSwitchOff();
        _lit = *shower;
        _lastLit = *shower;
        _showLit(*shower);
        playSound("chapter2-showerOn");
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (auto shower = showerNumber(hotspotId)) {
            if (_lit != *shower) return;
            _cancelSwitchOff();
            const int n = *shower;
            _switchOffTimer = scene->performAfterDelay(kLightTime, [this, n] {
                _switchOffTimer.reset();
                if (_lit == n) _switchOff(n);
            });
            return;
        }
        auto side = waterSide(hotspotId);
        if (!side) return;
        if (flagIsSet(towelsFlag(*side))) {
            setFlag(towelsFlag(*side), false);
            giveItem("wetTowels");
            scene->hideObjects("towels" + *side);
            scene->hideObjects("empty_towels" + *side);
            _refresh();
            if (_lit && sideOf(*_lit) == *side) _showLit(*_lit);
        } else if (flagIsSet(driedFlag(*side))) {
            speak("|Was the water meant to hide these?|");
        } else {
            speak("|That's some grimy looking water.|");
        }
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        auto side = waterSide(hotspotId);
        if (!side) return std::nullopt;
        if (itemId == "wetTowels") return ItemUse{false, "|The towels are now too wet to soak up any more water.|"};
        if (itemId != "towels") return std::nullopt;
        if (flagIsSet(driedFlag(*side))) return ItemUse{false, "|The water on that side is already dried up.|"};
        setFlag(driedFlag(*side), true);
        setFlag(towelsFlag(*side), true);
        if (auto& app = vantor::Vantor::instance(); app.Inventory) {
            app.Inventory->dropItem("towels");
            app.Inventory->close();
        }
        scene->showObjects("towels" + *side);
        scene->showObjects("empty_towels" + *side);
        _soakUp(*side);
        _nameFloor(*side);
        // A lamp already burning over this puddle now shines on the floor instead.
        if (_lit && sideOf(*_lit) == *side) _showLit(*_lit);
        playSound("chapter2-dryTowelPlace");
        // With both floors bare the drains are all there is to see, until a lamp is lit: the
        // player is pointed at the showers once, after the usual line for an item that worked.
        if (flagIsSet(driedFlag("Left")) && flagIsSet(driedFlag("Right")))
            scene->performAfterDelay(kNudgeDelay, [] { speak(kShowersNudge); });
        return ItemUse{true, std::nullopt};
    }

    void destroy() override {
        for (platform::TweenId& id : _dryTweens) {
            if (id) platform::Tween::cancel(id);
            id = 0;
        }
    }

private:
    void _refresh() {
        for (const char* side : {"Left", "Right"}) {
            const std::string s = side;
            scene->hideObjects("towels" + s);
            scene->hideObjects("empty_towels" + s);
            scene->hideObjects("empty_" + lowerSide(s) + "_noTowels");
        }
        for (int n = 1; n <= kShowers; ++n) _hideShower(n);
        for (const char* side : {"Left", "Right"}) {
            const std::string s = side;
            if (!flagIsSet(driedFlag(s))) continue;
            if (flagIsSet(towelsFlag(s))) {
                scene->showObjects("towels" + s);
                scene->showObjects("empty_towels" + s);
            } else {
                scene->showObjects("empty_" + lowerSide(s) + "_noTowels");
            }
        }
    }

    void _hideShower(int n) {
        const std::string id = std::to_string(n);
        for (const std::string& image : {id, id + "_towels", "empty_" + id + "_towels", "empty_" + id})
            scene->hideObjects(image);
    }

    // The lamp over the shower, on whatever its floor shows now.
    void _showLit(int n) {
        _hideShower(n);
        const std::string id = std::to_string(n);
        const std::string side = sideOf(n);
        if (!flagIsSet(driedFlag(side)))
            scene->showObjects(id);
        else
            scene->showObjects(flagIsSet(towelsFlag(side)) ? "empty_" + id + "_towels" : "empty_" + id);
    }

    void _switchOff(int n) {
        _hideShower(n);
        if (_lit == n) _lit.reset();
        playSound("chapter2-showerOff");
    }

    void _cancelSwitchOff() {
        if (_switchOffTimer) scene->cancelTimer(_switchOffTimer);
        _switchOffTimer.reset();
    }

    // The floor under the towels comes through as the water soaks up.
    void _soakUp(const std::string& side) {
        auto* floor = scene->getObject("empty_towels" + side);
        if (!floor || !floor->getVisual()) return;
        platform::TweenId& tween = _dryTweens[side == "Left" ? 0 : 1];
        if (tween) platform::Tween::cancel(tween);
        floor->setAlpha(0.01f);
        tween = platform::Tween::to(floor->getVisual(), {.alpha = 1}, kDryTime, kDryDelay, platform::Easing::Linear,
                                    [&tween] { tween = 0; });
    }

    void _nameFloor(const std::string& side) {
        if (auto* water = scene->getObject("water" + side)) water->setName("shower floor");
    }

    // The lamp burning now, and the one switched on last in this visit.
    std::optional<int> _lit;
    std::optional<int> _lastLit;
    std::optional<std::string> _switchOffTimer;
    platform::TweenId _dryTweens[2] = {0, 0};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter2/showers", ShowersScript)

}  // namespace lidomere
