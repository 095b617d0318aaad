// Close-ups keep their controls where the player can reach them: the caption band across the
// top and the open inventory bar along the bottom must not cover a key, a slot or a drum.
// Each close-up is built from the resource tree and every hotspot's hit box, as the scene hits
// it, is held to the free area the art generator holds clue drawings to. A hotspot covering the
// whole screen (a close-up closed by a tap anywhere) is exempt.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/ContentWorld.h"
#include "platform/display/Text.h"
#include "tools/assetgen/FreeArea.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/game/content/Scene.h"
#include "vantor/ui/Caption.h"
#include "vantor/ui/InventoryView.h"

namespace {

namespace area = assetgen::freearea;

// The flattest content area: 320 units high (wider screens add width, 4:3 adds height).
constexpr float kLowestContentHeight = 320;

class CloseUpLayoutTest : public contenttest::ContentWorld {
protected:
    [[nodiscard]] std::optional<std::string> startScene() const override { return std::nullopt; }
    [[nodiscard]] std::string requiredFile() const override {
        return "game/scenes/chapter1/doorBack/keypad/scene.json";
    }

    // "id [left..right, top..bottom]" for every hotspot that leaves the free area.
    static std::vector<std::string> hotspotsOutside(const std::string& sceneName) {
        manager().goToScene(sceneName, true);
        frames(2);
        std::vector<std::string> outside;
        for (const auto& hotspot : scene().hotspots()) {
            auto box = hotspot->hitBox();
            if (!box) continue;
            if (box->width() >= 480 && box->height() >= kLowestContentHeight) continue;
            if (box->xMin >= area::kLeft && box->xMax <= area::kRight && box->yMin >= area::kTop &&
                box->yMax <= area::kBottom)
                continue;
            std::ostringstream s;
            s << hotspot->getID().value_or("?") << " [" << box->xMin << ".." << box->xMax << ", " << box->yMin << ".." << box->yMax
              << "]";
            outside.push_back(s.str());
        }
        return outside;
    }
};

// The free area is really free: a line of caption ends above it, and the open bar starts below.
TEST_F(CloseUpLayoutTest, TheFreeAreaLiesBetweenOneCaptionLineAndTheOpenBar) {
    platform::TextNode::Params params;
    params.text = "A line of caption";
    params.font = vantor::Caption::kFont;
    params.fontSize = vantor::Caption::kFontSize;
    auto line = platform::TextNode::create(params);
    ASSERT_NE(line, nullptr);
    const float bandBottom = -kLowestContentHeight / 2 + 1.5f * line->height();
    EXPECT_LE(bandBottom, area::kTop);
    const float barTop = kLowestContentHeight / 2 - vantor::InventoryView::kBarHeight;
    EXPECT_GE(barTop, area::kBottom);
}

TEST_F(CloseUpLayoutTest, EveryControlOfACloseUpLiesInTheFreeArea) {
    const std::vector<std::string> closeUps = {
        "intro/inside/mid",
        "intro/inside/computer",
        "chapter1/corridor/keypad",
        "chapter1/doorBack/keypad",
        "chapter1/seatingArea/vendingMachines/cola",
        "chapter1/seatingArea/vendingMachines/lager",
        "chapter2/rightDoor/keypad",
        "chapter2/seatingArea",
        "chapter3/corridor/keypadRight",
        "chapter3/corridor/changingRoom/leftPuzzle",
        "chapter3/corridor/changingRoom/rightPuzzle",
        "chapter3/seatingArea/computer",
        "chapter6/corridor/keypad",
        "chapter6/corridor/storage",
        "chapter6/corridor/storage/computer",
        "chapter6/leftBird",
        "chapter6/rightBird",
        "chapter6/seatingArea",
        "chapter6/showers",
    };
    for (const auto& name : closeUps) {
        SCOPED_TRACE(name);
        std::vector<std::string> outside = hotspotsOutside(name);
        ASSERT_EQ(scene().getName(), name);
        EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
    }
}

}  // namespace
