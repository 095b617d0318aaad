// The seating area's vending machines in the whole running game: what the automation scripts
// cannot see from outside. The lager machine's button sound at each view's volume through the
// real audio manager (dummy driver), the coin picture in the cola machine's return (hidden
// behind the hotspot of the same id), and the lamp cycle's index when the flag holds odd values.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "game/ContentWorld.h"
#include "platform/core/Runtime.h"
#include "platform/display/Node.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Flags.h"
#include "vantor/game/content/Scene.h"

namespace {

constexpr const char* kCola = "chapter1/seatingArea/vendingMachines/cola";
constexpr const char* kLager = "chapter1/seatingArea/vendingMachines/lager";

class VendingTest : public contenttest::WholeGame {
protected:
    [[nodiscard]] std::string requiredFile() const override {
        return std::string("game/scenes/") + kLager + "/scene.json";
    }
    void SetUp() override {
        WholeGame::SetUp();
        if (IsSkipped()) return;
        // The prologue's title card takes input first.
        play("wait 10\nexpect card hidden\n");
    }

    // Whether the scenery element with the id shows; hotspots of the same id are not looked at.
    static std::optional<bool> sceneryShown(const std::string& id) {
        for (const auto& element : scene().scenery())
            if (element->getID() == id && element->getVisual()) return element->getVisual()->isVisible;
        return std::nullopt;
    }

    static std::string litLamps() {
        std::string lit;
        for (int i = 1; i <= 4; ++i)
            if (sceneryShown("lights" + std::to_string(i)).value_or(false)) lit += std::to_string(i);
        return lit;
    }
};

struct ViewVolume {
    const char* scene;
    double volume;
};

void PrintTo(const ViewVolume& view, std::ostream* out) {
    *out << view.scene;
}

class VendingButtonVolumeTest : public VendingTest, public ::testing::WithParamInterface<ViewVolume> {};

// The machine is loudest close up; each lamp plays the button sound at the view's volume.
TEST_P(VendingButtonVolumeTest, EachLampSoundsAtTheViewsVolume) {
    play(std::string("flag coinUsedInLagerMachine true\ngoto ") + GetParam().scene + "\nwait 0.25\n");
    auto& audio = *vantor::Vantor::instance().AudioManager;
    const auto* before = audio.getSound("chapter1-vendingButton");
    EXPECT_TRUE(!before || !before->channel) << "nothing sounds before the first lamp";

    play("wait 0.5\n");
    const auto* sound = audio.getSound("chapter1-vendingButton");
    ASSERT_TRUE(sound && sound->handle) << "the sound file is in the resource tree";
    ASSERT_TRUE(sound->channel) << "played with the first lamp";
    EXPECT_TRUE(audio.isChannelActive(*sound->channel));
    EXPECT_DOUBLE_EQ(sound->volume, GetParam().volume);
    EXPECT_EQ(litLamps(), "1");

    play("wait 1\n");
    EXPECT_DOUBLE_EQ(sound->volume, GetParam().volume);
    EXPECT_EQ(litLamps(), "2");
}

INSTANTIATE_TEST_SUITE_P(Views, VendingButtonVolumeTest,
                         ::testing::Values(ViewVolume{"chapter1/seatingArea", 0.01},
                                           ViewVolume{"chapter1/seatingArea/vendingMachines", 0.02},
                                           ViewVolume{kLager, 0.1}));

// The coin lies in the return from the moment it lands until it is taken, and the return can
// still be pressed while it is empty.
TEST_F(VendingTest, TheCoinShowsInTheColaReturnOnlyWhileItWaitsThere) {
    play(std::string("goto ") + kCola + "\ngive coin\n");
    EXPECT_EQ(sceneryShown("coinReturn"), false);
    EXPECT_EQ(sceneryShown("coinReturnLit"), false);
    auto* hotspot = scene().hotspots().back().get();
    ASSERT_EQ(hotspot->getID(), "coinReturn");
    EXPECT_EQ(hotspot->isVisible(), true) << "an empty return still answers a tap";

    play("use coin coinSlot\nwait 0.25\n");
    EXPECT_EQ(sceneryShown("coinReturn"), false) << "still falling";
    play("wait 0.5\n");
    EXPECT_EQ(sceneryShown("coinReturn"), true);
    play("wait 0.5\n");
    EXPECT_EQ(sceneryShown("coinReturnLit"), true);
    play("tap coinReturn\nexpect item coin held\n");
    EXPECT_EQ(sceneryShown("coinReturn"), false);
    EXPECT_EQ(sceneryShown("coinReturnLit"), false);

    // Taken back before it has landed: it must not turn up in the return afterwards.
    play("use coin coinSlot\nwait 0.2\ntap coinReturn\nexpect item coin held\nwait 2\n");
    EXPECT_EQ(sceneryShown("coinReturn"), false);
    EXPECT_EQ(sceneryShown("coinReturnLit"), false);

    // Left in the machine, it is there at once on the next visit.
    play(std::string("use coin coinSlot\nwait 1\ngoto chapter1/seatingArea\ngoto ") + kCola + "\n");
    EXPECT_EQ(sceneryShown("coinReturn"), true);
    EXPECT_EQ(sceneryShown("coinReturnLit"), false);
    play("wait 0.75\n");
    EXPECT_EQ(sceneryShown("coinReturnLit"), true);
}

struct StoredIndex {
    const char* json;
    const char* firstLamp;
    int next;
};

void PrintTo(const StoredIndex& index, std::ostream* out) {
    *out << index.json;
}

class LagerLightIndexTest : public VendingTest, public ::testing::WithParamInterface<StoredIndex> {};

// The cycle resumes at a stored lamp 1 to 4; anything else in the flag starts it at lamp 1.
TEST_P(LagerLightIndexTest, TheCycleResumesFromTheStoredIndex) {
    play(std::string("flag lagerFlashSequenceIndex ") + GetParam().json +
         "\nflag coinUsedInLagerMachine true\ngoto " + kLager + "\nwait 0.75\n");
    EXPECT_EQ(litLamps(), GetParam().firstLamp);
    EXPECT_EQ(vantor::Vantor::instance().Flags->get("lagerFlashSequenceIndex"), vantor::Json(GetParam().next));
}

INSTANTIATE_TEST_SUITE_P(Values, LagerLightIndexTest,
                         ::testing::Values(StoredIndex{"null", "1", 2}, StoredIndex{"3", "3", 4},
                                           StoredIndex{"4", "4", 1}, StoredIndex{"4.0", "4", 1},
                                           StoredIndex{"0", "1", 2}, StoredIndex{"7", "1", 2},
                                           StoredIndex{"2.5", "1", 2}, StoredIndex{"\"2\"", "1", 2},
                                           StoredIndex{"[3]", "1", 2}));

// A second coin (only a test can hand one over) must not start a second cycle beside the
// first: the lamps keep one step a second.
TEST_F(VendingTest, ASecondCoinDoesNotDoubleTheLampsPace) {
    play(std::string("goto ") + kLager +
         "\ngive coin\nuse coin coinSlot\nwait 1.25\ngive coin\nuse coin coinSlot\nwait 0.1\n");
    EXPECT_EQ(litLamps(), "1");
    play("wait 3\n");
    EXPECT_EQ(litLamps(), "4") << "three more steps in three seconds";
}

}  // namespace
