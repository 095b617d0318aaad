/*
 * Checks the inventory from its data file to the save: which items are handed out, the order they
 * are listed in, what each change announces, and how an item is used on a hotspot. Adding,
 * dropping and using dispatch "inventory" events, which the fixture records, and the tests compare
 * these with the inventory's own answers and with the saved file. Three facts are kept per item:
 * collected, held and dropped. Collected outlasts a drop and a restart, and it decides whether an
 * initial item or a hotspot's item is offered again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vantor/core/managers/SaveManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/GameWorld.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/game/content/Scene.h"
#include "vantor/lib/Utils.h"

using vantor::Event;
using vantor::Inventory;
using vantor::ItemDefinition;
using vantor::Json;

namespace {

class InventoryTest : public gametest::GameWorld {
protected:
    // The game is not started here, so a test can first change the item file. Recording begins
    // before any start, or the events of the initial items would be missed.
    void SetUp() override {
        GameWorld::SetUp();
        record("inventory");
    }
    static Inventory& inventory() { return *vantor::Vantor::instance().Inventory; }
    // Reads the file on disk, not the inventory in memory. No file, a broken one or one without an
    // inventory part gives a null, so a comparison fails instead of throwing.
    [[nodiscard]] Json savedInventory() const {
        auto document = vantor::Utils::jsonDecode(readDocument("game.save"));
        if (!document || !document->contains("inventory")) return Json();
        return (*document)["inventory"];
    }
    // The ids stand in the order the events were dispatched, so comparing the whole list checks
    // order and repeats as well.
    [[nodiscard]] std::vector<std::string> eventIds(const std::string& phase) const {
        std::vector<std::string> ids;
        for (const auto& e : recorded("inventory", phase)) ids.push_back(e.text("id"));
        return ids;
    }
};

TEST_F(InventoryTest, ANewGameHandsOutTheInitialItemsSilentlyAndSavesThem) {
    startFullGame();
    // "coin" is the one initial item with a definition, and the counts in later tests allow for
    // its event.
    EXPECT_EQ(inventory().getHeldItems(), std::vector<std::string>{"coin"});
    auto added = recorded("inventory", "itemAdded");
    // The id without a definition in "initialItems" is passed over.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].text("id"), "coin");
    // The fallback is the opposite of what is expected, so an event without the field fails too.
    EXPECT_TRUE(added[0].fields.value("silent", false));
    EXPECT_EQ(added[0].ref<ItemDefinition>("item"), inventory().getItemDefinition("coin"));
    EXPECT_FALSE(vantor::Vantor::instance().Captions->isTalking());
    EXPECT_EQ(savedInventory()["held"], Json({{"coin", true}}));
}

TEST_F(InventoryTest, InitialItemsAlreadyCollectedAreNotHandedOutAgain) {
    struct Case {
        const char* name;
        // A coin that was dropped is still collected, and that is what must stop the second start
        // from giving it again.
        bool dropBeforeQuitting;
    };
    for (const Case& c : {Case{"held", false}, Case{"dropped", true}}) {
        SCOPED_TRACE(c.name);
        // Records pile up over both passes of the loop, so the count is taken relative to this
        // point.
        const std::size_t addedBefore = recorded("inventory", "itemAdded").size();
        startFullGame();
        if (c.dropBeforeQuitting) inventory().dropItem("coin");
        restart();
        // Only the first start gave the coin.
        EXPECT_EQ(recorded("inventory", "itemAdded").size(), addedBefore + 1);
        EXPECT_TRUE(inventory().hasItemBeenCollected("coin"));
        EXPECT_EQ(inventory().isItemCurrentlyHeld("coin"), !c.dropBeforeQuitting);
        stopFullGame();
        // Without this the second case would load the first one's save, find the coin collected
        // and never be handed it.
        std::filesystem::remove(documents + "/game.save");
    }
}

TEST_F(InventoryTest, ResetEmptiesTheSetsAndTheNextStartGivesTheInitialItemsAgain) {
    startFullGame();
    inventory().addItem("torch");
    // Reset also writes the emptied state to the file, which is why the restart below finds
    // nothing collected and gives the coin again.
    vantor::Vantor::instance().SaveManager->reset();
    EXPECT_TRUE(inventory().getHeldItems().empty());
    EXPECT_FALSE(inventory().hasItemBeenCollected("coin"));
    EXPECT_EQ(savedInventory()["collected"], Json::object());
    restart();
    EXPECT_EQ(inventory().getHeldItems(), std::vector<std::string>{"coin"});
}

TEST_F(InventoryTest, DropAllItemsAnnouncesEachDropAndSavesAfterEach) {
    startFullGame();
    inventory().addItem("token");
    inventory().addItem("torch");
    // Heard after the save manager, so the file already holds each drop.
    std::vector<Json> heldInFileAtEachDrop;
    // The vector's address serves as the listener's key, and removeAll() below takes the listener
    // off by it.
    vantor::EventBus::addListener("inventory", &heldInFileAtEachDrop, [&](Event& e) {
        if (e.phase == "itemDropped") heldInFileAtEachDrop.push_back(savedInventory()["held"]);
        return false;
    });
    inventory().dropAllItems();
    EXPECT_EQ(eventIds("itemDropped"), (std::vector<std::string>{"coin", "token", "torch"}));
    ASSERT_EQ(heldInFileAtEachDrop.size(), 3u);
    // Each snapshot turns just one more item to false. If the file were saved only once at the
    // end, all three would look like the last.
    EXPECT_EQ(heldInFileAtEachDrop[0], Json({{"coin", false}, {"token", true}, {"torch", true}}));
    EXPECT_EQ(heldInFileAtEachDrop[1], Json({{"coin", false}, {"token", false}, {"torch", true}}));
    EXPECT_EQ(heldInFileAtEachDrop[2], Json({{"coin", false}, {"token", false}, {"torch", false}}));
    EXPECT_TRUE(inventory().getHeldItems().empty());
    // Must come before the vector goes out of scope, since the listener writes to it on each drop.
    vantor::EventBus::removeAll(&heldInFileAtEachDrop);
}

TEST_F(InventoryTest, DroppedItemsStayInHeldAsFalseThroughSaveAndLoad) {
    startFullGame();
    inventory().addItem("token");
    inventory().addItem("torch");
    inventory().dropItem("token");
    const Json before = inventory().exportData();
    // A dropped item keeps its entry with the value false instead of losing it, so "held" also
    // lists items the player no longer has.
    EXPECT_EQ(before["held"], Json({{"coin", true}, {"token", false}, {"torch", true}}));
    restart();
    EXPECT_EQ(inventory().exportData(), before);
    EXPECT_FALSE(inventory().isItemCurrentlyHeld("token"));
    EXPECT_TRUE(inventory().hasItemBeenDropped("token"));
    EXPECT_TRUE(inventory().hasItemBeenCollected("token"));
    EXPECT_EQ(inventory().getHeldItems(), (std::vector<std::string>{"coin", "torch"}));
}

TEST_F(InventoryTest, HeldItemsKeepTheOrderOfFirstCollectionAcrossARestart) {
    startFullGame();
    inventory().addItem("torch");
    inventory().addItem("token");
    // Dropping does not give up an item's place: the order is that of first collection, and
    // getHeldItems() only leaves out what is not held.
    inventory().dropItem("torch");
    // Picked up again, it goes back to its first place, not to the end.
    inventory().addItem("torch");
    const std::vector<std::string> order{"coin", "torch", "token"};
    EXPECT_EQ(inventory().getHeldItems(), order);
    restart();
    EXPECT_EQ(inventory().getHeldItems(), order);
}

TEST_F(InventoryTest, ASaveWithoutAnOrderListsTheHeldItemsByName) {
    startFullGame();
    // An import replaces what was there: the coin from the start is gone afterwards. "order" is
    // missing, and "dropped" is an empty list where an object is usual.
    inventory().import(Json{{"collected", {{"torch", true}, {"token", true}}},
                            {"held", {{"torch", true}, {"token", true}, {"ghost", true}}},
                            {"dropped", Json::array()}});
    // "ghost" has no definition, so the bar never sees it.
    EXPECT_EQ(inventory().getHeldItems(), (std::vector<std::string>{"token", "torch"}));
    // The empty list was read as no dropped items and is written back as an object.
    EXPECT_EQ(inventory().exportData()["dropped"], Json::object());
}

TEST_F(InventoryTest, AddingAndDroppingFollowTheirRules) {
    startFullGame();
    ItemDefinition* torch = inventory().getItemDefinition("torch");
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch->id, "torch");

    // An id without a definition changes nothing and says nothing.
    inventory().addItem("nothingLikeThis");
    // Neither call dispatches an event, so the only one recorded so far is the coin's.
    inventory().dropItem("nothingLikeThis");
    EXPECT_FALSE(inventory().hasItemBeenCollected("nothingLikeThis"));
    EXPECT_FALSE(inventory().hasItemBeenDropped("nothingLikeThis"));
    EXPECT_EQ(recorded("inventory").size(), 1u);  // the initial coin

    // Adding an item already held announces it again, with its caption.
    inventory().addItem("torch");
    // A second add is not ignored: it gives a second event, so listeners must cope with an id they
    // have already seen.
    inventory().addItem("torch");
    EXPECT_EQ(eventIds("itemAdded"), (std::vector<std::string>{"coin", "torch", "torch"}));
    for (const auto& e : recorded("inventory", "itemAdded")) {
        // Skips the coin, which was handed out silently and would fail the check below.
        if (e.text("id") != "torch") continue;
        EXPECT_EQ(e.ref<ItemDefinition>("item"), torch) << "one shared record per id";
        EXPECT_FALSE(e.fields.value("silent", true));
    }

    // An item never collected may still be dropped.
    inventory().dropItem("token");
    EXPECT_TRUE(inventory().hasItemBeenDropped("token"));
    EXPECT_FALSE(inventory().hasItemBeenCollected("token"));
    // The unknown id dropped earlier is missing from this list, so it was not announced either.
    EXPECT_EQ(eventIds("itemDropped"), std::vector<std::string>{"token"});
}

TEST_F(InventoryTest, UsingAnItemTriesThePuzzlesFirst) {
    startFullGame();
    auto& app = vantor::Vantor::instance();
    app.SceneManager->goToScene("fixture/puzzles", true);
    record("puzzle");
    std::vector<std::string> order;
    // Both listeners write to one list, which shows how events of the two kinds follow each other;
    // separate records could not.
    vantor::EventBus::addListener("puzzle", &order, [&](Event& e) {
        order.push_back("puzzle/" + e.phase);
        return false;
    });
    vantor::EventBus::addListener("inventory", &order, [&](Event& e) {
        order.push_back("inventory/" + e.phase);
        return false;
    });
    inventory().addItem("token", true);
    // Adding the token has just put its own event in the list.
    order.clear();

    vantor::Scene* scene = app.SceneManager->getCurrentScene();
    ASSERT_NE(scene, nullptr);
    // This hotspot may be absent, depending on the scene's state, so its part below runs only if
    // it is found. doorShut is required.
    vantor::Hotspot* doorOpen = scene->getHotspotAt(-40, 0);
    vantor::Hotspot* doorShut = scene->getHotspotAt(40, 0);
    ASSERT_NE(doorShut, nullptr);
    ItemDefinition* token = inventory().getItemDefinition("token");

    // Without an item or a hotspot there is no verdict at all: an empty optional, not false, and
    // no event.
    EXPECT_EQ(inventory().useItem(nullptr, doorShut), std::nullopt);
    EXPECT_EQ(inventory().useItem(token, nullptr), std::nullopt);
    EXPECT_TRUE(order.empty());

    if (doorOpen) {
        // False means that the item was tried and solved nothing, so it stays with the player.
        EXPECT_EQ(inventory().useItem(token, doorOpen), false);
        EXPECT_TRUE(inventory().isItemCurrentlyHeld("token"));
    }
    // Drops whatever the try on the other hotspot announced, so the next comparison sees the
    // successful use alone.
    order.clear();
    EXPECT_EQ(inventory().useItem(token, doorShut), true);
    // By the time itemUsed is heard the puzzle is solved and the item already dropped, so its
    // listeners must not expect the item to be held.
    EXPECT_EQ(order,
              (std::vector<std::string>{"puzzle/solved", "inventory/itemDropped", "inventory/itemUsed"}));
    EXPECT_FALSE(inventory().isItemCurrentlyHeld("token"));
    EXPECT_TRUE(app.Puzzles->isPuzzleSolved("token"));
    auto used = recorded("inventory", "itemUsed");
    ASSERT_FALSE(used.empty());
    // The last record is the one to look at, as a use that solves nothing is recorded as well.
    EXPECT_TRUE(used.back().fields.value("solvedAPuzzle", false));
    EXPECT_EQ(used.back().ref<vantor::Hotspot>("hotspot"), doorShut);
    vantor::EventBus::removeAll(&order);
}

TEST_F(InventoryTest, PickingUpAHotspotItemSpeaksTheLineAndHidesItAfterARestart) {
    startFullGame();
    auto* app = &vantor::Vantor::instance();
    ASSERT_EQ(app->SceneManager->getCurrentSceneName(), "fixture/links/a");
    click(100, 80);  // "pickMe", item "token"
    EXPECT_TRUE(inventory().isItemCurrentlyHeld("token"));
    EXPECT_EQ(app->Captions->currentText(), "I picked up a brass token.");
    restart();
    // Looked up again instead of through app, which was taken before the restart.
    vantor::Scene* scene = vantor::Vantor::instance().SceneManager->getCurrentScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getHotspotAt(100, 80), nullptr) << "a collected item's hotspot stays hidden";
}

TEST_F(InventoryTest, ASelectedItemReleasedOnAHotspotIsUsedAndTheVerdictSpoken) {
    startFullGame();
    auto* app = &vantor::Vantor::instance();
    app->SceneManager->goToScene("fixture/puzzles", true);
    inventory().addItem("token", true);
    inventory().addItem("torch", true);
    // Selects through the event, with the id and the definition attached. A failed ASSERT in here
    // leaves only the lambda, not the test.
    auto select = [&](const char* id) {
        Event event("inventory", "itemSelected", {{"id", id}});
        event.withRef<ItemDefinition>("item", inventory().getItemDefinition(id));
        vantor::EventBus::dispatch(event);
        ASSERT_EQ(inventory().getSelectedItemID(), id);
    };
    // The line is one of several, so any of them will do. Marks are stripped from the candidates
    // because currentText() has none, and no line on screen counts as false.
    auto spokenFrom = [&](const std::vector<std::string>& lines) {
        auto text = app->Captions->currentText();
        return text && std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                   return vantor::Captions::stripMarks(line) == *text;
               });
    };

    // The wrong item: a failed line, nothing solved, and the item stays selected.
    select("torch");
    click(40, 0);
    EXPECT_TRUE(spokenFrom(vantor::SceneManager::itemFailedLines()));
    EXPECT_FALSE(app->Puzzles->isPuzzleSolved("token"));
    EXPECT_EQ(inventory().getSelectedItemID(), "torch");
    auto used = recorded("inventory", "itemUsed");
    ASSERT_EQ(used.size(), 1u);
    // The fallback is true, so an event without the field fails here instead of passing for an
    // unsolved try.
    EXPECT_FALSE(used[0].fields.value("solvedAPuzzle", true));

    // The right one solves the puzzle, is dropped (and so no longer selected) and is praised.
    select("token");
    click(40, 0);
    EXPECT_TRUE(app->Puzzles->isPuzzleSolved("token"));
    EXPECT_FALSE(inventory().isItemCurrentlyHeld("token"));
    // The selection is cleared by the drop; the failed try above left it as it was.
    EXPECT_EQ(inventory().getSelectedItem(), nullptr);
    EXPECT_TRUE(spokenFrom(vantor::SceneManager::itemWorkedLines()));
}

TEST_F(InventoryTest, ABadItemFileGivesAnEmptyInventoryAndOneConsoleLine) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "is missing"},
        {"not JSON", std::string("{\"items\": {"), "not valid JSON"},
        {"not an object", std::string("[1, 2]"), "not a JSON object"},
        {"no items", std::string("{\"initialItems\": [\"coin\"]}"), "no \"items\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file)
            writeResource("game/data/inventory.json", *c.file);
        else
            removeResource("game/data/inventory.json");
        // The counts below must cover this start alone, not the lines of the case before.
        console.clear();
        startFullGame();
        EXPECT_EQ(consoleLinesWith("inventory.json"), 1);
        EXPECT_EQ(consoleLinesWith(c.says), 1);
        EXPECT_TRUE(inventory().getHeldItems().empty());
        EXPECT_EQ(inventory().getItemDefinition("coin"), nullptr);
        // With no definition for it, the id is passed over just as an unknown one is.
        inventory().addItem("coin");
        EXPECT_FALSE(inventory().hasItemBeenCollected("coin"));
        // The file is read when the game starts, so the game has to stop before the next case
        // swaps it.
        stopFullGame();
    }
}

TEST_F(InventoryTest, ItemsWithoutANameOrFrameAreLeftOutWithALine) {
    startFullGame();
    EXPECT_EQ(inventory().getItemDefinition("nameless"), nullptr);
    EXPECT_EQ(consoleLinesWith("\"nameless\""), 1);
    // The other items are kept: a bad entry costs only itself, not the whole file.
    EXPECT_EQ(inventory().itemIds(), (std::vector<std::string>{"coin", "token", "torch"}));
}

TEST_F(InventoryTest, AFrameIsAWholeNumberFromOneToTwentyHoweverItIsWritten) {
    struct Case {
        // Kept as JSON text and spliced into the file, so the spelling reaches the parser: 7.0 and
        // 2e0 are floating-point there but still whole numbers, while "3" in quotes is a text and
        // is refused.
        const char* frame;
        std::optional<int> kept;  // the item's frame, or none when the item is left out
    };
    const std::vector<Case> cases = {
        {"1", 1}, {"20", 20}, {"7.0", 7}, {"2e0", 2}, {"0", std::nullopt},
        {"21", std::nullopt}, {"2.5", std::nullopt}, {"\"3\"", std::nullopt}, {"-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        writeResource("game/data/inventory.json", std::string(R"({"items": {"lamp": {"name": "lamp", "frame": )") +
                                                      c.frame + R"(}}, "sheets": [{"path": "items.png"}]})");
        startFullGame();
        const vantor::ItemDefinition* lamp = inventory().getItemDefinition("lamp");
        // The item must exist exactly when a frame is expected. Stopping here on a mismatch also
        // keeps *c.kept below from being read when it is empty.
        ASSERT_EQ(lamp != nullptr, c.kept.has_value());
        if (lamp) {
            EXPECT_EQ(lamp->frame, *c.kept);
        }
        stopFullGame();
    }
}

TEST_F(InventoryTest, KeysAndHudButtonsOpenAndCloseTheBarUnlessTheTitleCardIsUp) {
    startFullGame();
    ASSERT_NE(inventory().getView(), nullptr);
    EXPECT_FALSE(inventory().isOpen());
    key("i");
    EXPECT_TRUE(inventory().isOpen());
    key("c");
    EXPECT_FALSE(inventory().isOpen());

    vantor::EventBus::dispatch(Event("hud", "buttonPressed", {{"button", "inventory"}}));
    EXPECT_TRUE(inventory().isOpen());
    // A button for something else closes the bar, so the two are not open together.
    vantor::EventBus::dispatch(Event("hud", "buttonPressed", {{"button", "photoAlbum"}}));
    EXPECT_FALSE(inventory().isOpen());

    // Shows the title card; the keys are tried only once it is known to be up.
    vantor::Vantor::instance().Chapters->next();
    frames(1);
    ASSERT_TRUE(vantor::Vantor::instance().Chapters->beingShown());
    key("i");
    EXPECT_FALSE(inventory().isOpen());
    // The card blocks the keys, not the inventory itself: a direct call still opens the bar, which
    // sets up the check that "c" cannot close it either.
    inventory().open();
    key("c");
    EXPECT_TRUE(inventory().isOpen());
}

}  // namespace
