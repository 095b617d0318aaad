/*
 * Drives the running game's scene manager by direct calls, injected input and dispatched events,
 * and checks the current scene, the history, the fades and the events sent. SetUp() starts the
 * game, begins recording and then imports nothing, which builds the initial scene, so tests begin
 * in kA with an empty history. Effects take frames to play out, and a test runs as many as the
 * effect needs; adding or moving frames changes what the later lines see. The simulator and phone
 * fixtures alter the platform's settings and put the desktop profile back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/input/Input.h"
#include "platform/native/Native.h"
#include "platform/render/Texture.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Access.h"
#include "vantor/game/Settings.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/scenes/SceneWorld.h"
#include "vantor/ui/Cursor.h"

using vantor::Json;
using vantor::SceneManager;

namespace {

// The initial scene of the fixture game. Its hotspot "toB" at -100, 0 leads to kB, whose own "toC"
// lies at 0, 0; the pointer tests count on both places.
constexpr const char* kA = "fixture/links/a";
constexpr const char* kB = "fixture/links/b";
constexpr const char* kC = "fixture/links/c";
// 250 ms at 60 frames per second, and a frame to spare for the completion.
constexpr int kFadeFrames = 16;

class SceneManagerTest : public scenetest::SceneWorld {
protected:
    // Recording starts before import(), because the import already sends the first "changed"
    // event. The manager exists only once startGame() has run.
    void SetUp() override {
        SceneWorld::SetUp();
        startGame();
        record("scene");
        record("hotspot");
        manager().import(std::nullopt);
    }
    // Looked up afresh on each call, so it also gives the right manager after a test has stopped
    // and restarted the game.
    static SceneManager& manager() { return *vantor::Vantor::instance().SceneManager; }
    static std::string current() { return manager().getCurrentSceneName().value_or("<none>"); }
    // A scene puts one node into the layer, so the number of children is the number of scenes on
    // the screen: one at rest, two during a cross-fade.
    static std::size_t scenesInLayer() { return manager().sceneLayer()->numChildren(); }
    static std::vector<std::string> history() { return manager().sceneHistory(); }
    // Runs n frames, failing when the scene layer ever holds more than two scenes.
    static void framesWatchingLayer(int n) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            // A failed assertion leaves this helper but not the test that called it; the test is
            // marked as failed and goes on with its next line.
            ASSERT_LE(scenesInLayer(), 2u) << "frame " << i;
        }
    }
};

TEST_F(SceneManagerTest, ImportBuildsTheInitialSceneInstantly) {
    EXPECT_EQ(current(), kA);
    // There was no scene to leave, so nothing goes on the history, and the event below carries no
    // "previousScene" for the same reason.
    EXPECT_TRUE(history().empty());
    EXPECT_TRUE(manager().hasSceneBeenVisited(kA));
    EXPECT_FALSE(manager().isChanging());
    EXPECT_EQ(scenesInLayer(), 1u);
    auto changed = recorded("scene", "changed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].text("scene"), kA);
    EXPECT_FALSE(changed[0].has("previousScene"));
}

TEST_F(SceneManagerTest, CrossFadeShowsBothScenesFor250Milliseconds) {
    // A plain pointer to a scene that the manager lets go of when the fade ends. It must be read
    // only during the first eight frames, and later checks go through the manager.
    vantor::Scene* leaving = manager().getCurrentScene();
    const auto framesBefore = leaving->getFrames();
    manager().goToScene(kB);

    EXPECT_EQ(current(), kB) << "the new scene is current at once";
    EXPECT_EQ(manager().previousScene(), leaving);
    EXPECT_TRUE(manager().isChanging());
    EXPECT_EQ(scenesInLayer(), 2u);
    EXPECT_EQ(manager().sceneLayer()->children().back(), manager().getCurrentScene()->getVisual())
        << "built on top of the old one";
    EXPECT_FLOAT_EQ(manager().getCurrentScene()->getVisual()->alpha, vantor::Scene::kFadedAlpha);
    auto changed = recorded("scene", "changed");
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[1].text("scene"), kB);
    EXPECT_EQ(changed[1].text("previousScene"), kA);

    // About half of the fade's 15 frames, so both opacities are somewhere between their ends.
    frames(8);
    EXPECT_TRUE(manager().isChanging());
    EXPECT_EQ(leaving->getFrames(), framesBefore + 8) << "the scene fading out still runs";
    EXPECT_LT(leaving->getVisual()->alpha, 1.0f);
    EXPECT_GT(manager().getCurrentScene()->getVisual()->alpha, vantor::Scene::kFadedAlpha);

    // The rest of kFadeFrames: 8 and 8 make 16, one more than the 15 frames of the fade, so that
    // its completion has run.
    frames(kFadeFrames - 8);
    EXPECT_FALSE(manager().isChanging());
    EXPECT_EQ(manager().previousScene(), nullptr);
    EXPECT_EQ(scenesInLayer(), 1u);
    EXPECT_FLOAT_EQ(manager().getCurrentScene()->getVisual()->alpha, 1);
    EXPECT_EQ(manager().getPreviousSceneID(), kA) << "the previous scene's name stays";
    EXPECT_EQ(history(), std::vector<std::string>{kA});
}

TEST_F(SceneManagerTest, BackTwiceWithin250MillisecondsNeverHoldsThreeScenes) {
    manager().goToScene(kB);
    framesWatchingLayer(kFadeFrames);
    manager().goToScene(kC);
    framesWatchingLayer(kFadeFrames);
    // The history holds the scenes left, oldest first: going from a to b to c leaves a and b. The
    // first step back takes b off the end and the second takes a, which empties it.
    ASSERT_EQ(history(), (std::vector<std::string>{kA, kB}));

    key("deleteback");
    ASSERT_EQ(current(), kB);
    EXPECT_TRUE(manager().isChanging());
    // The second step back has to come while the first is still fading. Three frames here and one
    // each for the button going down and up stay well below the fade's 15.
    framesWatchingLayer(3);
    platform::Input::injectMouse({0, 0, 0, 0, false, true, false});
    framesWatchingLayer(1);
    platform::Input::injectMouse({0, 0, 0, 0, false, false, false});
    framesWatchingLayer(1);
    EXPECT_EQ(current(), kA) << "the secondary button goes back too";
    // For a moment three scenes are involved: c fading out, b fading in and a wanted. The change
    // drops c at once and makes b the one that fades out, which keeps the layer at two.
    EXPECT_EQ(manager().previousScene()->getName(), kB) << "the scene still fading out went at once";
    framesWatchingLayer(kFadeFrames);
    EXPECT_EQ(scenesInLayer(), 1u);
    EXPECT_TRUE(history().empty()) << "going back records nothing";
    EXPECT_FALSE(manager().canGoToPreviousScene());

    // The number of events is compared before and after, since a change to the scene already shown
    // could not be seen in current().
    const auto changes = recorded("scene", "changed").size();
    manager().goToPreviousScene();
    key("deleteback");
    EXPECT_EQ(recorded("scene", "changed").size(), changes) << "an empty history goes nowhere";
    EXPECT_EQ(current(), kA);
}

TEST_F(SceneManagerTest, InstantChangesAndUnrecordedChanges) {
    manager().goToScene(kC, true);
    EXPECT_EQ(current(), kC);
    EXPECT_FALSE(manager().isChanging());
    EXPECT_EQ(manager().previousScene(), nullptr) << "an instant change keeps no previous scene";
    EXPECT_EQ(manager().getPreviousSceneID(), kA);
    EXPECT_EQ(scenesInLayer(), 1u);
    // The second argument makes the change instant, the third keeps it off the history. Scene c is
    // left here, yet the history stays at a alone.
    manager().goToScene(kB, true, true);
    EXPECT_EQ(history(), std::vector<std::string>{kA});
    // Clearing the history takes away the way back but not the record of visited scenes; the two
    // are kept apart.
    manager().clearSceneHistory();
    EXPECT_FALSE(manager().canGoToPreviousScene());
    EXPECT_TRUE(manager().hasSceneBeenVisited(kC));
}

// The first picture shown anywhere in the subtree.
std::shared_ptr<platform::Texture> firstPicture(const platform::Node& node) {
    // Looks at the node itself before its children and goes depth first. The result is a share in
    // the texture, so a caller who wants to see the texture freed has to let go of it first.
    if (auto* image = dynamic_cast<const platform::ImageNode*>(&node); image && image->texture()) return image->texture();
    const platform::Group* group = dynamic_cast<const platform::Group*>(&node);
    // A snapshot's children are in its inner group, so the search goes on there and not in the
    // node itself.
    if (auto* snapshot = dynamic_cast<const platform::SnapshotNode*>(&node)) group = snapshot->group().get();
    if (group)
        for (const auto& child : group->children())
            if (auto found = firstPicture(*child)) return found;
    return nullptr;
}

TEST_F(SceneManagerTest, AScenePassedThroughHoldsNoPictureWhileTheNextIsBuilt) {
    // Instantly, and at the end of a cross-fade: the scene that went still exists until the
    // next frame, but none of its pictures is held beyond the cache's own copy.
    for (const bool instant : {true, false}) {
        SCOPED_TRACE(instant ? "instant" : "cross-fade");
        auto picture = firstPicture(*manager().getCurrentScene()->getVisual());
        ASSERT_NE(picture, nullptr) << "the scene shows its background";
        // A weak pointer watches the texture without keeping it alive. The strong one is given up
        // on the next line, or the test itself would be the last holder.
        std::weak_ptr<platform::Texture> held = picture;
        picture.reset();
        // The first round goes from a to c instantly, the second from c back to a with a fade, so
        // both rounds really change the scene.
        manager().goToScene(manager().getCurrentSceneName() == kA ? kC : kA, instant);
        if (!instant) {
            ASSERT_NE(manager().previousScene(), nullptr);
            frames(kFadeFrames);
            EXPECT_EQ(manager().previousScene(), nullptr) << "the fade has ended";
        }
        // The cache gives up its own copy. If the texture still lives after that, the scene that
        // was left is holding it.
        platform::ImageNode::purgeCache();
        EXPECT_TRUE(held.expired());
    }
}

TEST_F(SceneManagerTest, ReloadKeyRebuildsTheSceneWithoutFadeOrHistory) {
    manager().goToScene(kB);
    frames(kFadeFrames);
    vantor::Scene* before = manager().getCurrentScene();
    // Marks the old scene: the change is made in memory only, so a visible "toC" after the key
    // shows that the scene was read from its file again.
    before->hideObjects("toC");
    key("r");
    EXPECT_EQ(current(), kB);
    // The old address is only compared here, not followed, as the scene behind it has been
    // replaced.
    EXPECT_NE(manager().getCurrentScene(), before);
    EXPECT_EQ(manager().getCurrentScene()->getObject("toC")->isVisible(), true) << "rebuilt from its file";
    EXPECT_FLOAT_EQ(manager().getCurrentScene()->getVisual()->alpha, 1);
    EXPECT_EQ(scenesInLayer(), 1u);
    EXPECT_EQ(history(), std::vector<std::string>{kA});
}

TEST_F(SceneManagerTest, ClickingALinkHighlightsAndCrossFades) {
    auto* cursor = vantor::Cursor::of(manager());
    ASSERT_NE(cursor, nullptr);
    moveTo(200, 120);
    EXPECT_EQ(cursor->getState(), "default");
    moveTo(-100, 0);
    EXPECT_EQ(manager().primaryHotspot()->getID(), "toB");
    EXPECT_EQ(cursor->getState(), "highlight");
    press(-100, 0);
    EXPECT_TRUE(manager().primaryHotspot()->isPressed());
    EXPECT_EQ(recorded("hotspot", "pressed").size(), 1u);
    release(-100, 0);
    ASSERT_EQ(recorded("hotspot", "released").size(), 1u);
    EXPECT_EQ(recorded("hotspot", "released")[0].text("id"), "toB");
    // The link is followed when the button comes up, not when it goes down: the press above left
    // "toB" primary and pressed.
    EXPECT_EQ(current(), kB);
    EXPECT_TRUE(manager().isChanging());

    // While changing, nothing is picked or pressed.
    moveTo(0, 0);
    // Scene b's "toC" is at this very point, as the end of the test shows. The null comes from the
    // running change, not from an empty place.
    EXPECT_EQ(manager().primaryHotspot(), nullptr);
    press(0, 0);
    release(0, 0);
    EXPECT_EQ(recorded("hotspot", "pressed").size(), 1u);
    frames(kFadeFrames);
    moveTo(0, 1);
    EXPECT_EQ(manager().primaryHotspot()->getID(), "toC");
}

TEST_F(SceneManagerTest, LinksTakeATextOrANameWithInstant) {
    click(0, 0);  // ["fixture/links/c", true]
    EXPECT_EQ(current(), kC);
    EXPECT_FALSE(manager().isChanging()) << "instant";
    EXPECT_EQ(history(), std::vector<std::string>{kA}) << "a link is recorded";

    // The two remaining clicks are for links of scene a, hence the way back to it first.
    manager().goToScene(kA, true);
    click(0, 80);  // "scene": 42
    EXPECT_EQ(current(), kA) << "a malformed link goes nowhere";
    click(100, 0);  // description and link
    EXPECT_EQ(current(), kB);
}

TEST_F(SceneManagerTest, HotspotActionsRunOnPressHoldAndRelease) {
    moveTo(-100, 80);
    press(-100, 80);
    ASSERT_NE(manager().flash(), nullptr) << "onPress: flashScreen~red";
    EXPECT_FLOAT_EQ(manager().flash()->fill.colour.r, 1);
    EXPECT_FLOAT_EQ(manager().flash()->fill.colour.a, 0.75f);
    frames(3);  // "onHold" names an unknown command every frame: ignored
    EXPECT_GE(recorded("hotspot", "held").size(), 3u);
    release(-100, 80);
    ASSERT_NE(manager().flash(), nullptr);
    EXPECT_FLOAT_EQ(manager().flash()->fill.colour.b, 1) << "onRelease: the JSON array [0, 0, 1]";
    EXPECT_FLOAT_EQ(manager().flash()->fill.colour.r, 0);
    // A colour given as a list of three is opaque, while a colour given by name has an alpha of
    // 0.75, as the press showed.
    EXPECT_FLOAT_EQ(manager().flash()->fill.colour.a, 1);
    EXPECT_EQ(current(), kA);
}

TEST_F(SceneManagerTest, ReducedFlashesDimAScreenFlashAndShortenIt) {
    auto& app = vantor::Vantor::instance();
    // The option is kept in the game's settings, which may not have been created at this point.
    if (!app.Settings) app.Settings = std::make_unique<vantor::Settings>();
    // Half a second at full strength, then half a second's fade; reduced, under half of both.
    struct Case {
        bool reduced;
        float alpha;
        int framesShown;
    };
    // At 60 frames per second, half a second of full strength and half a second of fading make 60
    // frames. Reduced, both the alpha and the time go down: 24 frames are 0.4 seconds in all.
    for (const Case& c : {Case{false, 0.75f, 60}, Case{true, 0.75f * vantor::Access::kFlashStrength, 24}}) {
        SCOPED_TRACE(c.reduced);
        app.Settings->set(vantor::Access::kReducedFlashes, c.reduced);
        manager().flashScreen("white");
        ASSERT_NE(manager().flash(), nullptr);
        EXPECT_NEAR(manager().flash()->fill.colour.a, c.alpha, 0.001);
        int shown = 0;
        // A finished flash stays in place at kFadedAlpha instead of going away, so its end is read
        // from the opacity, with a little room for rounding. The limit of 200 turns a flash that
        // does not fade into a failure instead of an endless loop.
        while (manager().flash()->alpha > vantor::Scene::kFadedAlpha + 0.0001f && shown < 200) {
            frames(1);
            ++shown;
        }
        // Two frames of tolerance for where the start and the end fall between frames.
        EXPECT_NEAR(shown, c.framesShown, 2);
    }
}

TEST_F(SceneManagerTest, APressedHotspotKeepsThePointerWhenDraggedOff) {
    moveTo(-100, 0);
    press(-100, 0);
    // Held down, moved off the hotspot: it stays the primary one and keeps being held.
    platform::Input::injectMouse({-100 + 240 + 200, 160 + 120, 0, 0, true, false, false});
    frames(2);
    ASSERT_NE(manager().primaryHotspot(), nullptr);
    EXPECT_EQ(manager().primaryHotspot()->getID(), "toB");
    EXPECT_EQ(vantor::Cursor::of(manager())->getState(), "highlight");
    const auto held = recorded("hotspot", "held").size();
    frames(2);
    // A held hotspot sends one event per frame, so two frames add exactly two, even with the
    // pointer elsewhere.
    EXPECT_EQ(recorded("hotspot", "held").size(), held + 2);
    release(100, 120);
    EXPECT_EQ(recorded("hotspot", "released").size(), 1u);
    EXPECT_EQ(current(), kB) << "released off the hotspot still follows its link";
}

TEST_F(SceneManagerTest, PressingBesideAndReleasingOverSendsNoRelease) {
    moveTo(-200, 0);
    press(-200, 0);
    // Injected positions count from the corner, not the centre. With the content centre at 240,
    // 160 the scene point -100, 0 is 140, 160. The button stays down on the way there.
    platform::Input::injectMouse({-100 + 240, 160, 0, 0, true, false, false});
    frames(1);
    EXPECT_EQ(manager().primaryHotspot()->getID(), "toB");
    // Being under the pointer and being pressed are separate states: the hotspot becomes primary,
    // but the button went down elsewhere, so its coming up here sends no event and follows no
    // link.
    EXPECT_FALSE(manager().primaryHotspot()->isPressed());
    release(-100, 0);
    EXPECT_TRUE(recorded("hotspot", "released").empty());
    EXPECT_EQ(current(), kA);
}

TEST_F(SceneManagerTest, ActionTextsDecodeFieldByField) {
    struct Case {
        const char* text;
        std::optional<std::string> command;
        Json arguments;
    };
    // The text is split at "~" and empty pieces are dropped. The first piece left is the command.
    // Later ones are read as JSON and stay text if that fails: in "flashScreen~red~true", red is
    // no JSON and stays a text, while true becomes a boolean. The word null and the broken "[1,"
    // stay texts as well. If no piece is left, there is no action.
    const std::vector<Case> cases = {
        {"flashScreen~red~true", "flashScreen", Json::array({"red", true})},
        {"~~playSound~~door-open~", "playSound", Json::array({"door-open"})},
        {"goToChapter~3~chapter3/hall", "goToChapter", Json::array({3, "chapter3/hall"})},
        {"flashScreen~[0, 0, 1]~false", "flashScreen", Json::array({Json::array({0, 0, 1}), false})},
        {"say~\"quoted\"~1.5~{\"a\":1}", "say", Json::array({"quoted", 1.5, {{"a", 1}}})},
        {"say~null~[1,", "say", Json::array({"null", "[1,"})},
        {"justACommand", "justACommand", Json::array()},
        {"", std::nullopt, Json()},
        {"~~~", std::nullopt, Json()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto action = SceneManager::decodeAction(c.text);
        ASSERT_EQ(action.has_value(), c.command.has_value());
        if (!action) continue;
        EXPECT_EQ(action->command, *c.command);
        // The arguments are wrapped in one Json value so that their number, order and types are
        // compared together: 3 and "3" would differ.
        EXPECT_EQ(Json(action->arguments), c.arguments);
    }
    // Not a text, an unknown command: nothing, and no crash.
    manager().performAction(Json(5));
    manager().performAction(Json());
    manager().performAction("noSuchCommand~1~2");
    manager().performAction("goToChapter~first~fixture/links/b");
    manager().performAction("playSound~noSuchSound");
    // Getting this far is the main check, since the calls above are meant to have no effect.
    EXPECT_EQ(manager().flash(), nullptr);
}

TEST_F(SceneManagerTest, FlashColoursByNameOrList) {
    struct Case {
        Json colour;
        std::optional<platform::Colour> fill;
    };
    // Names give an alpha of 0.75, three numbers give 1 and a fourth number sets it. One bad
    // component rejects the whole list: "0" in quotes is a text and is not converted. An unknown
    // name, a list of two or an object gives no colour.
    const std::vector<Case> cases = {
        {"red", platform::Colour{1, 0, 0, 0.75f}},
        {"green", platform::Colour{0, 1, 0, 0.75f}},
        {"blue", platform::Colour{0, 0, 1, 0.75f}},
        {"white", platform::Colour{1, 1, 1, 0.75f}},
        {"black", platform::Colour{0, 0, 0, 0.75f}},
        {Json::array({0, 0, 1}), platform::Colour{0, 0, 1, 1}},
        {Json::array({1, 0.5, 0, 0.25}), platform::Colour{1, 0.5f, 0, 0.25f}},
        {"purple", std::nullopt},
        {Json::array({1, 0}), std::nullopt},
        {Json::array({1, "0", 0}), std::nullopt},
        {Json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour.dump());
        auto fill = SceneManager::flashColour(c.colour);
        ASSERT_EQ(fill.has_value(), c.fill.has_value());
        if (!fill) continue;
        EXPECT_FLOAT_EQ(fill->r, c.fill->r);
        EXPECT_FLOAT_EQ(fill->g, c.fill->g);
        EXPECT_FLOAT_EQ(fill->b, c.fill->b);
        EXPECT_FLOAT_EQ(fill->a, c.fill->a);
    }
}

TEST_F(SceneManagerTest, AFlashCoversTheScreenThenFadesAndIsReplaced) {
    manager().performAction("flashScreen~purple");
    EXPECT_EQ(manager().flash(), nullptr) << "an unknown name does nothing";
    // The second argument, true, asks for the vignette. The last flash in this test passes false
    // and has no effect on its node.
    manager().performAction("flashScreen~white~true");
    // A share in the node, not just a look at it, so its parent can still be asked for after the
    // next flash has replaced it.
    auto first = manager().flash();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), manager().getVisual().get());
    EXPECT_EQ(manager().getVisual()->children().back(), first) << "on top of the layer";
    EXPECT_FLOAT_EQ(first->width(), platform::Window::visibleContentWidth());
    EXPECT_FLOAT_EQ(first->height(), platform::Window::visibleContentHeight());
    EXPECT_EQ(first->effect(), "filter.vignetteMask");
    const float inner = first->effectParam("innerRadius");
    // Three radii are accepted, so other code must not count on a particular one. The small
    // tolerance allows for 0.1 and its like not being exact as floats.
    EXPECT_TRUE(std::abs(inner - 0.1f) < 1e-4 || std::abs(inner - 0.2f) < 1e-4 ||
                std::abs(inner - 0.3f) < 1e-4)
        << inner;

    // The vignette leaves the middle lit and the corners clear.
    frames(1);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::Capture::screenPixels(rgba, w, h));
    auto brightness = [&](int x, int y) {
        const auto* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        return p[0] + p[1] + p[2];
    };
    // The sum of red, green and blue runs from 0 to 765, and 200 is a clear lead for the middle
    // over a pixel near the corner.
    EXPECT_GT(brightness(w / 2, h / 2), brightness(2, 2) + 200);

    // With the frame already run this makes 25, about 417 ms, so the fade has not begun.
    frames(24);  // under the 500 ms delay
    EXPECT_FLOAT_EQ(first->alpha, 1);
    // Now 65 frames, about 1083 ms, which is past the half second of waiting and the half second
    // of fading together.
    frames(40);
    EXPECT_NEAR(first->alpha, vantor::Scene::kFadedAlpha, 1e-6);
    EXPECT_EQ(first->parent(), manager().getVisual().get()) << "it stays, nearly transparent";

    manager().flashScreen("black", false);
    EXPECT_EQ(first->parent(), nullptr) << "the next flash replaces it";
    EXPECT_TRUE(manager().flash()->effect().empty());
}

TEST_F(SceneManagerTest, ScreenshotKeySavesAJpegNamedByTime) {
    frames(2);
    const auto documents = platform::Storage::directory(platform::Directory::Documents);
    auto jpegs = [&] {
        std::vector<std::string> names;
        for (const auto& name : platform::Storage::list("", platform::Directory::Documents))
            if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") names.push_back(name);
        return names;
    };
    // Clears earlier pictures out of the documents directory, so that the single file found
    // afterwards is the one this key press saved.
    for (const auto& name : jpegs()) platform::Storage::remove(name, platform::Directory::Documents);
    key("s");
    auto saved = jpegs();
    ASSERT_EQ(saved.size(), 1u);
    const std::string stem = saved[0].substr(0, saved[0].size() - 4);
    EXPECT_TRUE(std::all_of(stem.begin(), stem.end(), ::isdigit)) << saved[0];
    // The name is the time in whole seconds, and five seconds allow for the time taken to save.
    EXPECT_NEAR(std::stoll(stem), static_cast<long long>(std::time(nullptr)), 5);
    EXPECT_GT(std::filesystem::file_size(documents + "/" + saved[0]), 1000u);
    // Taking the picture must leave the game at its normal size.
    EXPECT_FLOAT_EQ(manager().getVisual()->xScale, 1);
}

TEST_F(SceneManagerTest, SaveHooksRoundTripAndImportDuringPlay) {
    manager().goToScene(kB, true);
    manager().goToScene(kC, true);
    // Going from a to b to c gives the history a, b, with c as the current scene and all three
    // marked as visited.
    const Json saved = manager().exportData();
    EXPECT_EQ(saved, (Json{{"sceneHistory", {kA, kB}},
                           {"current", kC},
                           {"visited", {{kA, true}, {kB, true}, {kC, true}}}}));

    // An import during play keeps the scene being left on the imported history.
    manager().import(Json{{"sceneHistory", {kB}}, {"current", kA}, {"visited", {{kB, true}}}});
    EXPECT_EQ(current(), kA);
    // The imported history is b. Scene c was on the screen when the import came, so it is added at
    // the end and a step back leads to it.
    EXPECT_EQ(history(), (std::vector<std::string>{kB, kC}));
    EXPECT_FALSE(manager().hasSceneBeenVisited(kC)) << "the visited set is the imported one";
    EXPECT_TRUE(manager().hasSceneBeenVisited(kA)) << "plus the scene gone to";

    // Wrong shapes read as missing; no current scene means the initial scene.
    manager().goToScene(kB, true);
    // Each field is judged by itself: a history that is a text counts as empty, and a current
    // scene that is a number as none. What remains is scene b, which was being left.
    manager().import(Json{{"sceneHistory", "nonsense"}, {"current", 7}, {"visited", Json::array()}});
    EXPECT_EQ(current(), kA);
    EXPECT_EQ(history(), std::vector<std::string>{kB});
    manager().import(Json("garbage"));
    EXPECT_EQ(current(), kA);

    manager().goToScene(kC, true);
    // Unlike an import, a reset does not put the scene being left on the history.
    manager().reset();
    EXPECT_EQ(current(), kA);
    EXPECT_TRUE(history().empty());
    EXPECT_TRUE(manager().hasSceneBeenVisited(kC)) << "a reset keeps the visited set";
    EXPECT_EQ(scenesInLayer(), 1u);
}

TEST_F(SceneManagerTest, SnapshotsDisabledChangesThroughACapture) {
    // SetUp() has already started a game with snapshots. It is stopped, the switch is set, and the
    // new game then builds its first scene as a plain group.
    stopGame();
    vantor::Vantor::disableSnapshots = true;
    startGame();
    manager().import(std::nullopt);
    ASSERT_EQ(dynamic_cast<platform::SnapshotNode*>(manager().getCurrentScene()->getVisual().get()), nullptr);
    // The old scene has to be on the screen before the change takes a picture of it.
    frames(2);
    record("camera");
    manager().goToScene(kB);
    // Until the next frame there is neither a current nor a previous scene. Code that runs in this
    // gap has to expect null from both.
    EXPECT_EQ(manager().getCurrentScene(), nullptr) << "the new scene comes a frame later";
    EXPECT_EQ(manager().previousScene(), nullptr) << "the old one goes at once";
    EXPECT_EQ(recorded("camera", "prePhoto").size(), 1u);
    EXPECT_EQ(recorded("camera", "postPhoto").size(), 1u);
    frames(1);
    ASSERT_EQ(current(), kB);
    ASSERT_NE(manager().getCurrentScene()->transitionCapture(), nullptr);
    EXPECT_EQ(recorded("scene", "changed").back().text("scene"), kB);
    // The picture of the old scene covers the new one whole until the fade's end.
    frames(kFadeFrames / 2);
    ASSERT_NE(manager().getCurrentScene()->transitionCapture(), nullptr);
    // Halfway through, the picture and the new scene are both fully opaque: the new one is
    // uncovered by the picture going away, not by growing opacity.
    EXPECT_FLOAT_EQ(manager().getCurrentScene()->transitionCapture()->alpha, 1);
    EXPECT_FLOAT_EQ(manager().getCurrentScene()->getVisual()->alpha, 1);
    frames(kFadeFrames - kFadeFrames / 2);
    EXPECT_EQ(manager().getCurrentScene()->transitionCapture(), nullptr) << "gone after the fade";
    EXPECT_FALSE(manager().isChanging());
    moveTo(0, 0);
    EXPECT_EQ(manager().primaryHotspot()->getID(), "toC") << "hit tests still in centred coordinates";
}

TEST_F(SceneManagerTest, HudBackAndPhotosReachTheSceneManager) {
    manager().goToScene(kB, true);
    vantor::EventBus::dispatch(vantor::Event("hud", "buttonPressed", {{"button", "camera"}}));
    // The same event carries other buttons as well; only "back" may change the scene.
    EXPECT_EQ(current(), kB);
    vantor::EventBus::dispatch(vantor::Event("hud", "buttonPressed", {{"button", "back"}}));
    EXPECT_EQ(current(), kA);

    auto* cursor = vantor::Cursor::of(manager());
    // Shown first, so that 1 is the opacity the cursor has to come back to after the photo.
    cursor->show();
    vantor::EventBus::dispatch(vantor::Event("camera", "prePhoto"));
    // The cursor makes itself nearly transparent before a photo, so that it does not appear in the
    // picture.
    EXPECT_FLOAT_EQ(cursor->group()->alpha, vantor::Cursor::kHiddenAlpha);
    vantor::EventBus::dispatch(vantor::Event("camera", "postPhoto"));
    EXPECT_FLOAT_EQ(cursor->group()->alpha, 1);
}

// The development simulator outlines hotspots while "z" is held.
class SimulatorSceneTest : public SceneManagerTest {
protected:
    // The current information is read and written back with one field changed, so the rest of the
    // profile stays as it was.
    static void setSimulator(bool on) {
        auto info = platform::Native::systemInfo();
        info.environment = on ? "simulator" : "device";
        platform::Native::setSystemInfo(info);
    }
    // The key is let go while the game still runs, with two frames for it to arrive, so the next
    // test does not start with "z" held down. The profile comes last and undoes setSimulator().
    void TearDown() override {
        platform::Input::injectKey({"z", false});
        frames(2);
        SceneManagerTest::TearDown();
        platform::Native::setProfile("desktop");
    }
    // Reads the outline of the hit area or of the picture. The id must belong to an element of the
    // current scene that has the node asked for, as neither is checked.
    static float outline(const std::string& id, bool hitArea = false) {
        auto* o = manager().getCurrentScene()->getObject(id);
        return (hitArea ? o->getBounds() : o->getVisual())->strokeWidth;
    }
};

TEST_F(SimulatorSceneTest, HoldingZOutlinesAreasAndHitAreas) {
    setSimulator(true);
    manager().goToScene("fixture/hits", true);
    EXPECT_FLOAT_EQ(outline("under"), 0);
    platform::Input::injectKey({"z", true});
    frames(2);
    EXPECT_FLOAT_EQ(outline("under"), 1);
    EXPECT_FLOAT_EQ(outline("pictured", true), 1) << "the hit area is outlined, not the picture";
    EXPECT_FLOAT_EQ(outline("pictured"), 0);
    // The key sends no second event here, so the new scene has to ask whether "z" is down while it
    // is being built.
    manager().reloadCurrentScene();
    EXPECT_FLOAT_EQ(outline("under"), 1) << "rebuilt while the key is down: outlined from the start";
    platform::Input::injectKey({"z", false});
    frames(2);
    EXPECT_FLOAT_EQ(outline("under"), 0);
    EXPECT_FLOAT_EQ(outline("pictured", true), 0);

    setSimulator(false);
    // Neither the game nor the scene is restarted, so the changed environment has to count for a
    // game that is already running.
    platform::Input::injectKey({"z", true});
    frames(2);
    EXPECT_FLOAT_EQ(outline("under"), 0) << "only in the simulator";
}

// The phone profile has to be in place before the base set-up starts the game, and it is kept
// until the game has been taken down again.
class PhoneSceneTest : public SceneManagerTest {
protected:
    void SetUp() override {
        testsupport::ensureRuntime();  // starting the runtime sets the desktop profile
        platform::Native::setProfile("phone");
        SceneManagerTest::SetUp();
    }
    void TearDown() override {
        SceneManagerTest::TearDown();
        platform::Native::setProfile("desktop");
    }
};

TEST_F(PhoneSceneTest, AFingerReleasesTheHotspotItWentDownOn) {
    // Takes scene coordinates, moves them by the content centre as injected input needs, and gives
    // each phase a frame of its own.
    auto finger = [](platform::TouchPhase phase, float x, float y) {
        platform::Input::injectTouch(
            {phase, x + platform::Window::contentCentreX(), y + platform::Window::contentCentreY(), 1});
        frames(1);
    };
    frames(2);
    // A mouse points at something even without a button down, but a touch screen has no pointer
    // until a finger lands.
    EXPECT_EQ(manager().primaryHotspot(), nullptr) << "nothing is picked without a finger";
    finger(platform::TouchPhase::Began, -100, 0);
    frames(1);
    ASSERT_NE(manager().primaryHotspot(), nullptr);
    EXPECT_EQ(manager().primaryHotspot()->getID(), "toB");
    EXPECT_TRUE(manager().primaryHotspot()->isPressed());
    // The finger slides well off "toB" before it lifts. The hotspot it first touched keeps it,
    // just as a pressed hotspot keeps the mouse.
    finger(platform::TouchPhase::Moved, 200, 120);
    finger(platform::TouchPhase::Ended, 200, 120);
    frames(1);
    EXPECT_EQ(recorded("hotspot", "released").size(), 1u);
    EXPECT_EQ(current(), kB) << "its link is followed although the finger came up elsewhere";
}

}  // namespace

namespace {

// Press and release (or touch start and end, or key down and up) that both arrive before one
// frame: crisp clicks, touchpad taps and clicks during a slow frame. None may be lost.
TEST_F(SceneManagerTest, AClickOrKeyTapWithinOneFrameStillActs) {
    moveTo(-100, 0);
    // No frame runs between the two events, so the button is up again by the time the game looks.
    // Reading only its present state would miss the click.
    platform::Input::injectMouse(scenetest::pointerEvent(-100, 0, true));
    platform::Input::injectMouse(scenetest::pointerEvent(-100, 0, false));
    frames(2);
    ASSERT_EQ(recorded("hotspot", "released").size(), 1u);
    EXPECT_EQ(current(), kB);
    // The cross-fade is allowed to end, so the key is tried on a scene at rest.
    frames(kFadeFrames);

    platform::Input::injectKey({"deleteback", true});
    platform::Input::injectKey({"deleteback", false});
    frames(3);
    EXPECT_EQ(current(), kA) << "the back key tapped between two frames";
}

TEST_F(PhoneSceneTest, ATapWithinOneFrameFollowsTheLink) {
    frames(2);
    // No movement comes first, unlike with the mouse: the tap alone has to pick the hotspot, press
    // it and release it.
    for (auto phase : {platform::TouchPhase::Began, platform::TouchPhase::Ended})
        platform::Input::injectTouch(
            {phase, -100 + platform::Window::contentCentreX(), platform::Window::contentCentreY(), 1});
    frames(3);
    EXPECT_EQ(recorded("hotspot", "released").size(), 1u);
    EXPECT_EQ(current(), kB);
}

}  // namespace
