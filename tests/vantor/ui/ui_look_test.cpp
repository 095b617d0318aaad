// What the player sees: the HUD and the open bar rendered offscreen over a room, checked on
// the real frame's pixels. With LIDOMERE_SCREENSHOT_DIR set the frame is also saved there as
// "hud-and-bar.png" and "drag.png" for a look by eye.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/storage/Storage.h"
#include "vantor/game/Inventory.h"
#include "vantor/ui/HUD.h"
#include "vantor/ui/InventoryIcon.h"
#include "vantor/ui/InventoryView.h"
#include "vantor/ui/UiWorld.h"

using uitest::UiWorld;

namespace {

struct Frame {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;

    // The mean colour of a square of content units around a point in centred coordinates.
    [[nodiscard]] std::array<float, 3> mean(platform::Point centre, float half) const {
        const float scale = platform::Window::contentScale();
        const float originX = platform::Window::visibleOriginX(),
                    originY = platform::Window::visibleOriginY();
        auto px = [&](float cx) {
            return static_cast<int>((cx + platform::Window::contentCentreX() - originX) * scale);
        };
        auto py = [&](float cy) {
            return static_cast<int>((cy + platform::Window::contentCentreY() - originY) * scale);
        };
        std::array<float, 3> sum{0, 0, 0};
        int n = 0;
        for (int y = py(centre.y - half); y <= py(centre.y + half); ++y)
            for (int x = px(centre.x - half); x <= px(centre.x + half); ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
                for (int c = 0; c < 3; ++c) sum[c] += rgba[at + c];
                ++n;
            }
        for (auto& v : sum) v = n ? v / static_cast<float>(n) : 0;
        return sum;
    }
};

float distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

class UiLookTest : public UiWorld {
protected:
    // The last frame into LIDOMERE_SCREENSHOT_DIR, when it is set.
    static void saveForALook(const std::string& name) {
        const char* dir = std::getenv("LIDOMERE_SCREENSHOT_DIR");
        if (!dir) return;
        ASSERT_TRUE(platform::Capture::saveScreen(name, platform::Directory::Documents));
        std::filesystem::copy_file(platform::Storage::directory(platform::Directory::Documents) + "/" + name,
                                   std::string(dir) + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    static Frame grab() {
        frames(2);
        Frame frame;
        EXPECT_TRUE(platform::Capture::screenPixels(frame.rgba, frame.width, frame.height));
        return frame;
    }
};

TEST_F(UiLookTest, TheHudAndTheOpenBarWithAnItemAreDrawnOverTheRoom) {
    startGame();
    give({"coin", "torch", "net"});
    openBar();
    const platform::Point coin = iconCentre(1);
    click(coin.x, coin.y);
    hover(0, -60);  // over the coin slot: the use label
    ASSERT_EQ(bar().getLabelText(), "Use Brass coin on Coin slot");
    const Frame shown = grab();

    saveForALook("hud-and-bar.png");

    // A slot with an item looks unlike an empty one.
    EXPECT_GT(distance(shown.mean(iconCentre(1), 12), shown.mean(iconCentre(5), 12)), 20);
    // The label's backing darkens the room behind it (sampled in its margin, beside the text).
    const auto& label = *bar().label();
    const platform::Point labelAt{label.x, bar().group()->y + label.y};
    const platform::Point margin{labelAt.x - label.width() / 2 - 3, labelAt.y};
    const auto backing = shown.mean(margin, 1.5f);
    const auto above = shown.mean({margin.x, labelAt.y - label.height()}, 1.5f);
    EXPECT_LT(backing[0] + backing[1] + backing[2], 0.5f * (above[0] + above[1] + above[2]));

    // The HUD's buttons are drawn where they are: hiding the HUD changes those places.
    hud().hide();
    const Frame hidden = grab();
    for (const char* key : {"menu", "inventory-open", "camera"}) {
        SCOPED_TRACE(key);
        const platform::Point at = buttonCentre(key);
        EXPECT_GT(distance(shown.mean(at, 8), hidden.mean(at, 8)), 20);
    }
    const platform::Point empty{-60, 20};
    EXPECT_LT(distance(shown.mean(empty, 8), hidden.mean(empty, 8)), 2) << "the room itself is unchanged";
}

TEST_F(UiLookTest, ADraggedIconAndItsUseLabelStayInSightWhileTheBarIsAway) {
    startGame();
    give({"coin", "torch"});
    openBar();
    const Frame before = grab();
    const platform::Point from = iconCentre(1);
    const platform::Point to{0, -60};  // the coin slot
    hover(from.x, from.y);
    press(from.x, from.y);
    for (int i = 1; i <= 12; ++i)
        moveTo(from.x + (to.x - from.x) * static_cast<float>(i) / 12,
               from.y + (to.y - from.y) * static_cast<float>(i) / 12);
    frames(10);
    ASSERT_FALSE(bar().isOpen());
    ASSERT_EQ(bar().getLabelText(), "Use Brass coin on Coin slot");
    const Frame dragging = grab();
    saveForALook("drag.png");

    // The coin, twice its size, under the pointer.
    EXPECT_GT(distance(dragging.mean(iconCentre(1), 15), before.mean(iconCentre(1), 15)), 20);
    EXPECT_NEAR(icon(1).scale(), 2.0f, 1e-6);
    // The label is drawn on screen, over a dark backing.
    const auto& label = *bar().label();
    const platform::Point labelAt{label.x, bar().group()->y + label.y};
    const platform::Point margin{labelAt.x - label.width() / 2 - 3, labelAt.y};
    const auto backing = dragging.mean(margin, 1.5f);
    const auto room = before.mean(margin, 1.5f);
    EXPECT_LT(backing[0] + backing[1] + backing[2], 0.5f * (room[0] + room[1] + room[2]));
    release(to.x, to.y);
}

}  // namespace
