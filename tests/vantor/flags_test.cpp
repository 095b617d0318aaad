/*
 * Checks the flag store through its public calls and through the "flag" events it sends. The
 * fixture listens on the event bus, keeps a copy of each event, and reads the flag back from the
 * store while the event is still being delivered. Tests set, clear, import or reset flags and then
 * compare the store with both records. The listener is registered under the fixture's own address,
 * which is how TearDown finds and removes it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vantor/core/EventBus.h"
#include "vantor/game/Flags.h"

using vantor::Event;
using vantor::EventBus;
using vantor::Flags;
using vantor::Json;

namespace {

// Records every "flag" event, and what the store held while the event was delivered.
class FlagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventBus::addListener("flag", this, [this](Event& e) {
            events.push_back(e);
            auto name = e.text("flag");
            // An unset flag is recorded as the text "<unset>", so each event has an entry and the
            // two lists stay in step.
            heldDuringDispatch.push_back(flags.get(name).value_or(Json("<unset>")));
            return false;
        });
    }
    // The listener captures this, so it must be gone before the fixture is destroyed.
    void TearDown() override { EventBus::removeAll(this); }

    Flags flags;
    std::vector<Event> events;
    std::vector<Json> heldDuringDispatch;
};

TEST_F(FlagsTest, FalseIsAValueAndClearingRemovesIt) {
    flags.set("towelsInMachine", false);
    EXPECT_TRUE(flags.hasFlagBeenSet("towelsInMachine"));
    ASSERT_TRUE(flags.get("towelsInMachine").has_value());
    EXPECT_EQ(*flags.get("towelsInMachine"), Json(false));

    // Calling set() without a value clears the flag, which differs from storing false.
    flags.set("towelsInMachine");
    EXPECT_FALSE(flags.hasFlagBeenSet("towelsInMachine"));
    EXPECT_FALSE(flags.get("towelsInMachine").has_value());

    // JSON null is no value either, so it clears too.
    flags.set("towelsInMachine", 3);
    flags.set("towelsInMachine", Json(nullptr));
    EXPECT_FALSE(flags.hasFlagBeenSet("towelsInMachine"));
    EXPECT_FALSE(flags.exportData().contains("towelsInMachine"));
}

TEST_F(FlagsTest, EverySetIsAnnouncedWithOldAndNewValue) {
    flags.set("keypad", Json::array({1, 2}));
    flags.set("keypad", Json::array({1, 2}));  // unchanged: still announced
    flags.set("keypad");

    ASSERT_EQ(events.size(), 3u);
    for (const auto& e : events) {
        EXPECT_EQ(e.phase, "set");
        EXPECT_EQ(e.text("flag"), "keypad");
    }
    EXPECT_EQ(events[0].fields["value"], Json::array({1, 2}));
    // A side without a value is left out of the event altogether: no old value on the first set,
    // no new value on the clear.
    EXPECT_FALSE(events[0].has("oldValue"));
    EXPECT_EQ(events[1].fields["value"], Json::array({1, 2}));
    EXPECT_EQ(events[1].fields["oldValue"], Json::array({1, 2}));
    EXPECT_FALSE(events[2].has("value"));
    EXPECT_EQ(events[2].fields["oldValue"], Json::array({1, 2}));
}

TEST_F(FlagsTest, ListenersSeeTheNewValueAlreadyStored) {
    // Puzzles read the flag back inside the dispatch to decide whether they are solved.
    flags.set("gameStarted", true);
    flags.set("gameStarted");
    ASSERT_EQ(heldDuringDispatch.size(), 2u);
    EXPECT_EQ(heldDuringDispatch[0], Json(true));
    // For a clear, the flag must already be gone when listeners run.
    EXPECT_EQ(heldDuringDispatch[1], Json("<unset>"));
}

TEST_F(FlagsTest, EmptyNameDoesNothing) {
    flags.set("", true);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(flags.exportData(), Json::object());
    EXPECT_FALSE(flags.get("").has_value());
}

TEST_F(FlagsTest, EveryKindOfJsonValueSurvivesExportAndImport) {
    // The text "4417" must come back as a string, not as a number.
    const std::vector<std::pair<std::string, Json>> values = {
        {"bool", false},
        {"number", 4.5},
        {"text", "4417"},
        {"array", Json::array({"a", 2, true})},
        {"object", Json{{"x", 1}, {"nested", {{"y", "z"}}}}},
    };
    for (const auto& [name, value] : values) flags.set(name, value);

    // A second store is used so that the values can come from nowhere but the exported data.
    Flags restored;
    restored.import(flags.exportData());
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(restored.get(name).has_value());
        EXPECT_EQ(*restored.get(name), value);
    }
}

TEST_F(FlagsTest, ImportOfMissingOrUnusableDataKeepsTheFlags) {
    // One known flag is stored first; each unusable input must leave exactly that flag behind.
    flags.import(Json{{"a", 1}});
    const std::vector<std::pair<std::string, std::optional<Json>>> keeps = {
        {"missing", std::nullopt},
        {"null", Json(nullptr)},
        {"number", Json(5)},
        {"non-empty array", Json::array({1})},
    };
    for (const auto& [label, data] : keeps) {
        SCOPED_TRACE(label);
        flags.import(data);
        EXPECT_EQ(flags.exportData(), (Json{{"a", 1}}));
    }
}

TEST_F(FlagsTest, ImportReplacesTheFlagsAndReadsAnEmptyArrayAsNoFlags) {
    flags.set("old", true);
    // Import replaces rather than merges, so "old" disappears, and a null member counts as no flag
    // at all.
    flags.import(Json{{"new", "yes"}, {"gone", nullptr}});
    EXPECT_FALSE(flags.hasFlagBeenSet("old"));
    EXPECT_FALSE(flags.hasFlagBeenSet("gone"));
    EXPECT_EQ(flags.exportData(), (Json{{"new", "yes"}}));

    // An empty array clears the store, whereas an array with elements is ignored.
    flags.import(Json::array());
    EXPECT_EQ(flags.exportData(), Json::object());
}

TEST_F(FlagsTest, ResetClearsEveryFlagWithoutAnnouncing) {
    flags.set("a", 1);
    flags.set("b", false);
    // Drops the two events of the sets above, so that any event left at the end would come from
    // reset().
    events.clear();
    flags.reset();
    EXPECT_EQ(flags.exportData(), Json::object());
    EXPECT_FALSE(flags.hasFlagBeenSet("b"));
    EXPECT_TRUE(events.empty());
}

}  // namespace
