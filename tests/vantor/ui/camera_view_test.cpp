// The camera as the player sees it: the HUD's camera button, the shutter, the flash and its
// busy time, the print flying to the album button, and a picture without the interface.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Image.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Access.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Settings.h"
#include "vantor/ui/HUD.h"
#include "vantor/ui/InventoryView.h"
#include "vantor/ui/UiWorld.h"

using uitest::UiWorld;
using vantor::Camera;
using vantor::Vantor;

namespace {

// Turns a time into whole frames at 60 frames a second, rounded to the nearest: 50 ms gives 3 and
// 133 ms gives 8 (from 7.98). A time under about 8 ms gives none.
int framesFor(double ms) {
    return static_cast<int>(std::lround(ms * 60 / 1000));
}

class CameraViewTest : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        startGame();
        record("camera");
        // Only screenAt needs the picture; the timelines run without drawing.
        platform::Runtime::setHeadlessFrameDrawing(false);
    }
    // The drawing switch belongs to the runtime, not to this fixture, so left off it would stay
    // off for the tests that follow. gtest runs TearDown after a failed assertion too.
    void TearDown() override {
        platform::Runtime::setHeadlessFrameDrawing(true);
        UiWorld::TearDown();
    }
    // Looked up on each call, because a test may stop and start the game; a reference kept across
    // that restart could belong to the old game.
    static Camera& camera() { return *Vantor::instance().Camera; }

    struct Pixel {
        int r, g, b;
    };
    // The screen pixel under a point in centred coordinates, from a real frame.
    static Pixel screenAt(float x, float y) {
        // Drawing is on for a single step. That step also moves the game on by a frame, so two
        // readings in a row are a frame apart.
        platform::Runtime::setHeadlessFrameDrawing(true);
        platform::Runtime::step();
        platform::Runtime::setHeadlessFrameDrawing(false);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, and this
        // function has to return a Pixel.
        EXPECT_TRUE(platform::Capture::screenPixels(rgba, w, h));
        const float s = platform::Window::contentScale();
        // Moves the origin from the middle of the content to its corner, then to the corner of the
        // visible screen, and turns units into pixels. With a centre of 240, a visible origin of
        // -20 and a scale of 2, x = 10 gives (10 + 240 + 20) * 2 = 540. The point must lie on the
        // visible screen.
        const int px = static_cast<int>((x + platform::Window::contentCentreX() - platform::Window::visibleOriginX()) * s);
        const int py = static_cast<int>((y + platform::Window::contentCentreY() - platform::Window::visibleOriginY()) * s);
        // Four bytes a pixel, row after row: with w = 100, the pixel at px 5, py 2 starts at byte
        // (200 + 5) * 4 = 820. The fourth byte, alpha, is left out.
        const auto* p = &rgba[(static_cast<std::size_t>(py) * w + px) * 4];
        return {p[0], p[1], p[2]};
    }
    // Adds up the differences of the three channels, from 0 for equal colours to 765 for black
    // against white: (10, 20, 30) and (20, 20, 0) are 40 apart.
    static int distance(Pixel a, Pixel b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
};

TEST_F(CameraViewTest, TheCameraButtonShutsFlashesAndStaysBusyForTheFlash) {
    silence();
    click(buttonCentre("camera").x, buttonCentre("camera").y);
    // The photo is taken on the click's release, the frame before this one.
    ASSERT_EQ(recorded("camera", "prePhoto").size(), 1u);
    EXPECT_EQ(playedVolume(Camera::kShutterSound), 0.5);
    EXPECT_TRUE(camera().isBusy());
    const auto& flash = camera().flash();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->parent(), Vantor::instance().SceneManager->getVisual().get());
    const auto& layer = flash->parent()->children();
    // Children later in the list are drawn over earlier ones, so a higher index means nearer the
    // player. A node outside the layer gives -1.
    const auto indexOf = [&](const platform::Node* node) {
        for (std::size_t i = 0; i < layer.size(); ++i)
            if (layer[i].get() == node) return static_cast<int>(i);
        return -1;
    };
    EXPECT_GT(indexOf(flash.get()), indexOf(camera().polaroid().get())) << "the flash covers the print";
    EXPECT_GT(indexOf(flash.get()), indexOf(hud().group().get())) << "and the HUD";

    // Up over 50 ms, held until 150 ms, down until 650 ms; ms since the release frame.
    struct Milestone {
        double ms;
        float low, high;
        bool busy;
    };
    // The fall takes 500 ms, so 400 ms is halfway down, (400 - 150) / 500, with alpha near 0.5.
    // The flash comes to rest at 0.01 and not at 0, which is why the low bound of the last two
    // rows is 0.0099.
    const Milestone milestones[] = {
        {50, 0.95f, 1.0f, true}, {133, 0.99f, 1.0f, true}, {400, 0.4f, 0.6f, true},
        {633, 0.0099f, 0.05f, true}, {667, 0.0099f, 0.0101f, false},
    };
    double at = 0;  // the release's frame has run
    for (const auto& m : milestones) {
        // Only the time since the last milestone is run: 3, 5, 16, 14 and 2 frames, 40 in all,
        // which is 667 ms. The rounding of the single stretches does not add up to a drift.
        frames(framesFor(m.ms - at));
        at = m.ms;
        SCOPED_TRACE(m.ms);
        EXPECT_GE(flash->alpha, m.low);
        EXPECT_LE(flash->alpha, m.high);
        EXPECT_EQ(camera().isBusy(), m.busy);
    }
    EXPECT_EQ(camera().countPhotos(), 1);
    EXPECT_EQ(recorded("camera", "postPhoto").size(), 1u);
}

TEST_F(CameraViewTest, ReducedFlashesDimTheFlashAndShortenIt) {
    auto& app = Vantor::instance();
    // The game under test may have no settings, and the loop below writes to them.
    if (!app.Settings) app.Settings = std::make_unique<vantor::Settings>();
    struct Case {
        bool reduced;
        float peak;
        double busyMs;  // the flash's length: up, held, down
    };
    for (const Case& c : {Case{false, 1.0f, 650}, Case{true, vantor::Access::kFlashStrength, 650 * vantor::Access::kFlashTime}}) {
        SCOPED_TRACE(c.reduced);
        app.Settings->set(vantor::Access::kReducedFlashes, c.reduced);
        // 60 frames outlast the longest flash here, 39 frames, so the case before cannot leave the
        // camera busy.
        frames(framesFor(1000));
        ASSERT_FALSE(camera().isBusy());
        camera().takePhoto();
        float peak = 0;
        int busyFrames = 0;
        // The limit of 120 frames turns a camera that never gets free into a failure instead of an
        // endless loop.
        while (camera().isBusy() && busyFrames < 120) {
            frames(1);
            ++busyFrames;
            peak = std::max(peak, camera().flash()->alpha);
        }
        EXPECT_NEAR(peak, c.peak, 0.02);
        // 650 ms are 39 frames, so 37 to 41 pass; the two frames allow for the ends of the flash
        // falling between frames.
        EXPECT_NEAR(busyFrames, framesFor(c.busyMs), 2);
    }
}

TEST_F(CameraViewTest, ThePrintPopsUpShrinksAndFliesToTheAlbumButtonUntilTheNextPhoto) {
    camera().takePhoto();
    // A copy of the pointer, so that it still names the first print once the second photo has put
    // another in its place.
    auto print = camera().polaroid();
    ASSERT_NE(print, nullptr);
    EXPECT_FLOAT_EQ(print->xScale, 1);
    // The picture covers the visible screen at full size, framed in white behind it.
    const auto box = print->contentBounds();
    EXPECT_NEAR(box.width(), platform::Window::visibleContentWidth() + Camera::kPrintBorder, 0.5f);

    // 950 ms are 57 frames: the print has shrunk and waits, not yet fading. The 42 frames run
    // after the checks take it past the end of its flight.
    frames(framesFor(500 + 400 + 50));
    EXPECT_NEAR(print->xScale, Camera::kPrintShrinkScale, 0.001f);
    EXPECT_FLOAT_EQ(print->alpha, 1);
    frames(framesFor(200 + 500));
    const auto safe = platform::Window::safeArea();
    // In centred coordinates half the safe area reaches its right and bottom edges. A safe area of
    // 480 by 320 puts the end of the flight at (220, 85).
    EXPECT_NEAR(print->x, safe.width / 2 - 20, 0.01f);
    EXPECT_NEAR(print->y, safe.height / 2 - 75, 0.01f);
    EXPECT_NEAR(print->xScale, 0.01f, 1e-4f);
    EXPECT_NEAR(print->alpha, 0.01f, 1e-4f);

    frames(60);
    EXPECT_NE(print->parent(), nullptr) << "the faded print stays";
    camera().takePhoto();
    EXPECT_EQ(print->parent(), nullptr) << "the next photo takes its place";
    EXPECT_NE(camera().polaroid(), print);
}

TEST_F(CameraViewTest, APhotoHoldsTheScreenTimesTheCaptureScaleAndItsPrintCoversTheScreen) {
    struct Case {
        const char* device;
        float scale;
    };
    // The closed bar and album lie just below the screen: a picture of more than the screen
    // would take them in.
    for (const Case& c : {Case{"desktop", 1.0f}, Case{"web", Camera::kWebCaptureScale}}) {
        SCOPED_TRACE(c.device);
        // SetUp has already started a game without naming a device, so that one has to go first.
        stopGame();
        startGame(c.device);
        camera().takePhoto();
        frames(2);
        ASSERT_EQ(camera().countPhotos(), 1);
        float w = 0, h = 0;
        // The size comes from the saved file itself, in pixels, while the print below is measured
        // in content units and so does not depend on the capture scale.
        ASSERT_TRUE(platform::ImageNode::naturalSize(camera().getPhotos()[0].filename, platform::Directory::Documents,
                                                     w, h));
        EXPECT_NEAR(w, std::round(platform::Window::pixelWidth() * c.scale), 1.0f);
        EXPECT_NEAR(h, std::round(platform::Window::pixelHeight() * c.scale), 1.0f);
        const auto box = camera().polaroid()->contentBounds();
        EXPECT_NEAR(box.height(), platform::Window::visibleContentHeight() + Camera::kPrintBorder, 0.5f);
        EXPECT_NEAR(box.width(), platform::Window::visibleContentWidth() + Camera::kPrintBorder, 0.5f);
    }
}

TEST_F(CameraViewTest, ThePictureLeavesTheInterfaceOutAndBringsItBackAsItWas) {
    openBar();
    Vantor::instance().Captions->speak("|Say cheese.|");
    frames(1);
    const auto button = buttonCentre("camera");
    const auto barPoint = platform::Point{bar().group()->x, bar().group()->y};
    // The reference colours are read before the photo: first with the interface, then the bare
    // scene, then the bar again. Both views must be shown again before the photo, or it would
    // prove nothing about hiding them.
    const Pixel withInterface = screenAt(button.x, button.y);
    hud().hide();
    bar().hide();
    const Pixel sceneUnderButton = screenAt(button.x, button.y);
    const Pixel sceneUnderBar = screenAt(barPoint.x, barPoint.y);
    hud().show();
    bar().show();
    const Pixel barOverScene = screenAt(barPoint.x, barPoint.y);
    // If the interface had nearly the scene's colour here, a photo that wrongly held it would
    // still pass.
    ASSERT_GT(distance(withInterface, sceneUnderButton), 30) << "the button must stand out for this test";
    ASSERT_GT(distance(barOverScene, sceneUnderBar), 60) << "the bar must stand out for this test";

    camera().takePhoto();
    frames(1);
    ASSERT_EQ(camera().countPhotos(), 1);
    EXPECT_FALSE(hud().isHidden());
    EXPECT_TRUE(bar().isOpen());
    EXPECT_TRUE(Vantor::instance().Captions->isTalking()) << "a photo leaves the caption running";
    frames(60);

    // The photo file, shown alone over the whole screen.
    auto& layer = Vantor::instance().SceneManager->getVisual();
    layer->isVisible = false;
    auto picture = platform::ImageNode::create(camera().getPhotos()[0].filename,
                                               platform::Window::visibleContentWidth(),
                                               platform::Window::visibleContentHeight(),
                                               platform::Directory::Documents);
    ASSERT_NE(picture, nullptr);
    // Nodes on the stage root are placed in content coordinates, from the content's corner, unlike
    // the centred points that screenAt takes.
    picture->x = platform::Window::visibleOriginX() + platform::Window::visibleContentWidth() / 2;
    picture->y = platform::Window::visibleOriginY() + platform::Window::visibleContentHeight() / 2;
    platform::Stage::root()->insert(picture);
    Vantor::instance().Captions->stopTalking();
    const Pixel photoUnderButton = screenAt(button.x, button.y);
    const Pixel photoUnderBar = screenAt(barPoint.x, barPoint.y);
    picture->removeSelf();
    layer->isVisible = true;
    // JPEG blurs a little; the HUD's button and the bar would be far off.
    EXPECT_LT(distance(photoUnderButton, sceneUnderButton) * 3, distance(withInterface, sceneUnderButton));
    // The photo must be less than a third as far from the scene as the bar is: if the bar is 61
    // away, the photo may be 20 away at most.
    EXPECT_LT(distance(photoUnderBar, sceneUnderBar) * 3, distance(barOverScene, sceneUnderBar));
}

}  // namespace
