// The cursor on the real display tree and the real input path, with small cursor images the
// tests write into a resource directory of their own.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/Window.h"
#include "platform/display/Node.h"
#include "platform/display/Shapes.h"
#include "platform/input/Input.h"
#include "platform/native/Native.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/core/Vantor.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/ui/Cursor.h"

using platform::Directory;
using platform::Input;
using platform::Storage;
using vantor::Cursor;

namespace {

// Computes the CRC-32 that ends every PNG chunk. The register starts at all ones and is inverted
// at the end, so empty input gives 0 and "123456789" gives 0xcbf43926.
std::uint32_t crc32(const std::string& bytes) {
    // The lambda runs once, on the first call; later calls reuse the table.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Bits leave at the low end, so the polynomial is used in its bit-reversed form and
            // the shifts go right.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Appends the most significant byte first, as PNG and zlib store their numbers: 20 becomes 00 00
// 00 14.
void putU32(std::string& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A solid RGBA PNG of size by size pixels, its image data in one uncompressed deflate block.
std::string pngBytes(int size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Each row is one filter byte and four bytes a pixel, so a size of 20 gives 20 * 81 = 1620
    // bytes.
    std::string raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < size; ++x)
            raw += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), '\xff'};
    }
    // Adler-32 over the uncompressed rows: a is 1 plus the sum of the bytes, s the sum of all the
    // values a takes, both modulo 65521.
    std::uint32_t a = 1, s = 0;
    // The bytes are read as unsigned because a colour value such as 200 could otherwise be added
    // as a negative number.
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        s = (s + a) % 65521;
    }
    // Two bytes of zlib header, then the deflate block header: last block, stored without
    // compression.
    std::string zlib = {'\x78', '\x01', '\x01'};
    // A stored block holds at most 65535 bytes, so size may be 127 at most: 127 * 509 = 64643
    // fits, 128 * 513 = 65664 does not.
    const auto len = static_cast<std::uint16_t>(raw.size());
    // Deflate wants the length low byte first, followed by its complement: 1620 is 0x0654 and
    // gives 54 06 ab f9.
    zlib += {static_cast<char>(len & 0xff), static_cast<char>(len >> 8), static_cast<char>(~len & 0xff),
             static_cast<char>((~len >> 8) & 0xff)};
    zlib += raw;
    putU32(zlib, (s << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    // The length counts the data alone, while the CRC covers the type and the data. A reader
    // rejects or skips a chunk that mixes these up.
    auto chunk = [&png](const std::string& type, const std::string& data) {
        putU32(png, static_cast<std::uint32_t>(data.size()));
        png += type + data;
        putU32(png, crc32(type + data));
    };
    std::string ihdr;
    putU32(ihdr, static_cast<std::uint32_t>(size));
    putU32(ihdr, static_cast<std::uint32_t>(size));
    // The list form keeps the zero bytes, where a string literal would end at the first one. With
    // width and height these five bytes make the 13 that IHDR must have.
    ihdr += {'\x08', '\x06', '\x00', '\x00', '\x00'};  // 8-bit RGBA
    chunk("IHDR", ihdr);
    chunk("IDAT", zlib);
    chunk("IEND", "");
    return png;
}

// Gives each test a new application instance holding just a Device and a Mouse, and a group on the
// stage for the cursor to live in. Tests build their own Cursor, after the images it shows have
// been written.
class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureRuntime();
        // Kept so that TearDown can put it back; the resource directory is a process-wide setting
        // that outlives the test.
        _previousResources = Storage::directory(Directory::Resource);
        Storage::setDirectory(Directory::Resource, testsupport::makeTempDir("cursor-res"));
        ASSERT_TRUE(Storage::makeDirectory("vantor/images/cursor", Directory::Resource));
        ASSERT_TRUE(Storage::write("vantor/images/cursor/default.png", Directory::Resource,
                                   pngBytes(20, 255, 255, 255)));
        ASSERT_TRUE(Storage::write("vantor/images/cursor/highlight.png", Directory::Resource,
                                   pngBytes(20, 255, 200, 0)));
        ASSERT_TRUE(
            Storage::write("vantor/images/cursor/pencil.png", Directory::Resource, pngBytes(20, 40, 40, 40)));

        platform::Native::setProfile("desktop");
        // The reset comes before instance() so that the Device and Mouse below go into a new
        // application, not one left by an earlier test.
        vantor::Vantor::resetInstance();
        auto& app = vantor::Vantor::instance();
        app.Device = std::make_unique<vantor::Device>();
        app.Mouse = std::make_unique<vantor::Mouse>();
        parent = platform::Group::create();
        platform::Stage::root()->insert(parent);
    }

    // Undoes what would otherwise leak into the next test. The splash query goes first: the one
    // set by the splash test refers to a local variable that no longer exists by now.
    void TearDown() override {
        Cursor::setSplashActiveQuery({});
        parent->removeSelf();
        vantor::Vantor::resetInstance();
        platform::Native::setProfile("desktop");
        Input::setSystemPointerVisible(true);
        Storage::setDirectory(Directory::Resource, _previousResources);
    }

    // Looked up on each call because a test may replace the Mouse, as the touch test does for each
    // of its cases.
    vantor::Mouse& mouse() { return *vantor::Vantor::instance().Mouse; }

    // A pointer move through the platform's input path, as the window system would send it.
    static void moveMouseTo(float x, float y) {
        platform::MouseEvent event;
        event.x = x;
        event.y = y;
        Input::injectMouse(event);
        // The frame lets the platform deliver the injected event before the test calls update() on
        // the cursor.
        testsupport::runFrames(1);
    }

    // Turns content coordinates into ones measured from the centre of the content, which the
    // cursor's position uses. With a centre of (400, 300), the point (300, 200) becomes (-100,
    // -100).
    static platform::Point centred(float contentX, float contentY) {
        return {contentX - platform::Window::contentCentreX(), contentY - platform::Window::contentCentreY()};
    }

    std::shared_ptr<platform::Group> parent;

private:
    std::string _previousResources;
};

TEST_F(CursorTest, StartsHiddenInTheDefaultStateWithItsImagesCornerOnThePoint) {
    Cursor cursor(parent);
    EXPECT_EQ(cursor.getState(), "default");
    EXPECT_FLOAT_EQ(cursor.group()->alpha, Cursor::kHiddenAlpha);
    EXPECT_EQ(cursor.group()->parent(), parent.get());

    struct Case {
        const char* state;
        float x, y;  // centre of the 20 by 20 image relative to the cursor's point
    };
    // Nodes are placed by their centre, so x = 10 makes a 20 wide image span 0 to 20, with its
    // edge on the cursor's point. The pencil's y of -10 spans -20 to 0, which puts the opposite
    // horizontal edge there.
    for (const Case& c : {Case{"default", 10, 10}, Case{"highlight", 10, 10}, Case{"pencil", 10, -10}}) {
        SCOPED_TRACE(c.state);
        auto image = cursor.image(c.state);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->parent(), cursor.group().get());
        EXPECT_FLOAT_EQ(image->width(), 20);
        EXPECT_FLOAT_EQ(image->height(), 20);
        EXPECT_FLOAT_EQ(image->x, c.x);
        EXPECT_FLOAT_EQ(image->y, c.y);
        // All three images are children of the group from the start; a state is shown by making
        // just its own image visible.
        EXPECT_EQ(image->isVisible, std::string(c.state) == "default");
    }
}

TEST_F(CursorTest, AnUnknownStateLeavesStateAndImagesAlone) {
    Cursor cursor(parent);
    // Starts from a state other than the default, so that falling back to "default" on a bad name
    // would be noticed.
    ASSERT_TRUE(cursor.setState("pencil"));
    // Covers an empty name, a known name in the wrong case and a name that does not exist.
    for (const char* bad : {"", "Pencil", "busy"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cursor.setState(bad));
        EXPECT_EQ(cursor.getState(), "pencil");
        EXPECT_TRUE(cursor.image("pencil")->isVisible);
        EXPECT_FALSE(cursor.image("default")->isVisible);
        EXPECT_FALSE(cursor.image("highlight")->isVisible);
    }
    EXPECT_EQ(cursor.image("busy"), nullptr);
}

TEST_F(CursorTest, FollowsThePointerWithTheOffsetOfItsState) {
    Cursor cursor(parent);
    // Hands the position straight to the Mouse, so no frame has to run before the cursor can read
    // it.
    mouse().onMouseEvent({.x = 300, .y = 200});
    const auto pointer = centred(300, 200);
    struct Case {
        const char* state;
        float dx, dy;
    };
    for (const Case& c : {Case{"default", -2.5f, -2}, Case{"highlight", -2.5f, -2}, Case{"pencil", -2, -2}}) {
        SCOPED_TRACE(c.state);
        cursor.setState(c.state);
        cursor.update(1);
        auto position = cursor.getPosition();
        ASSERT_TRUE(position.has_value());
        EXPECT_FLOAT_EQ(position->x, pointer.x + c.dx);
        EXPECT_FLOAT_EQ(position->y, pointer.y + c.dy);
        // The reported position and the place where the group is drawn must agree after an update.
        EXPECT_FLOAT_EQ(cursor.group()->x, position->x);
        EXPECT_FLOAT_EQ(cursor.group()->y, position->y);
        EXPECT_TRUE(cursor.group()->isVisible);
    }
}

// Hiding works through the group's alpha, and on a desktop it is a change of pointer position that
// brings the alpha back to 1.
TEST_F(CursorTest, OnADesktopMouseMovementShowsAHiddenCursorAgain) {
    Cursor cursor(parent);
    cursor.update(1);
    EXPECT_FLOAT_EQ(cursor.group()->alpha, Cursor::kHiddenAlpha) << "no movement yet";

    moveMouseTo(100, 100);
    cursor.update(1);
    EXPECT_FLOAT_EQ(cursor.group()->alpha, 1);

    cursor.hide();
    cursor.update(1);
    EXPECT_FLOAT_EQ(cursor.group()->alpha, Cursor::kHiddenAlpha) << "stays hidden while the mouse is still";

    // The click repeats the coordinates of the last move, so the button is the one thing that
    // changes.
    platform::MouseEvent click;
    click.x = 100;
    click.y = 100;
    click.primary = true;
    Input::injectMouse(click);
    testsupport::runFrames(1);
    cursor.update(1);
    EXPECT_FLOAT_EQ(cursor.group()->alpha, Cursor::kHiddenAlpha) << "a click without movement";

    moveMouseTo(120, 100);
    cursor.update(1);
    EXPECT_FLOAT_EQ(cursor.group()->alpha, 1);
}

TEST_F(CursorTest, TakesOverTheSystemPointerExceptWhileTheSplashRuns) {
    // Made visible first, so that the check below proves the constructor hid it.
    Input::setSystemPointerVisible(true);
    Cursor cursor(parent);
    EXPECT_FALSE(Input::isSystemPointerVisible());

    bool splashRunning = true;
    // The query captures the flag by reference, so changing the flag changes the answer at the
    // next update.
    Cursor::setSplashActiveQuery([&] { return splashRunning; });
    // Shown again by hand because the constructor has hidden it; the update must then leave it
    // visible while the query answers true.
    Input::setSystemPointerVisible(true);
    cursor.update(1);
    EXPECT_TRUE(Input::isSystemPointerVisible()) << "the splash shows the system pointer";

    splashRunning = false;
    cursor.update(1);
    EXPECT_FALSE(Input::isSystemPointerVisible());
}

TEST_F(CursorTest, OnWindowsTheSystemPointerIsLeftAloneAndTheCursorIsDrawn) {
    auto info = platform::Native::systemInfo();
    info.platform = "win32";
    platform::Native::setSystemInfo(info);
    // Both starting values are tried, since a cursor that forced the pointer on or off would still
    // pass one of them.
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        Input::setSystemPointerVisible(visible);
        Cursor cursor(parent);
        cursor.update(1);
        EXPECT_EQ(Input::isSystemPointerVisible(), visible);
        EXPECT_TRUE(cursor.group()->isVisible);
    }
}

TEST_F(CursorTest, DrawnOnlyWhereAPointerIsSeenButAlwaysKeepsTheTouchPosition) {
    struct Case {
        const char* profile;
        bool fingerDown;
        bool drawn;
    };
    // Phone and tablet draw no cursor even with a finger down, the switch draws it just while
    // touched, and the desktop draws it with no finger at all. The position must be known in every
    // case.
    const Case cases[] = {
        {"phone", false, false},  {"phone", true, false}, {"tablet", true, false},
        {"switch", false, false}, {"switch", true, true}, {"desktop", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + (c.fingerDown ? " finger down" : " finger up"));
        platform::Native::setProfile(c.profile);
        // A new Mouse for each case keeps the touch of the previous one from counting.
        vantor::Vantor::instance().Mouse = std::make_unique<vantor::Mouse>();
        Cursor cursor(parent);
        cursor.show();

        mouse().onTouchEvent({.phase = platform::TouchPhase::Began, .x = 100, .y = 50});
        if (!c.fingerDown) {
            // A tap that is over: its press and release show for one update each first.
            mouse().onTouchEvent({.phase = platform::TouchPhase::Ended, .x = 100, .y = 50});
            mouse().update(1);
            mouse().update(1);
        }
        // After a finished tap this is the third update, the first in which neither press nor
        // release shows. With the finger still down it is the first, and the touch is seen.
        mouse().update(1);
        cursor.update(1);

        EXPECT_EQ(cursor.group()->isVisible, c.drawn);
        auto position = cursor.getPosition();
        ASSERT_TRUE(position.has_value());
        const auto pointer = centred(100, 50);
        // A new cursor is in the default state, so that state's offset of (-2.5, -2) applies to
        // touches too.
        EXPECT_FLOAT_EQ(position->x, pointer.x - 2.5f);
        EXPECT_FLOAT_EQ(position->y, pointer.y - 2);
    }
}

TEST_F(CursorTest, OffDesktopTheSystemPointerIsMadeVisible) {
    platform::Native::setProfile("phone");
    Input::setSystemPointerVisible(false);
    Cursor cursor(parent);
    cursor.update(1);
    EXPECT_TRUE(Input::isSystemPointerVisible());
}

TEST_F(CursorTest, ComesToTheFrontOfItsParentEveryUpdate) {
    Cursor cursor(parent);
    parent->insert(platform::RectNode::create(10, 10));
    // Guards the premise: the new rectangle must have taken the last place, or the check after the
    // update would prove nothing.
    ASSERT_NE(parent->children().back(), cursor.group());
    cursor.update(1);
    EXPECT_EQ(parent->children().back(), cursor.group());
}

TEST_F(CursorTest, DestroyRemovesTheGroupAndStopsListening) {
    auto cursor = std::make_unique<Cursor>(parent);
    cursor->destroy();
    // The cursor still holds its group after destroy(); the group has merely left its parent.
    EXPECT_EQ(cursor->group()->parent(), nullptr);
    EXPECT_FALSE(cursor->getPosition().has_value());
    // Sets the hidden alpha again, so that a listener still at work would show itself by raising
    // it to 1 on the move.
    cursor->hide();
    moveMouseTo(50, 60);  // the listener is gone: nothing reaches the cursor
    cursor->update(1);
    EXPECT_FLOAT_EQ(cursor->group()->alpha, Cursor::kHiddenAlpha);
    cursor.reset();
    // Moves the mouse once more with the object deleted: a registration left behind would now call
    // into freed memory.
    moveMouseTo(70, 60);
}

}  // namespace
