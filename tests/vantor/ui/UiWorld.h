#pragma once
// A small running game for the HUD and the inventory bar: the headless runtime, a resource
// directory with the framework's generated art (HUD buttons, bar, arrows, cursor, fonts, item
// sheet), short WAV sounds, an item file, a puzzle and one test room; and an application object
// with the managers these views talk to, in the game's creation and post-initialisation orders,
// ticked by the real frame loop. Input goes through the platform's injection.
//
// The room ("ui/room"), in centred coordinates:
//   "slot"   "Coin |slot|"  at (0, -60), 60 by 40; the coin solves the puzzle "feedSlot" here
//   "plant"  "Plant"        at (-120, -60), 60 by 60; nothing works on it
//   "mat"    "Mat"          at (0, 90), 220 by 30, just above the open bar (under its label)
//   "door"   "Door"         at (150, -60), 60 by 60, leads to "ui/hall"
//   "corner" "Corner"       under the menu button, (-230, -150), 60 by 40

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/display/Node.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"

namespace vantor {
class HUD;
class HudButton;
class InventoryView;
class InventoryIcon;
}  // namespace vantor

namespace uitest {

// The resource directory, made once per process.
const std::string& uiResources();

class UiWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // `profile`: "desktop", "phone", "tablet". Builds the managers and the first scene.
    void startGame(const std::string& profile = "desktop");
    void stopGame();

    static void frames(int n);
    // Pointer actions in centred coordinates, each delivered by one real frame. The in-game
    // cursor, which the bar reads, follows one frame later: `hover` moves and waits for it.
    void moveTo(float x, float y);
    void hover(float x, float y);
    void press(float x, float y);
    void release(float x, float y);
    // Hover, press, release.
    void click(float x, float y);
    // Key down for two frames, then up for two: through every state back to "released".
    static void key(const std::string& name);

    // Gives the items (silently), in this order.
    static void give(const std::vector<std::string>& ids);
    // Opens the bar and lets the slide finish.
    void openBar();

    static vantor::HUD& hud();
    static vantor::InventoryView& bar();
    static vantor::InventoryIcon& icon(int slot);
    // An icon's centre in centred coordinates, as drawn now.
    static platform::Point iconCentre(int slot);
    // A HUD button's centre in centred coordinates.
    static platform::Point buttonCentre(const std::string& key);
    // The centre of a hotspot of the current scene, by id.
    static platform::Point hotspotCentre(const std::string& id);

    // Every event with this name from now on.
    void record(const std::string& name);
    [[nodiscard]] std::vector<vantor::Event> recorded(const std::string& name,
                                                      const std::string& phase = {}) const;
    void clearRecorded() { _events.clear(); }

    // Stops every sound, so `isPlaying` tells what the next action plays.
    static void silence();
    // Whether the sound is playing now (the fixture's sounds last three seconds).
    [[nodiscard]] static bool isPlaying(const std::string& soundId);
    // The volume the sound was last played at, or none when it has never been played.
    [[nodiscard]] static std::optional<double> playedVolume(const std::string& soundId);

    std::vector<vantor::Event> errors;

private:
    std::vector<vantor::Event> _events;
    std::string _previousResources;
    // Whether the injected primary button is down: moves keep it so, so drags are drags.
    bool _down = false;
    // Phones and tablets get touches instead of mouse events.
    bool _touch = false;
    bool _touching = false;
};

}  // namespace uitest
