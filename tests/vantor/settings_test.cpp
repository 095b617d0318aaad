/*
 * Checks how the player's settings lie over defaults read from a file, how a change is announced,
 * and how the player's layer is exported, imported and emptied. The fixture points the resource
 * directory at a temporary one and collects the events sent. A case writes its defaults first and
 * then calls postInit, which is what loads them. The last test reads the resources of the game
 * itself instead.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/core/EventBus.h"
#include "vantor/game/Settings.h"

using platform::Directory;
using platform::Storage;
using vantor::Event;
using vantor::EventBus;
using vantor::Json;
using vantor::Settings;

namespace {

// A resource directory of its own, holding the defaults file the case writes.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previousResources = Storage::directory(Directory::Resource);
        Storage::setDirectory(Directory::Resource, testsupport::makeTempDir("settings-res"));
        // Events are copied into the vectors, so a case can read them after the dispatch is over.
        // The flag channel is recorded only to show that it stays silent.
        EventBus::addListener("setting", this, [this](Event& e) {
            events.push_back(e);
            return false;
        });
        EventBus::addListener("flag", this, [this](Event& e) {
            flagEvents.push_back(e);
            return false;
        });
    }
    void TearDown() override {
        // The listeners capture this fixture, so they must be gone before it is destroyed.
        EventBus::removeAll(this);
        Storage::setDirectory(Directory::Resource, _previousResources);
    }

    // A failed assertion here ends only this helper; the calling case runs on without the
    // defaults.
    void writeDefaults(const std::string& text) {
        ASSERT_TRUE(Storage::makeDirectory("game/data", Directory::Resource));
        ASSERT_TRUE(Storage::write(Settings::kDefaultsFile, Directory::Resource, text));
    }

    Settings settings;
    std::vector<Event> events;
    std::vector<Event> flagEvents;

private:
    std::string _previousResources;
};

// A stored false has to count as a value. A lookup that tested for truth and not for presence
// would fall through to the default, true.
TEST_F(SettingsTest, PlayerValueWinsOverTheDefaultEvenWhenFalse) {
    writeDefaults(R"({"master-muted": true, "volume-music": 0.7})");
    settings.postInit();
    EXPECT_EQ(settings.get("master-muted"), Json(true));
    EXPECT_FALSE(settings.hasSettingBeenSet("master-muted"));

    settings.set("master-muted", false);
    EXPECT_EQ(settings.get("master-muted"), Json(false));
    EXPECT_TRUE(settings.hasSettingBeenSet("master-muted"));
    EXPECT_EQ(settings.get("volume-music"), Json(0.7));
    EXPECT_FALSE(settings.get("display-resolution").has_value());
}

TEST_F(SettingsTest, BeforePostInitOnlyThePlayersValuesAreSeen) {
    writeDefaults(R"({"volume-sfx": 0.6, "sfx-muted": false})");
    // Imported before the defaults are loaded, and in conflict with them: postInit must add its
    // layer without overwriting this true.
    settings.import(Json{{"sfx-muted", true}});
    EXPECT_FALSE(settings.get("volume-sfx").has_value());
    EXPECT_EQ(settings.get("sfx-muted"), Json(true));

    settings.postInit();
    EXPECT_EQ(settings.get("volume-sfx"), Json(0.6));
    EXPECT_EQ(settings.get("sfx-muted"), Json(true));
}

TEST_F(SettingsTest, UnreadableDefaultsLeaveNone) {
    // No text means that no file is written at all, which differs from the last entry, a file with
    // nothing in it.
    const std::vector<std::pair<std::string, std::optional<std::string>>> files = {
        {"missing", std::nullopt},
        {"invalid JSON", R"({"volume-master": 0.5)"},
        {"not an object", R"([0.5, 0.6])"},
        {"empty", ""},
    };
    for (const auto& [label, text] : files) {
        SCOPED_TRACE(label);
        Storage::remove(Settings::kDefaultsFile, Directory::Resource);
        if (text) writeDefaults(*text);
        // A new object in each pass, so nothing loaded by an earlier one can hide a failure.
        Settings fresh;
        fresh.postInit();
        EXPECT_FALSE(fresh.defaults().has_value());
        EXPECT_FALSE(fresh.get("volume-master").has_value());
    }
}

TEST_F(SettingsTest, SetAnnouncesASettingEventNamedByFlag) {
    writeDefaults(R"({"volume-master": 0.8})");
    settings.postInit();
    settings.set("volume-master", 0.3);
    // Without a value the call clears the player's entry, so its event carries only the old value,
    // 0.3. The first call had no player value to replace and reported the default, 0.8.
    settings.set("volume-master");

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].phase, "set");
    EXPECT_EQ(events[0].text("flag"), "volume-master");
    EXPECT_EQ(events[0].fields["value"], Json(0.3));
    EXPECT_EQ(events[0].fields["oldValue"], Json(0.8));
    EXPECT_FALSE(events[1].has("value"));
    EXPECT_EQ(events[1].fields["oldValue"], Json(0.3));
    // Clearing the player's value falls back to the default.
    EXPECT_EQ(settings.get("volume-master"), Json(0.8));
    // A setting is not a flag: nothing that saves on flags hears it.
    EXPECT_TRUE(flagEvents.empty());

    // An empty name is ignored, and the event count stays at two.
    settings.set("", 1);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(SettingsTest, ExportHoldsThePlayersValuesOnlyAndResetToDefaultEmptiesIt) {
    writeDefaults(R"({"volume-master": 0.8, "display-fullscreen": false})");
    settings.postInit();
    settings.set("display-resolution", Json::array({1280, 720}));
    settings.set("volume-master", 0.5);
    // The untouched display-fullscreen default is not exported, and volume-master appears with the
    // player's 0.5, not the default 0.8.
    EXPECT_EQ(settings.exportData(),
              (Json{{"display-resolution", Json::array({1280, 720})}, {"volume-master", 0.5}}));

    settings.resetToDefault();
    EXPECT_EQ(settings.exportData(), Json::object());
    EXPECT_EQ(settings.get("volume-master"), Json(0.8));
    EXPECT_FALSE(settings.get("display-resolution").has_value());
}

TEST_F(SettingsTest, ImportReplacesThePlayersValuesAndMissingDataKeepsThem) {
    settings.set("music-muted", true);
    settings.import(std::nullopt);
    EXPECT_EQ(settings.get("music-muted"), Json(true));
    // Data that is a plain string is treated like missing data and leaves the values alone.
    settings.import(Json("corrupt"));
    EXPECT_EQ(settings.get("music-muted"), Json(true));

    // The import replaces the whole layer and does not merge, so music-muted is gone afterwards.
    settings.import(Json{{"sfx-muted", true}});
    EXPECT_FALSE(settings.hasSettingBeenSet("music-muted"));
    EXPECT_EQ(settings.exportData(), (Json{{"sfx-muted", true}}));

    // An empty array, unlike the string above, is taken as a set with no entries and clears
    // everything.
    settings.import(Json::array());
    EXPECT_EQ(settings.exportData(), Json::object());
}

// The defaults the game ships with: every key the start-up and the options screen read, with
// nothing muted and a window rather than the full screen.
TEST(ShippedSettings, DefaultsCoverTheKeysTheGameReads) {
#ifdef LIDOMERE_TEST_RESOURCES
    // A path fixed at build time wins; otherwise the environment names it, and with neither the
    // test is skipped before any global state is touched.
    const char* resources = LIDOMERE_TEST_RESOURCES;
#else
    const char* resources = std::getenv("LIDOMERE_RESOURCES");
    if (!resources) GTEST_SKIP() << "LIDOMERE_RESOURCES is not set";
#endif
    std::string previous = Storage::directory(Directory::Resource);
    Storage::setDirectory(Directory::Resource, resources);
    Settings shipped;
    shipped.postInit();
    // Put back before the first assertion, which could leave the test early. The loaded defaults
    // stay in the object.
    Storage::setDirectory(Directory::Resource, previous);
    ASSERT_TRUE(shipped.defaults().has_value()) << "settings.json is missing or invalid";

    for (const char* key :
         {"volume-master", "volume-music", "volume-sfx", "volume-background", "volume-vo", "volume-voice"}) {
        SCOPED_TRACE(key);
        auto value = shipped.get(key);
        ASSERT_TRUE(value && value->is_number());
        // The lower bound is above zero, so no volume may ship as silent.
        EXPECT_GE(value->get<double>(), 0.05);
        EXPECT_LE(value->get<double>(), 1.0);
    }
    for (const char* key :
         {"master-muted", "music-muted", "sfx-muted", "background-muted", "vo-muted", "display-fullscreen"}) {
        SCOPED_TRACE(key);
        // A missing key gives an empty optional, which does not equal false, so this also proves
        // that the key is there.
        EXPECT_EQ(shipped.get(key), Json(false));
    }
    auto fps = shipped.get("display-fps");
    ASSERT_TRUE(fps.has_value());
    EXPECT_TRUE(*fps == Json(30) || *fps == Json(60));
}

}  // namespace
