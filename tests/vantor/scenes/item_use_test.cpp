// Items and scenes: hotspots of collected items stay hidden, picking one up hides every element
// with its id, and the release rules' item branch with its spoken verdicts.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/ItemDefinition.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"
#include "vantor/scenes/SceneWorld.h"

namespace {

// Shows the token's elements on every frame, as a careless script might; and answers item uses.
class ItemsScript : public vantor::Script {
public:
    // Works against the scene, which hides collected items: the spots stay hidden only if the
    // scene hides them again after this has run.
    void update(int) override { scene->showObjects("tokenSpot"); }
    // Gives one answer for each outcome the tests need: a refusal with its own line, a success
    // without one, an exception, and no answer at all. The last two both end in one of the general
    // failed lines.
    std::optional<ItemUse> onItemUse(const std::string&, const std::string& hotspot, bool) override {
        if (hotspot == "reacts") return ItemUse{false, "|Not with that.|"};
        if (hotspot == "accepts") return ItemUse{true, std::nullopt};
        if (hotspot == "throws") throw std::runtime_error("onItemUse broke");
        return std::nullopt;
    }
};

}  // namespace

// The name is the scene path that SetUp enters, which ties the script to that scene.
VANTOR_SCENE_SCRIPT("fixture/items", ItemsScript)

namespace {

// Removes the bars so that a line can be compared with the caption text, which comes without them:
// "|Not with that.|" becomes "Not with that." The loop variable is a copy, so the caller's lines
// stay as they are.
std::vector<std::string> withoutMarks(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (auto line : lines) {
        line.erase(std::remove(line.begin(), line.end(), '|'), line.end());
        out.push_back(line);
    }
    return out;
}

class ItemUseTest : public scenetest::SceneWorld {
protected:
    // The order matters: the base SetUp clears the bus, so recording starts after it, and
    // manager() dereferences a pointer that startGame has to fill first.
    void SetUp() override {
        SceneWorld::SetUp();
        startGame(true, true);
        record("inventory");
        manager().goToScene("fixture/items", true);
    }
    static vantor::SceneManager& manager() { return *vantor::Vantor::instance().SceneManager; }
    static vantor::Inventory& inventory() { return *vantor::Vantor::instance().Inventory; }
    // Looked up on each call, because going to another scene or reloading replaces the current
    // one. A scene must have been entered before.
    static vantor::Scene& scene() { return *manager().getCurrentScene(); }
    static std::string caption() {
        return vantor::Vantor::instance().Captions->currentText().value_or("<none>");
    }
    // True if at least one element with the id is visible. An unset visibility counts as hidden,
    // and so does an id without elements.
    static bool shown(const std::string& id) {
        auto objects = scene().getObjects(id);
        return std::any_of(objects.begin(), objects.end(),
                           [](auto* o) { return o->isVisible().value_or(false); });
    }
    // Holds the item and selects it on the bar, as clicking its icon does.
    static void select(const std::string& id) {
        inventory().addItem(id, true);
        vantor::Event selected("inventory", "itemSelected");
        selected.withRef<vantor::ItemDefinition>("item", inventory().getItemDefinition(id));
        // The inventory handles the event during dispatch, so the selection can be checked without
        // running a frame.
        vantor::EventBus::dispatch(selected);
        ASSERT_EQ(inventory().getSelectedItemID(), id);
    }
    static void stopTalking() { vantor::Vantor::instance().Captions->stopTalking(); }
};

TEST_F(ItemUseTest, PickingUpHidesEveryElementWithTheId) {
    ASSERT_TRUE(shown("tokenSpot"));
    click(-150, 0);
    EXPECT_TRUE(inventory().hasItemBeenCollected("token"));
    EXPECT_FALSE(shown("tokenSpot")) << "hotspot and scenery alike";
    EXPECT_EQ(caption(), "I picked up a token.");
}

TEST_F(ItemUseTest, CollectedItemsAreHiddenAtBuildAndEveryFrame) {
    inventory().addItem("token", true);
    // The item was added directly, not by a click, so the reload is what builds the scene again
    // with the token already collected.
    manager().reloadCurrentScene();
    EXPECT_FALSE(shown("tokenSpot")) << "hidden as soon as the scene is built";
    frames(1);
    EXPECT_FALSE(shown("tokenSpot")) << "the script shows them each frame; the scene hides them again";
    // A hidden hotspot must not be found by position either, or it could still be clicked.
    EXPECT_EQ(scene().getHotspotAt(-150, 0), nullptr);
}

TEST_F(ItemUseTest, TheSelectedItemIsUsedAndAVerdictSpoken) {
    const auto worked = withoutMarks(vantor::SceneManager::itemWorkedLines());
    const auto failed = withoutMarks(vantor::SceneManager::itemFailedLines());
    // The counts pin the two lists. The checks below accept any line from the right list, so they
    // do not depend on which one is spoken.
    ASSERT_EQ(worked.size(), 33u);
    ASSERT_EQ(failed.size(), 35u);
    auto isIn = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };

    // The puzzle's item on its hotspot: solved, dropped, a worked line, and nothing of the hotspot.
    select("coin");
    click(0, 0);
    EXPECT_TRUE(vantor::Vantor::instance().Puzzles->isPuzzleSolved("coinSlot"));
    EXPECT_TRUE(inventory().hasItemBeenDropped("coin"));
    EXPECT_FALSE(inventory().getSelectedItemID().has_value()) << "a dropped item is no longer selected";
    EXPECT_TRUE(isIn(worked, caption())) << caption();
    EXPECT_EQ(manager().flash(), nullptr) << "the hotspot's own onRelease is skipped";

    // Again, once solved: the script is asked; it does not handle the slot, so a failed line.
    stopTalking();
    // The coin was dropped by the first use, so it is added and selected again. The puzzle is
    // already solved and cannot take it a second time. Talking was stopped first so that the
    // caption read below comes from this click.
    select("coin");
    click(0, 0);
    EXPECT_TRUE(isIn(failed, caption())) << caption();
    EXPECT_EQ(inventory().getSelectedItemID(), "coin") << "an item that did nothing stays selected";

    struct Case {
        float x, y;
        const char* hotspot;
        std::function<bool(const std::string&)> expected;
    };
    // The coin stays selected through all three cases, even after "accepts", because the script's
    // success does not drop it. That is why "throws" still reaches onItemUse and reports its
    // error.
    const std::vector<Case> cases = {
        {-100, 80, "reacts", [](const std::string& c) { return c == "Not with that."; }},
        {0, 80, "accepts", [&](const std::string& c) { return isIn(worked, c); }},
        {100, 80, "throws", [&](const std::string& c) { return isIn(failed, c); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hotspot);
        stopTalking();
        click(c.x, c.y);
        EXPECT_TRUE(c.expected(caption())) << caption();
    }
    ASSERT_EQ(errors.size(), 1u) << "the failing onItemUse is reported";
    EXPECT_EQ(errors[0].text("functionName"), "onItemUse");
}

TEST_F(ItemUseTest, ALinkIsFollowedWithAnItemSelected) {
    select("coin");
    // Counted before the click, so that the check compares uses instead of assuming there were
    // none.
    const auto used = recorded("inventory", "itemUsed").size();
    click(100, 0);
    EXPECT_EQ(manager().getCurrentSceneName(), "fixture/links/a");
    EXPECT_EQ(recorded("inventory", "itemUsed").size(), used) << "the item is not used on a link";
    EXPECT_TRUE(inventory().isItemCurrentlyHeld("coin"));
}

TEST_F(ItemUseTest, ADescriptionSpokenOnTheWayOutIsSilencedByTheChange) {
    manager().goToScene("fixture/links/a", true);
    // Recording starts after the first change of scene, so the single "changed" event expected
    // below belongs to the link.
    record("scene");
    click(100, 0);  // "talkAndGo": a description, then its link
    ASSERT_EQ(manager().getCurrentSceneName(), "fixture/links/b");
    ASSERT_EQ(recorded("scene", "changed").size(), 1u);
    // The log keeps lines that have been silenced, which shows that the description was spoken
    // although nobody is talking any more.
    const auto& said = vantor::Vantor::instance().Captions->log();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "Off we go.") << "spoken first";
    EXPECT_FALSE(vantor::Vantor::instance().Captions->isTalking()) << caption();
}

}  // namespace
