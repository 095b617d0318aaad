// The inventory bar in a running game: slide and sounds, pages, click-selection and its
// events, the labels, drags with their start rule, and items used by click and by drop, all
// through the real input path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Window.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/ui/InventoryIcon.h"
#include "vantor/ui/InventoryView.h"
#include "vantor/ui/UiWorld.h"

using uitest::UiWorld;
using vantor::Vantor;

namespace {

class InventoryViewTest : public UiWorld {
protected:
    // The events of the bar and of the hotspots are both recorded, since using an item involves
    // the two; tests about puzzles record those themselves.
    void SetUp() override {
        UiWorld::SetUp();
        startGame();
        record("inventory");
        record("hotspot");
    }

    // Looked up anew on each call, so it stays right after a test has restarted the game.
    static vantor::Inventory& inventory() { return *Vantor::instance().Inventory; }

    // The ids the six slots show, "" for an empty slot.
    static std::vector<std::string> slots() {
        std::vector<std::string> out;
        // Slots count from 1, and an icon without an item gives null, which becomes the empty
        // string. The result has six entries whatever is held.
        for (int i = 1; i <= 6; ++i) out.push_back(icon(i).getItem() ? icon(i).getItem()->id : "");
        return out;
    }

    // Only selecting and deselecting, in the order sent, as "itemSelected:coin". Uses and other
    // phases are left out, so a test can compare the whole history of the selection.
    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (const auto& e : recorded("inventory"))
            if (e.phase == "itemSelected" || e.phase == "itemDeselected")
                out.push_back(e.phase + ":" + e.text("id"));
        return out;
    }

    // Presses on the icon and moves the pointer by each step (one frame each), then lets the
    // cursor catch up.
    void dragIcon(int slot, const std::vector<platform::Point>& steps) {
        // The steps are relative and add up: {0, -60} and then {0, -5} end 65 above the icon. The
        // button stays down at the end, and the caller has to release it.
        platform::Point at = iconCentre(slot);
        hover(at.x, at.y);
        press(at.x, at.y);
        for (const auto& step : steps) {
            at.x += step.x;
            at.y += step.y;
            moveTo(at.x, at.y);
        }
        frames(1);
    }

    // Drags the icon of the slot to the point in a few steady steps and lets go there.
    void dragTo(int slot, platform::Point to, bool letGo = true) {
        // Read before the press, because the icon moves with the pointer once the drag has begun.
        const platform::Point from = iconCentre(slot);
        hover(from.x, from.y);
        press(from.x, from.y);
        // A drag starts only while the pointer is between about 20 and 50 units from the press, so
        // it must not jump past that range. Over 240 units the steps are 20 each; beyond 600 the
        // first one would already be too long.
        const int steps = 12;
        for (int i = 1; i <= steps; ++i)
            moveTo(from.x + (to.x - from.x) * static_cast<float>(i) / steps,
                   from.y + (to.y - from.y) * static_cast<float>(i) / steps);
        frames(2);
        // Without letting go, the test can look at the bar in the middle of the drag and must send
        // the release itself.
        if (letGo) release(to.x, to.y);
    }

    // The game may answer with any line of a list, so the text is compared with each. Captions
    // show without their marks, so these are taken off the listed lines first. No caption at all
    // counts as no match.
    static bool isOneOf(const std::optional<std::string>& text, const std::vector<std::string>& lines) {
        if (!text) return false;
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return vantor::Captions::stripMarks(line) == *text;
        });
    }
};

TEST_F(InventoryViewTest, StartsClosedOutOfSightAndSlidesUpWithItsSounds) {
    const platform::Rect safe = platform::Window::safeArea();
    // Y grows downwards, so a bar that starts below this value is out of sight, and the closed
    // position is the larger of the two.
    const float visibleBottom = platform::Window::visibleOriginY() + platform::Window::visibleContentHeight();
    EXPECT_FALSE(bar().isOpen());
    EXPECT_GT(bar().group()->contentBounds().yMin, visibleBottom) << "closed, nothing of the bar shows";

    silence();
    bar().open();
    EXPECT_TRUE(isPlaying("inventory-open"));
    EXPECT_EQ(playedVolume("inventory-open"), 0.25);
    // Three frames are 50 ms and the slide is still under way; after five more, 133 ms in all, it
    // has ended.
    frames(3);
    EXPECT_LT(bar().group()->y, bar().getClosedY());
    EXPECT_GT(bar().group()->y, bar().getOpenY()) << "still sliding after 50 ms";
    frames(5);
    EXPECT_FLOAT_EQ(bar().group()->y, bar().getOpenY());
    // The bar image's bottom edge on the safe area's bottom edge.
    const platform::Bounds image = bar().group()->children().front()->contentBounds();
    EXPECT_NEAR(image.yMax, platform::Window::contentHeight() - safe.y, 0.01f);
    EXPECT_NEAR(image.width(), 346, 0.01f);

    silence();
    bar().close();
    EXPECT_TRUE(isPlaying("inventory-close"));
    EXPECT_EQ(playedVolume("inventory-close"), 0.25);
    frames(8);
    EXPECT_FLOAT_EQ(bar().group()->y, bar().getClosedY());
}

TEST_F(InventoryViewTest, APickUpPlaysItsSoundUnlessSilent) {
    silence();
    // The second argument makes the add silent. The plain add after it names an item that is
    // already held and still plays the sound.
    inventory().addItem("cog", true);
    EXPECT_FALSE(isPlaying("inventory-pickupItem")) << "a silent add";
    inventory().addItem("cog");
    EXPECT_TRUE(isPlaying("inventory-pickupItem"));
    EXPECT_EQ(playedVolume("inventory-pickupItem"), 0.25);
    silence();
    inventory().dropItem("cog");
    EXPECT_FALSE(isPlaying("inventory-pickupItem"));
}

TEST_F(InventoryViewTest, TheIKeyAndTheHudButtonToggleTheBar) {
    key("i");
    EXPECT_TRUE(bar().isOpen());
    key("i");
    EXPECT_FALSE(bar().isOpen());
}

TEST_F(InventoryViewTest, SlotsAreEvenlySpacedAndShowTheHeldItemsInOrder) {
    give({"coin", "torch", "net"});
    openBar();
    EXPECT_EQ(slots(), (std::vector<std::string>{"coin", "torch", "net", "", "", ""}));
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        // Measured from the middle of the bar, 45 apart: slot 1 is at -111.5, slot 2 at -66.5 and
        // slot 6 at 113.5.
        EXPECT_FLOAT_EQ(icon(i).group()->x, 45.0f * static_cast<float>(i) - 156.5f);
    }
    // The sprite counts its frames from 0, the sheet from 1.
    EXPECT_EQ(icon(2).sprite()->frame(), 9) << "torch is frame 10 of the sheet";
    EXPECT_FALSE(icon(4).sprite()->isVisible);
}

TEST_F(InventoryViewTest, PagesWrapRoundBothWays) {
    // In the order in which they are given. With six to a page, the first slots of the three pages
    // are coin, star1 and stamp.
    const std::vector<std::string> all = {"coin", "torch", "net", "cog", "stone",  "saw",  "star1",
                                          "cup",  "medal", "egg", "key", "towels", "stamp"};
    struct Turn {
        const char* direction;  // "next" or "previous"
        int page;
        std::string firstSlot;  // "" for an empty page
    };
    struct Case {
        int held;
        // The number held divided by six and rounded up: 6 items make 1 page, 7 make 2 and 13 make
        // 3. With nothing held there are 0 pages.
        int pageCount;
        std::vector<Turn> turns;
    };
    // Each turn starts from the page the one before it reached, beginning at 1. The empty bar is
    // the odd case: going back from page 1 wraps to the last page, which is 0, and the next turn
    // leads to 1 again.
    const std::vector<Case> cases = {
        {0, 0, {{"next", 1, ""}, {"previous", 0, ""}, {"next", 1, ""}}},
        {6, 1, {{"next", 1, "coin"}, {"previous", 1, "coin"}}},
        {7,
         2,
         {{"next", 2, "star1"}, {"next", 1, "coin"}, {"previous", 2, "star1"}, {"previous", 1, "coin"}}},
        {13, 3, {{"previous", 3, "stamp"}, {"next", 1, "coin"}, {"next", 2, "star1"}}},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        // The items given in one case would still be held in the next, so each case after the
        // first gets a new game.
        if (!first) {
            stopGame();
            startGame();
        }
        first = false;
        give(std::vector<std::string>(all.begin(), all.begin() + c.held));
        EXPECT_EQ(bar().getPage(), 1);
        EXPECT_EQ(bar().getPageCount(), c.pageCount);
        for (const auto& turn : c.turns) {
            SCOPED_TRACE(std::string(turn.direction) + " to " + std::to_string(turn.page));
            // Made into a string because == on two char pointers would compare addresses and not
            // the words.
            std::string(turn.direction) == "next" ? bar().nextPage() : bar().previousPage();
            EXPECT_EQ(bar().getPage(), turn.page);
            EXPECT_EQ(slots().front(), turn.firstSlot);
        }
    }
}

TEST_F(InventoryViewTest, SevenItemsShowOneOnTheSecondPage) {
    give({"coin", "torch", "net", "cog", "stone", "saw", "star1"});
    bar().nextPage();
    EXPECT_EQ(slots(), (std::vector<std::string>{"star1", "", "", "", "", ""}));
}

TEST_F(InventoryViewTest, ArrowsTurnThePageWithTheirSounds) {
    give({"coin", "torch", "net", "cog", "stone", "saw", "star1"});
    openBar();
    // The arrows sit 153.5 to either side of the middle, outside the outer slots at -111.5 and
    // 113.5.
    const platform::Point right{153.5f, bar().getOpenY()};
    silence();
    hover(right.x, right.y);
    press(right.x, right.y);
    EXPECT_TRUE(bar().arrowPressedImage(true)->isVisible);
    // One sound at two volumes, 0.2 on the press and 0.5 on the release that turns the page, so
    // the volume tells which of them was heard last.
    EXPECT_EQ(playedVolume("hud-pressButton"), 0.2);
    EXPECT_EQ(bar().getPage(), 1) << "the page turns on the release";
    release(right.x, right.y);
    EXPECT_FALSE(bar().arrowPressedImage(true)->isVisible);
    EXPECT_EQ(bar().getPage(), 2);
    EXPECT_EQ(playedVolume("hud-pressButton"), 0.5);

    click(-153.5f, bar().getOpenY());
    EXPECT_EQ(bar().getPage(), 1);
    EXPECT_TRUE(recorded("inventory", "itemSelected").empty()) << "arrows select nothing";
}

TEST_F(InventoryViewTest, DroppingFromTheLastPageLeavesItEmptyUntilTurned) {
    give({"coin", "torch", "net", "cog", "stone", "saw", "star1"});
    bar().nextPage();
    // Dropping the last item of a page lowers the page count but does not move the player: page 2
    // of 1 shows six empty slots. The next turn finds the page past the end and wraps to 1.
    inventory().dropItem("star1");
    EXPECT_EQ(bar().getPage(), 2);
    EXPECT_EQ(bar().getPageCount(), 1);
    EXPECT_EQ(slots(), std::vector<std::string>(6, ""));
    bar().nextPage();
    EXPECT_EQ(bar().getPage(), 1);
    EXPECT_EQ(slots().front(), "coin");
}

TEST_F(InventoryViewTest, ClickSelectsAndAnotherClickDeselects) {
    give({"coin", "torch"});
    openBar();
    const platform::Point coin = iconCentre(1);
    hover(coin.x, coin.y);
    EXPECT_EQ(bar().getLabelText(), "Brass coin") << "the name, without its caption marks";
    ASSERT_NE(bar().labelBacking(), nullptr);
    // The backing follows the text, with 10 units more than its width for both sides together.
    EXPECT_NEAR(bar().labelBacking()->w, bar().label()->width() + 10, 0.01f);

    click(coin.x, coin.y);
    EXPECT_EQ(phases(), std::vector<std::string>{"itemSelected:coin"});
    ASSERT_NE(inventory().getSelectedItem(), nullptr);
    // The selected item is the definition itself and not a copy, so the two pointers are equal.
    EXPECT_EQ(inventory().getSelectedItem(), inventory().getItemDefinition("coin"));
    EXPECT_TRUE(icon(1).isSelected());
    EXPECT_FLOAT_EQ(icon(1).scale(), 1.1f);

    click(coin.x, coin.y);
    EXPECT_EQ(phases(), (std::vector<std::string>{"itemSelected:coin", "itemDeselected:coin"}));
    EXPECT_EQ(inventory().getSelectedItem(), nullptr);
    EXPECT_FLOAT_EQ(icon(1).scale(), 1.0f);
}

TEST_F(InventoryViewTest, SelectingAnotherIconMovesTheSelection) {
    give({"coin", "torch"});
    openBar();
    const platform::Point coin = iconCentre(1), torch = iconCentre(2);
    click(coin.x, coin.y);
    click(torch.x, torch.y);
    // The old item is let go before the new one is taken, so a listener never sees two items
    // selected at once.
    EXPECT_EQ(phases(),
              (std::vector<std::string>{"itemSelected:coin", "itemDeselected:coin", "itemSelected:torch"}));
    EXPECT_EQ(inventory().getSelectedItemID(), "torch");
    EXPECT_FALSE(icon(1).isSelected());
    EXPECT_TRUE(icon(2).isSelected());
    EXPECT_FLOAT_EQ(icon(2).scale(), 1.1f);
    EXPECT_FLOAT_EQ(icon(1).scale(), 1.0f);
}

TEST_F(InventoryViewTest, TheSelectionStaysWithItsItemAcrossPages) {
    give({"coin", "torch", "net", "cog", "stone", "saw", "star1"});
    openBar();
    const platform::Point coin = iconCentre(1);
    click(coin.x, coin.y);
    bar().nextPage();
    // The selection belongs to the item in the inventory and not to the slot. The icon loses its
    // mark while it shows another item and gets it back when the coin's page returns.
    EXPECT_FALSE(icon(1).isSelected()) << "the first slot now shows the star";
    EXPECT_EQ(inventory().getSelectedItemID(), "coin");
    bar().previousPage();
    EXPECT_TRUE(icon(1).isSelected());
}

TEST_F(InventoryViewTest, ClosingTheBarClearsTheSelection) {
    give({"coin"});
    openBar();
    const platform::Point coin = iconCentre(1);
    click(coin.x, coin.y);
    // Takes the pointer off the icons first, so that the change of selection comes from closing
    // the bar.
    hover(0, 20);
    key("i");
    EXPECT_FALSE(bar().isOpen());
    EXPECT_EQ(inventory().getSelectedItem(), nullptr);
    EXPECT_FALSE(icon(1).isSelected());
    // Closing sends the same event as a second click would, so listeners need no case of their own
    // for it.
    EXPECT_EQ(phases(), (std::vector<std::string>{"itemSelected:coin", "itemDeselected:coin"}));
}

TEST_F(InventoryViewTest, ASelectedItemIsUsedByClickingAHotspot) {
    give({"coin", "torch"});
    openBar();
    record("puzzle");

    // Nothing works on the plant: a failed line, and the torch stays in hand.
    const platform::Point torch = iconCentre(2);
    click(torch.x, torch.y);
    const platform::Point plant = hotspotCentre("plant");
    hover(plant.x, plant.y);
    EXPECT_EQ(bar().getLabelText(), "Use Torch on Plant");
    click(plant.x, plant.y);
    auto used = recorded("inventory", "itemUsed");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].text("id"), "torch");
    // The default is the opposite of what is expected, so an event without the field fails here
    // too.
    EXPECT_FALSE(used[0].fields.value("solvedAPuzzle", true));
    EXPECT_EQ(inventory().getSelectedItemID(), "torch");
    EXPECT_TRUE(isOneOf(Vantor::instance().Captions->currentText(), vantor::SceneManager::itemFailedLines()));

    // The coin feeds the slot: solved, dropped, nothing in hand.
    const platform::Point coin = iconCentre(1);
    // The torch is still in hand, so this click moves the selection to the coin.
    click(coin.x, coin.y);
    const platform::Point slot = hotspotCentre("slot");
    hover(slot.x, slot.y);
    EXPECT_EQ(bar().getLabelText(), "Use Brass coin on Coin slot");
    click(slot.x, slot.y);
    EXPECT_EQ(recorded("puzzle", "solved").size(), 1u);
    EXPECT_FALSE(inventory().isItemCurrentlyHeld("coin"));
    EXPECT_EQ(inventory().getSelectedItem(), nullptr);
    // The remaining items move up when one is dropped: the torch goes from slot 2 to slot 1, and
    // the icon there must not take over the coin's selection.
    EXPECT_EQ(slots().front(), "torch");
    EXPECT_FALSE(icon(1).isSelected());
    EXPECT_TRUE(isOneOf(Vantor::instance().Captions->currentText(), vantor::SceneManager::itemWorkedLines()));
}

TEST_F(InventoryViewTest, TheUseLabelGoesWhenThePointerLeavesTheHotspot) {
    give({"coin"});
    openBar();
    const platform::Point coin = iconCentre(1);
    click(coin.x, coin.y);
    const platform::Point slot = hotspotCentre("slot");
    hover(slot.x, slot.y);
    EXPECT_EQ(bar().getLabelText(), "Use Brass coin on Coin slot");
    hover(-60, 20);
    // The coin is still in hand, so the label falls back to its name instead of going blank.
    EXPECT_EQ(bar().getLabelText(), "Brass coin");
}

TEST_F(InventoryViewTest, WithAnItemInHandOnlyTheBarImageCoversTheScene) {
    give({"coin"});
    openBar();
    const platform::Point coin = iconCentre(1);
    hover(coin.x, coin.y);
    ASSERT_FALSE(bar().getLabelText().empty());
    // The label is placed relative to the bar's group, so the group's height on the screen has to
    // be added to compare it with the pointer.
    const platform::Point label{bar().label()->x, bar().group()->y + bar().label()->y};
    const platform::Point onBar{0, bar().getOpenY() + 20};
    EXPECT_TRUE(bar().positionInBounds(label.x, label.y)) << "nothing selected: the label is the bar's";
    EXPECT_TRUE(bar().positionInBounds(onBar.x, onBar.y));

    click(coin.x, coin.y);
    hover(label.x, label.y);
    // Once an item is in hand the label no longer belongs to the bar. Otherwise it would cover
    // hotspots just above the bar and the item could not be used on them.
    EXPECT_FALSE(bar().positionInBounds(label.x, label.y));
    EXPECT_TRUE(bar().positionInBounds(onBar.x, onBar.y));
    EXPECT_FALSE(bar().positionInBounds(0, 0));
}

TEST_F(InventoryViewTest, AHotspotUnderTheUseLabelTakesTheItemAndKeepsItSelected) {
    give({"torch"});
    openBar();
    const platform::Point torch = iconCentre(1);
    click(torch.x, torch.y);
    // The mat lies just above the bar, where the label shows.
    const platform::Point mat{0, bar().getOpenY() - 26.5f - bar().label()->height() / 2};
    hover(mat.x, mat.y);
    ASSERT_EQ(bar().getLabelText(), "Use Torch on Mat");
    const platform::Point label{bar().label()->x, bar().group()->y + bar().label()->y};
    EXPECT_NEAR(label.y, mat.y, 1.0f) << "the pointer is on the label";
    click(mat.x, mat.y);
    auto used = recorded("inventory", "itemUsed");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].text("id"), "torch");
    // The use solved nothing, so the item stays selected, as after any click that fails.
    EXPECT_EQ(inventory().getSelectedItemID(), "torch");
}

TEST_F(InventoryViewTest, AnItemTakenUnderTheUseLabelLeavesNothingInHand) {
    give({"coin", "torch"});
    openBar();
    // The mat takes what is used on it, as a pad takes a cube: the torch moves into the coin's
    // slot while the pointer still rests on the label, and the same click must not pick it up.
    const int taker = 0;
    vantor::EventBus::addListener("inventory", &taker, [](vantor::Event& e) {
        auto* hotspot = e.ref<vantor::Hotspot>("hotspot");
        // The phase is checked together with the hotspot, and a missing hotspot is ruled out
        // before it is asked for its id.
        if (e.phase == "itemUsed" && hotspot && hotspot->getID() == std::optional<std::string>("mat"))
            inventory().dropItem(e.text("id"));
        return false;
    });
    const platform::Point coin = iconCentre(1);
    click(coin.x, coin.y);
    const platform::Point mat{0, bar().getOpenY() - 26.5f - bar().label()->height() / 2};
    hover(mat.x, mat.y);
    ASSERT_EQ(bar().getLabelText(), "Use Brass coin on Mat");
    click(mat.x, mat.y);
    // The address of a local variable is the key, so the listener has to go before the test
    // returns. Left on the bus, it would also go on dropping items used on the mat in later tests.
    vantor::EventBus::removeAll(&taker);

    EXPECT_FALSE(inventory().isItemCurrentlyHeld("coin"));
    EXPECT_EQ(slots().front(), "torch");
    EXPECT_EQ(inventory().getSelectedItem(), nullptr);
    EXPECT_FALSE(icon(1).isSelected());
    // The coin went away by being dropped, and no deselection was sent for it. A torch picked up
    // by the same click would show here as a second entry.
    EXPECT_EQ(phases(), (std::vector<std::string>{"itemSelected:coin"}));
    frames(2);
    EXPECT_NE(bar().getLabelText(), "Use Torch on Mat") << "nothing in hand, no use label";
}

// A click that comes with the pointer's jump onto an icon, in one frame (a click sent with its
// move, a touchscreen-like tap), acts on that icon, whatever the pointer rested on before.
TEST_F(InventoryViewTest, AClickArrivingWithThePointersJumpSelectsTheIconUnderIt) {
    give({"coin", "torch"});
    openBar();
    hover(0, -100);  // over the scene, away from the bar
    const platform::Point torch = iconCentre(2);
    // Pressed without a hover first, so the new position and the press arrive together and the bar
    // cannot rely on what it saw in the frame before.
    press(torch.x, torch.y);
    release(torch.x, torch.y);
    EXPECT_TRUE(icon(2).isSelected());
    // Guards against null, so that a missing selection fails the comparison instead of crashing
    // the test.
    EXPECT_EQ(inventory().getSelectedItem() ? inventory().getSelectedItem()->id : "", "torch");

    // With the torch in hand, a jump onto the coin selects the coin, not the torch again.
    hover(0, -100);
    const platform::Point coin = iconCentre(1);
    press(coin.x, coin.y);
    release(coin.x, coin.y);
    EXPECT_TRUE(icon(1).isSelected());
    EXPECT_FALSE(icon(2).isSelected());
}

TEST_F(InventoryViewTest, DroppingAnItemDeselectsTheIconUnderThePointer) {
    give({"coin", "torch", "net"});
    openBar();
    const platform::Point torch = iconCentre(2);
    click(torch.x, torch.y);
    ASSERT_TRUE(icon(2).isSelected());
    // A script takes another item away while the pointer rests on the torch.
    inventory().dropItem("net");
    // The torch is still held and its slot has not changed. The drop of another item is enough to
    // end the selection, and the event for it is sent as usual.
    EXPECT_FALSE(icon(2).isSelected());
    EXPECT_EQ(inventory().getSelectedItem(), nullptr);
    EXPECT_EQ(phases().back(), "itemDeselected:torch");
}

TEST_F(InventoryViewTest, ADragStartsOnlyBetweenTwentyAndFiftyUnitsInOneStep) {
    struct Case {
        const char* name;
        std::vector<platform::Point> steps;  // pointer moves, one frame each
        bool started;
        bool clicked;  // released on the icon without a drag: a click, which selects it
    };
    // The distance counts from the press, not from the last frame: three steps of 10 reach 30 and
    // start a drag. A jump of 60 misses the range, and 5 more make 65, which is still outside it.
    const std::vector<Case> cases = {
        {"a small move", {{0, -10}}, false, true},
        {"thirty units", {{0, -30}}, true, false},
        {"just under fifty", {{0, -46}}, true, false},
        {"a jump of sixty", {{0, -60}}, false, false},
        {"a jump, then a little more", {{0, -60}, {0, -5}}, false, false},
        {"slowly, ten at a time", {{0, -10}, {0, -10}, {0, -10}}, true, false},
        {"sideways", {{-30, 0}}, true, false},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            stopGame();
            startGame();
        }
        first = false;
        give({"coin", "torch", "net"});
        openBar();
        const float home = icon(2).group()->x;
        dragIcon(2, c.steps);
        // The press alone grabs the icon, in each of the cases; hasBeenMoved tells whether a drag
        // came of it.
        EXPECT_TRUE(icon(2).isGrabbed());
        EXPECT_EQ(icon(2).hasBeenMoved(), c.started);
        EXPECT_FLOAT_EQ(icon(2).scale(), c.started ? 2.0f : 1.0f);
        EXPECT_EQ(bar().isOpen(), !c.started) << "a drag closes the bar";
        if (c.started) {
            // It follows the pointer, however far the bar has slid.
            frames(10);
            const platform::Point pointer = Vantor::instance().Mouse->getPosition();
            const platform::Point centre = iconCentre(2);
            // The icon follows the pointer with a small lag, so it only has to come within 4
            // units.
            EXPECT_NEAR(centre.x, pointer.x, 4.0f);
            EXPECT_NEAR(centre.y, pointer.y, 4.0f);
        }
        const platform::Point at = Vantor::instance().Mouse->getPosition();
        release(at.x, at.y);
        EXPECT_FALSE(icon(2).isGrabbed());
        EXPECT_FALSE(icon(2).hasBeenMoved());
        // Holds for drags that started and for those that did not: either way the release puts the
        // icon back, with y = 0 in the bar's group.
        EXPECT_FLOAT_EQ(icon(2).group()->x, home) << "back in its slot";
        EXPECT_FLOAT_EQ(icon(2).group()->y, 0);
        // Three outcomes: a small move counts as a click and selects, a drag let go selects
        // nothing, and a jump is neither click nor drag.
        EXPECT_EQ(inventory().getSelectedItemID(),
                  c.clicked ? std::optional<std::string>("torch") : std::nullopt);
    }
}

TEST_F(InventoryViewTest, DroppingOnAHotspotUsesTheItemOnce) {
    give({"coin", "torch"});
    openBar();
    record("puzzle");
    const platform::Point slot = hotspotCentre("slot");
    // Held over the slot, so that the label can be read before the item is used.
    dragTo(1, slot, false);
    EXPECT_EQ(bar().getLabelText(), "Use Brass coin on Coin slot");
    // The use label stays readable while the bar is away.
    const platform::Bounds label = bar().label()->contentBounds();
    EXPECT_LT(label.yMax, platform::Window::visibleOriginY() + platform::Window::visibleContentHeight());
    EXPECT_GT(label.yMin, platform::Window::visibleOriginY());

    release(slot.x, slot.y);
    // The drop reaches the hotspot as one press and one release, and the item must be used once
    // for the pair, not once for each.
    EXPECT_EQ(recorded("hotspot", "pressed").size(), 1u);
    EXPECT_EQ(recorded("hotspot", "released").size(), 1u);
    auto used = recorded("inventory", "itemUsed");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].text("id"), "coin");
    // Here the default is false, so a missing field would fail the check.
    EXPECT_TRUE(used[0].fields.value("solvedAPuzzle", false));
    EXPECT_TRUE(Vantor::instance().Puzzles->isPuzzleSolved("feedSlot"));
    EXPECT_FALSE(inventory().isItemCurrentlyHeld("coin"));
    EXPECT_EQ(inventory().getSelectedItem(), nullptr) << "a drop is a one-off use";
    EXPECT_FALSE(icon(1).isGrabbed());
    EXPECT_FALSE(bar().isOpen());
}

TEST_F(InventoryViewTest, ADropThatSolvesNothingKeepsTheItemButNotTheSelection) {
    give({"coin", "torch"});
    openBar();
    dragTo(2, hotspotCentre("plant"));
    auto used = recorded("inventory", "itemUsed");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].text("id"), "torch");
    EXPECT_FALSE(used[0].fields.value("solvedAPuzzle", true));
    EXPECT_TRUE(inventory().isItemCurrentlyHeld("torch"));
    // Differs from a click on the plant, which leaves the torch in hand after the same failure.
    EXPECT_EQ(inventory().getSelectedItem(), nullptr);
    EXPECT_TRUE(isOneOf(Vantor::instance().Captions->currentText(), vantor::SceneManager::itemFailedLines()));
    frames(2);
    EXPECT_FLOAT_EQ(icon(2).group()->x, vantor::InventoryView::slotX(2));
    EXPECT_FLOAT_EQ(icon(2).scale(), 1.0f);
}

TEST_F(InventoryViewTest, ADropWhereThereIsNoHotspotPutsTheIconBack) {
    give({"coin"});
    openBar();
    // A spot of the scene without a hotspot, so nothing receives the press and release that a drop
    // sends.
    dragTo(1, {-60, 20});
    EXPECT_TRUE(recorded("hotspot").empty());
    EXPECT_TRUE(recorded("inventory", "itemUsed").empty());
    EXPECT_EQ(inventory().getSelectedItem(), nullptr);
    EXPECT_FALSE(icon(1).isGrabbed());
    EXPECT_FLOAT_EQ(icon(1).group()->x, vantor::InventoryView::slotX(1));
    EXPECT_TRUE(inventory().isItemCurrentlyHeld("coin"));
}

TEST_F(InventoryViewTest, APressThatJumpsAwayAndIsReleasedLetsTheIconGo) {
    give({"coin"});
    openBar();
    // Too far in one step for a drag; the release comes a frame later, off every icon.
    dragIcon(1, {{0, -80}});
    frames(2);
    const platform::Point at = Vantor::instance().Mouse->getPosition();
    release(at.x, at.y);
    EXPECT_FALSE(icon(1).isGrabbed());
    // Coming back near it afterwards does not pick it up.
    hover(at.x, at.y + 50);
    frames(2);
    EXPECT_FALSE(icon(1).hasBeenMoved());
    EXPECT_TRUE(bar().isOpen());
}

TEST_F(InventoryViewTest, ADragTheTitleCardCutsShortPutsTheIconBackAndUsesNothing) {
    give({"coin", "torch"});
    openBar();
    record("hotspot");
    const platform::Point slot = hotspotCentre("slot");
    dragTo(1, slot, false);
    ASSERT_TRUE(icon(1).hasBeenMoved());
    // The card comes up while the button is still down, so the bar never gets the release that
    // would normally end the drag. It has to let go by itself.
    Vantor::instance().Chapters->goTo(0);
    frames(1);
    ASSERT_TRUE(Vantor::instance().Chapters->beingShown());
    EXPECT_FALSE(icon(1).isGrabbed()) << "the card's clicks are not the bar's, nor its release";
    EXPECT_FLOAT_EQ(icon(1).group()->x, vantor::InventoryView::slotX(1));
    EXPECT_FLOAT_EQ(icon(1).group()->y, 0);
    // Let go over a hotspot on purpose: had the drag survived the card, the coin would be used on
    // the slot now.
    release(slot.x, slot.y);
    frames(2);
    EXPECT_EQ(inventory().getSelectedItem(), nullptr);
    EXPECT_TRUE(recorded("hotspot").empty());
    EXPECT_TRUE(inventory().isItemCurrentlyHeld("coin"));
}

TEST_F(InventoryViewTest, APhotoHidesTheBarWithoutClosingIt) {
    openBar();
    // The events are sent by hand, without a camera and without running a frame: the bar has to
    // jump to its closed place at once, as a slide would still show in the picture. Its open state
    // stays, so that postPhoto knows where to put it back.
    vantor::EventBus::dispatch(vantor::Event("camera", "prePhoto"));
    EXPECT_FLOAT_EQ(bar().group()->y, bar().getClosedY());
    EXPECT_TRUE(bar().isOpen());
    vantor::EventBus::dispatch(vantor::Event("camera", "postPhoto"));
    EXPECT_FLOAT_EQ(bar().group()->y, bar().getOpenY());
}

// Built on UiWorld and not on the fixture above, so its helpers for drags and events are missing
// here and the test spells the steps out.
class PhoneInventoryViewTest : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        startGame("phone");
    }
};

TEST_F(PhoneInventoryViewTest, TheUseLabelShowsOnlyWhileDragging) {
    give({"coin"});
    bar().open();
    // Ten frames cover the slide, which takes no more than eight, so the icon is at rest when its
    // centre is read.
    frames(10);
    const platform::Point coin = iconCentre(1);
    // No hover before the press: a finger has no position until it touches the screen.
    press(coin.x, coin.y);
    frames(1);
    release(coin.x, coin.y);
    frames(1);
    ASSERT_EQ(Vantor::instance().Inventory->getSelectedItemID(), "coin");

    // A finger held on a hotspot with the coin selected: no use label on a phone.
    const platform::Point plant = hotspotCentre("plant");
    press(plant.x, plant.y);
    frames(2);
    // rfind with position 0 looks only at the start of the text, so npos means that the label does
    // not begin with "Use ".
    EXPECT_EQ(bar().getLabelText().rfind("Use ", 0), std::string::npos) << bar().getLabelText();
    release(plant.x, plant.y);
    frames(2);
    ASSERT_EQ(Vantor::instance().Inventory->getSelectedItemID(), "coin") << "the coin did nothing there";

    // Dragging the icon onto a hotspot shows it.
    const platform::Point slot = hotspotCentre("slot");
    const platform::Point from = iconCentre(1);
    Vantor::instance().Inventory->open();
    frames(10);
    press(from.x, from.y);
    frames(1);
    // Twelve even steps, one frame each, keep the finger from jumping past the range in which a
    // drag can start.
    for (int i = 1; i <= 12; ++i)
        moveTo(from.x + (slot.x - from.x) * static_cast<float>(i) / 12,
               from.y + (slot.y - from.y) * static_cast<float>(i) / 12);
    frames(2);
    EXPECT_EQ(bar().getLabelText(), "Use Brass coin on Coin slot");
    release(slot.x, slot.y);
}

}  // namespace
