// The rolling keypad on the build's resource tree, through the real input path and the real
// audio manager (dummy driver): which sounds play when, the solved sequence and its way back,
// and the options later chapters' keypads use. Which sound has played since a moment is read
// from the audio manager: a sound registered again has no loaded file until it is next played.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/ContentWorld.h"
#include "game/scripts/RollingKeypad.h"
#include "platform/display/Node.h"
#include "platform/display/Text.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLetters = "chapter1/corridor/keypad";
constexpr const char* kDigits = "chapter1/doorBack/keypad";
// The letter keypad's pictures and hotspots under a scene name of this test's own, whose
// script takes the options a test sets.
constexpr const char* kVariant = "test/keypad";
constexpr const char* kSolvedRemark = "I don't need to do anything with this now.";

const std::vector<std::string> kSounds = {"buttonOut",      "beep",       "keypadClear", "accessDenied",
                                          "accessGranted", "doorUnlock", "doorOpen"};

class VariantKeypad : public lidomere::RollingKeypad {
public:
    static inline Options next;
    static inline bool stays = false;

    VariantKeypad() : RollingKeypad(next) {}

protected:
    void onSolved() override {
        if (stays)
            grantAccess();
        else
            RollingKeypad::onSolved();
    }
};

// The resource tree with one more scene folder: everything links to the build's tree.
const std::string& mirroredResources() {
    static const std::string dir = [] {
        const fs::path real = platform::Storage::directory(platform::Directory::Resource);
        const fs::path root = testsupport::makeTempDir("keypad-resources");
        auto linkAllBut = [](const fs::path& from, const fs::path& to, const std::string& except) {
            fs::create_directories(to);
            for (const auto& entry : fs::directory_iterator(from))
                if (entry.path().filename() != except) fs::create_directory_symlink(entry.path(), to / entry.path().filename());
        };
        linkAllBut(real, root, "game");
        linkAllBut(real / "game", root / "game", "scenes");
        linkAllBut(real / "game/scenes", root / "game/scenes", "test");
        fs::create_directories(root / "game/scenes/test");
        fs::create_directory_symlink(real / "game/scenes" / kLetters, root / "game/scenes" / kVariant);
        return root.string();
    }();
    return dir;
}

class RollingKeypadTest : public contenttest::ContentWorld {
protected:
    [[nodiscard]] std::optional<std::string> startScene() const override { return std::nullopt; }
    [[nodiscard]] std::string requiredFile() const override {
        return std::string("game/scenes/") + kLetters + "/scene.json";
    }
    void beforeStart() override {
        _resources = platform::Storage::directory(platform::Directory::Resource);
        platform::Storage::setDirectory(platform::Directory::Resource, mirroredResources());
        vantor::ScriptRegistry::add(kVariant, [] { return std::make_unique<VariantKeypad>(); });
    }
    void afterStop() override {
        vantor::ScriptRegistry::remove(kVariant);
        platform::Storage::setDirectory(platform::Directory::Resource, _resources);
    }

    static vantor::SceneManager& scenes() { return manager(); }
    static std::string current() { return scenes().getCurrentSceneName().value_or("<none>"); }

    // Into a keypad from the room it belongs to, so the way back leads there.
    static void enter(const std::string& keypad, std::string room = {}) {
        if (room.empty()) room = keypad.substr(0, keypad.rfind('/'));
        scenes().goToScene(room, true);
        scenes().goToScene(keypad, true);
        frames(1);
    }

    static void tap(const std::string& id) {
        press(id);
        release(id);
    }
    static std::string display() {
        auto* object = scene().getObject("output");
        auto* text = object ? dynamic_cast<platform::TextNode*>(object->getVisual().get()) : nullptr;
        return text ? text->text() : "<no display>";
    }

    static void forgetSounds() {
        for (const auto& id : kSounds) forget(id);
    }
    static double volumeOf(const std::string& id) {
        const auto* entry = audio().getSound(id);
        return entry ? entry->volume : -1;
    }

private:
    std::string _resources;
};

TEST_F(RollingKeypadTest, KeysClickQuietlyOnPressAndReleaseAndBeepOnlyOnRelease) {
    enter(kDigits);
    ASSERT_EQ(current(), kDigits);
    forgetSounds();
    press("button5");
    EXPECT_TRUE(played("buttonOut"));
    EXPECT_DOUBLE_EQ(volumeOf("buttonOut"), 0.1);
    EXPECT_FALSE(played("beep"));
    EXPECT_FLOAT_EQ(alphaOf("button5"), 1.0f);

    forgetSounds();
    release("button5");
    EXPECT_TRUE(played("buttonOut")) << "the release clicks too";
    EXPECT_DOUBLE_EQ(volumeOf("buttonOut"), 0.1);
    EXPECT_TRUE(played("beep"));
    EXPECT_FLOAT_EQ(alphaOf("button5"), 0.01f);
    EXPECT_EQ(flags().get("keypadSequence"), vantor::Json("5"));
}

TEST_F(RollingKeypadTest, ResetsBuzzAtTheirOwnTimesAndDelClearsWithItsSound) {
    enter(kLetters);
    forgetSounds();
    tap("button7");
    EXPECT_TRUE(played("keypadClear")) << "DEL";
    EXPECT_FALSE(played("accessDenied"));

    // ENT buzzes at once.
    tap("button9");
    EXPECT_TRUE(played("accessDenied"));
    seconds(1.1);
    ASSERT_EQ(display(), "");

    // A full buffer buzzes a quarter of a second after its last key.
    forgetSounds();
    for (const char* key : {"button1", "button2", "button3", "button4", "button5", "button6"}) tap(key);
    EXPECT_EQ(flags().get("corridorKeypadSequence"), vantor::Json("IVXLCD"));
    seconds(0.2);
    EXPECT_FALSE(played("accessDenied"));
    seconds(0.1);
    EXPECT_TRUE(played("accessDenied"));
    EXPECT_FALSE(played("keypadClear")) << "the wipe is silent";

    // Keys during the reset click but do not beep.
    forgetSounds();
    tap("button1");
    EXPECT_TRUE(played("buttonOut"));
    EXPECT_FALSE(played("beep"));
    seconds(1.3);
    EXPECT_EQ(flags().get("corridorKeypadSequence"), vantor::Json(""));
}

TEST_F(RollingKeypadTest, TheSolvedDoorUnlocksOpensAndLeadsBackToTheRoom) {
    enter(kDigits);
    forgetSounds();
    for (const char* key : {"button7", "button3", "button9"}) tap(key);
    EXPECT_FALSE(played("accessGranted"));
    tap("button1");
    EXPECT_TRUE(vantor::Vantor::instance().Puzzles->isPuzzleSolved("keypadNearPool"));
    EXPECT_TRUE(played("accessGranted"));
    EXPECT_EQ(display(), "OPEN");
    EXPECT_FALSE(played("doorUnlock"));

    // A key now clicks but neither beeps nor enters.
    forgetSounds();
    tap("button2");
    EXPECT_TRUE(played("buttonOut"));
    EXPECT_FALSE(played("beep"));
    EXPECT_EQ(flags().get("keypadSequence"), vantor::Json("7391"));

    seconds(0.3);  // about 0.37 s after the solve
    EXPECT_FALSE(played("doorUnlock"));
    seconds(0.2);
    EXPECT_TRUE(played("doorUnlock"));
    EXPECT_FALSE(played("doorOpen"));
    seconds(0.35);
    EXPECT_FALSE(played("doorOpen"));
    EXPECT_EQ(current(), kDigits);
    seconds(0.2);
    EXPECT_TRUE(played("doorOpen"));
    EXPECT_EQ(current(), "chapter1/doorBack");
    EXPECT_TRUE(scenes().sceneHistory().empty()) << "back, not forward";
}

// A scene that has been left still runs for the quarter of a second it fades out; its keypad
// must not wipe the kept buffer then, nor send the player one scene further back.
TEST_F(RollingKeypadTest, AKeypadBeingLeftRunsNothingMore) {
    scenes().goToScene("chapter1", true);
    enter(kDigits);
    for (const char* key : {"button1", "button2", "button3", "button4", "button5", "button6"}) tap(key);
    seconds(1.4);
    scenes().goToPreviousScene();
    seconds(1);
    EXPECT_EQ(flags().get("keypadSequence"), vantor::Json("123456"));

    flags().set("keypadSequence", vantor::Json(""));
    scenes().goToScene(kDigits, true);
    for (const char* key : {"button7", "button3", "button9", "button1"}) tap(key);
    ASSERT_TRUE(vantor::Vantor::instance().Puzzles->isPuzzleSolved("keypadNearPool"));
    seconds(0.85);
    forgetSounds();
    scenes().goToPreviousScene();
    seconds(2);
    EXPECT_FALSE(played("doorOpen"));
    EXPECT_EQ(current(), "chapter1/doorBack");
}

// The right-door keypad of the second chapter: eight letters, a silent release and a beep even
// once the door is open.
TEST_F(RollingKeypadTest, ALongerBufferWithASilentReleaseThatStillBeepsWhenSolved) {
    VariantKeypad::next = {.layout = lidomere::RollingKeypad::Layout::Letters,
                           .bufferFlag = "corridorKeypadSequence",
                           .length = 8,
                           .puzzle = "storageRoomKeypad",
                           .clickOnRelease = false,
                           .beepWhenSolved = true};
    VariantKeypad::stays = false;
    enter(kVariant, "chapter1/corridor");
    ASSERT_EQ(current(), kVariant);
    press("button2");
    forgetSounds();
    release("button2");
    EXPECT_FALSE(played("buttonOut"));
    EXPECT_TRUE(played("beep"));

    for (const char* key : {"button2", "button2", "button3", "button3", "button3"}) tap(key);
    EXPECT_EQ(flags().get("corridorKeypadSequence"), vantor::Json("VVVXXX"));
    seconds(2);
    EXPECT_EQ(flags().get("corridorKeypadSequence"), vantor::Json("VVVXXX")) << "six of eight is not full";
    tap("button4");
    tap("button5");
    EXPECT_EQ(flags().get("corridorKeypadSequence"), vantor::Json("VVVXXXLC"));
    seconds(1.6);
    EXPECT_EQ(flags().get("corridorKeypadSequence"), vantor::Json(""));

    flags().set("corridorKeypadSequence", vantor::Json("MCMLXI"));
    EXPECT_EQ(display(), "OPEN");
    forgetSounds();
    tap("button1");
    EXPECT_TRUE(played("beep"));
    EXPECT_EQ(flags().get("corridorKeypadSequence"), vantor::Json("MCMLXI"));
    seconds(1.1);
    EXPECT_EQ(current(), "chapter1/corridor");
}

// The lockers keypad of the fifth chapter: solved, its keys go dead with a remark and the
// player stays in front of the open lock.
TEST_F(RollingKeypadTest, ASolvedKeypadThatStaysAndOnlyRemarks) {
    VariantKeypad::next = {.layout = lidomere::RollingKeypad::Layout::Letters,
                           .bufferFlag = "corridorKeypadSequence",
                           .length = 11,
                           .puzzle = "storageRoomKeypad",
                           .animateWhenSolved = false,
                           .solvedRemark = kSolvedRemark};
    VariantKeypad::stays = true;
    enter(kVariant, "chapter1/corridor");
    forgetSounds();
    flags().set("corridorKeypadSequence", vantor::Json("MCMLXI"));
    EXPECT_TRUE(played("accessGranted"));
    EXPECT_EQ(display(), "OPEN");

    forgetSounds();
    press("button8");
    EXPECT_FALSE(played("buttonOut"));
    EXPECT_FLOAT_EQ(alphaOf("button8"), 0.01f);
    release("button8");
    EXPECT_FALSE(played("buttonOut"));
    EXPECT_FALSE(played("beep"));
    EXPECT_EQ(vantor::Vantor::instance().Captions->currentText(), std::optional<std::string>(kSolvedRemark));
    seconds(2);
    EXPECT_EQ(current(), kVariant);
    EXPECT_EQ(display(), "OPEN");
    EXPECT_FALSE(played("doorOpen"));
}

TEST_F(RollingKeypadTest, ABufferThatIsNoTextOrTooLongIsReadSafely) {
    flags().set("keypadSequence", vantor::Json::array({7, 3}));
    enter(kDigits);
    EXPECT_EQ(display(), "");
    tap("button4");
    EXPECT_EQ(flags().get("keypadSequence"), vantor::Json("4"));

    // A saved buffer longer than the keypad keeps only its last six characters.
    flags().set("keypadSequence", vantor::Json("12345678"));
    tap("button9");
    EXPECT_EQ(flags().get("keypadSequence"), vantor::Json("456789"));
}

}  // namespace
