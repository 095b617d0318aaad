// The tray on the changing-room bench: four plates, each with its food. Tap a plate, then
// another, and their food changes places. In the order of the café's menu board the tray's
// edge lifts on a key.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kOrderFlag = "chapter5-foodOrder";
constexpr const char* kPuzzle = "chapter5Food";
constexpr std::array<const char*, 4> kStartOrder = {"bread", "fish", "egg", "beans"};
constexpr std::size_t kPlates = kStartOrder.size();

// The stored order when it is a list of the four foods in some order, else the start order.
std::vector<std::string> storedOrder() {
    std::vector<std::string> start(kStartOrder.begin(), kStartOrder.end());
    const auto value = flagValue(kOrderFlag);
    if (!value || !value->is_array() || value->size() != kPlates) return start;
    std::vector<std::string> order;
    for (const auto& food : *value) {
        if (!food.is_string()) return start;
        order.push_back(food.get<std::string>());
    }
    auto a = order, b = start;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b ? order : start;
}

// "plate3" is plate 3 (from 1); nothing for anything else.
std::optional<std::size_t> plateNumber(const std::string& id) {
    if (id.size() != 6 || id.compare(0, 5, "plate") != 0 || id[5] < '1' || id[5] > '4') return std::nullopt;
    return static_cast<std::size_t>(id[5] - '0');
}

class FoodScript : public vantor::Script {
public:
    void onLoad() override {
        const auto order = storedOrder();
        setFlag(kOrderFlag, order);
        for (std::size_t plate = 1; plate <= kPlates; ++plate) _highlight(plate, false);
        _showFood(order);
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId.find("plate") == std::string::npos) return;
        if (puzzleSolved(kPuzzle)) {
            speak("I think I've done enough of that for now.");
            return;
        }
        const auto plate = plateNumber(hotspotId);
        if (!plate) return;
        if (!_selected) {
            _selected = plate;
            _highlight(*plate, true);
            return;
        }
        const std::size_t first = *_selected;
        _selected.reset();
        _highlight(first, false);
        auto order = storedOrder();
        std::swap(order[first - 1], order[*plate - 1]);
        // Storing the order solves the puzzle when it matches.
        setFlag(kOrderFlag, order);
        if (scene == nullptr || scene->isDestroyed()) return;
        _showFood(order);
        if (first != *plate) playSound("chapter5-platePlace");
    }

    [[nodiscard]] std::optional<std::size_t> selected() const { return _selected; }

private:
    void _highlight(std::size_t plate, bool shown) {
        scene->setObjectVisibility("image" + std::to_string(plate) + "_over", shown);
    }

    void _showFood(const std::vector<std::string>& order) {
        for (std::size_t plate = 1; plate <= kPlates; ++plate) {
            const std::string food = scene->folder() + order[plate - 1];
            const std::string image = "image" + std::to_string(plate);
            for (auto* object : scene->getObjects(image))
                if (const auto& visual = object->getVisual()) visual->fill = platform::Paint::image(food + ".png");
            for (auto* object : scene->getObjects(image + "_over"))
                if (const auto& visual = object->getVisual())
                    visual->fill = platform::Paint::image(food + "_over.png");
        }
        scene->invalidate();
    }

    std::optional<std::size_t> _selected;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter5/corridor/changingRoom/food", FoodScript)

}  // namespace lidomere
