// The photo album as the player meets it: pages of photos newest first, opening and closing,
// the notes editor drawing strokes into note images, deleting the last photo, and prints popped
// out over the scene, moved, turned and resized, all through the real input path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Background.h"
#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/render/Texture.h"
#include "platform/storage/Storage.h"
#include "vantor/aids/KeyboardPlay.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/game/Settings.h"
#include "vantor/ui/Cursor.h"
#include "vantor/ui/HUD.h"
#include "vantor/ui/HudButton.h"
#include "vantor/ui/InventoryView.h"
#include "vantor/ui/Photo.h"
#include "vantor/ui/PhotoAlbumView.h"
#include "support/TestApp.h"
#include "vantor/ui/UiWorld.h"

namespace fs = std::filesystem;
using uitest::UiWorld;
using vantor::Photo;
using vantor::PhotoRecord;
using vantor::Vantor;

namespace {

class PhotoAlbumTest : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        documents = platform::Storage::directory(platform::Directory::Documents);
        fs::remove_all(documents + "/camera");
        startGame();
        platform::Runtime::setHeadlessFrameDrawing(false);
    }
    void TearDown() override {
        platform::Runtime::setHeadlessFrameDrawing(true);
        UiWorld::TearDown();
    }
    static vantor::Camera& camera() { return *Vantor::instance().Camera; }
    static vantor::PhotoAlbum& album() { return *Vantor::instance().PhotoAlbum; }
    static vantor::PhotoAlbumView& view() { return *vantor::PhotoAlbumView::of(album()); }
    // The prints over the scene, as the views the application made for the album.
    static std::vector<Photo*> prints() { return Photo::printsOf(album()); }
    static Photo& slot(int n) { return *view().slots()[static_cast<std::size_t>(n - 1)]; }

    // Photos 1..n (oldest first), each a copy of one real capture.
    void havePhotos(int n) {
        if (n == 0) {
            camera().import(vantor::Json::array());
            return;
        }
        camera().takePhoto();
        frames(1);
        ASSERT_EQ(camera().countPhotos(), 1);
        const std::string first = camera().getPhotos()[0].filename;
        vantor::Json list = vantor::Json::array();
        for (int i = 1; i <= n; ++i) {
            const std::string name = PhotoRecord::filenameFor(1000 + i);
            fs::copy_file(documents + "/" + first, documents + "/" + name, fs::copy_options::overwrite_existing);
            list.push_back(PhotoRecord{1000 + i, name, "ui/room"}.toJson());
        }
        camera().import(list);
        frames(40);  // past the flash
    }
    // The camera's index of the photo a slot shows, or 0 for an empty slot.
    static long long shown(int n) {
        const auto& record = slot(n).record();
        return record ? record->time - 1000 : 0;
    }
    static platform::Point centreOf(const platform::Node& node) {
        const auto b = node.contentBounds();
        return {(b.xMin + b.xMax) / 2 - platform::Window::contentCentreX(),
                (b.yMin + b.yMax) / 2 - platform::Window::contentCentreY()};
    }
    // Hovers the photo so its buttons show, then clicks the button.
    void clickButton(Photo& photo, const std::string& id) {
        const auto at = centreOf(*photo.group());
        hover(at.x, at.y);
        frames(1);
        auto* button = photo.button(id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << id;
        const auto b = centreOf(*button->group());
        hover(b.x, b.y);
        click(b.x, b.y);
    }
    // Opens the album and the editor of its first slot.
    void openEditor() {
        key("c");
        frames(8);
        clickButton(slot(1), "edit");
        frames(8);
    }
    void stroke(const std::vector<platform::Point>& points) {
        hover(points.front().x, points.front().y);
        press(points.front().x, points.front().y);
        for (const auto& p : points) moveTo(p.x, p.y);
        release(points.back().x, points.back().y);
        frames(2);  // the note's file is written
    }
    std::string documents;
};

TEST_F(PhotoAlbumTest, PagesHoldThePhotosNewestFirst) {
    ASSERT_EQ(view().photosPerPage(), 4) << "a 480 by 320 screen has the two by two layout";
    struct Case {
        int photos, pages;
        std::vector<std::vector<long long>> shownByPage;  // what slots 1 to 4 show on each page
    };
    const Case cases[] = {
        {0, 1, {{0, 0, 0, 0}}},
        {1, 1, {{1, 0, 0, 0}}},
        {4, 1, {{4, 3, 2, 1}}},
        {5, 2, {{5, 4, 3, 2}, {1, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.photos) + " photos");
        stopGame();
        fs::remove_all(documents + "/camera");
        startGame();
        havePhotos(c.photos);
        key("c");
        EXPECT_EQ(album().isOpen(), c.photos > 0) << "no photos, no album";
        EXPECT_EQ(album().countPages(), c.pages);
        for (std::size_t page = 0; page < c.shownByPage.size(); ++page) {
            EXPECT_EQ(view().getPage(), static_cast<int>(page) + 1);
            for (int s = 1; s <= 4; ++s) EXPECT_EQ(shown(s), c.shownByPage[page][s - 1]) << "page " << page + 1 << " slot " << s;
            view().nextPage();
        }
        EXPECT_EQ(view().getPage(), 1) << "turning on from the last page wraps to the first";
        view().previousPage();
        EXPECT_EQ(view().getPage(), c.pages);
    }
}

TEST_F(PhotoAlbumTest, OpensFromTheHudAndTheKeyAndClosesForTheInventory) {
    havePhotos(2);
    frames(1);
    ASSERT_TRUE(hud().getButton("photoAlbum-closed")->isVisible());
    click(buttonCentre("photoAlbum-closed").x, buttonCentre("photoAlbum-closed").y);
    EXPECT_TRUE(album().isOpen());
    frames(8);
    EXPECT_FLOAT_EQ(view().group()->y, 0);
    EXPECT_FLOAT_EQ(view().group()->alpha, 1);
    EXPECT_TRUE(hud().getButton("photoAlbum-open")->isVisible());
    // A point on the open album is the album's, not the scene's.
    EXPECT_TRUE(album().positionInBounds(0, 0));

    // A photo taken with the album open keeps it open, on page 1, the new photo first.
    camera().takePhoto();
    EXPECT_FLOAT_EQ(view().group()->alpha, 0.01f) << "out of the picture";
    frames(1);
    EXPECT_TRUE(album().isOpen());
    EXPECT_FLOAT_EQ(view().group()->alpha, 1);
    EXPECT_EQ(slot(1).record(), camera().getPhoto(3));
    frames(40);

    key("i");
    EXPECT_FALSE(album().isOpen());
    key("c");
    EXPECT_TRUE(album().isOpen());
    Vantor::instance().Inventory->open();
    click(buttonCentre("inventory-open").x, buttonCentre("inventory-open").y);
    EXPECT_FALSE(album().isOpen()) << "the inventory button closes the album";
}

TEST_F(PhotoAlbumTest, StrokesInTheEditorBecomeNoteImagesAndClearRemovesThem) {
    havePhotos(1);
    openEditor();
    ASSERT_TRUE(slot(1).beingEdited());
    ASSERT_NE(slot(1).canvas(), nullptr);
    EXPECT_TRUE(album().positionInBounds(150, 100)) << "the editor covers the screen";
    EXPECT_FALSE(slot(1).button("clear")->isVisible()) << "no notes, no clear button";

    // A press that starts on a button draws nothing, even when it moves off it.
    const auto close = centreOf(*slot(1).button("editor-close")->group());
    hover(close.x, close.y);
    press(close.x, close.y);
    EXPECT_EQ(slot(1).strokePoints(), 0u);
    moveTo(0, 0);
    moveTo(10, 10);
    EXPECT_GT(slot(1).strokePoints(), 0u) << "off the button, the stroke starts";
    release(10, 10);
    frames(2);
    ASSERT_EQ(album().getNotes(*slot(1).record())->size(), 1u);

    hover(-40, -20);
    press(-40, -20);
    moveTo(-20, -10);
    EXPECT_EQ(vantor::Cursor::of(*Vantor::instance().SceneManager)->getState(), "pencil");
    moveTo(0, 0);
    moveTo(20, 10);
    release(20, 10);
    frames(2);
    EXPECT_EQ(vantor::Cursor::of(*Vantor::instance().SceneManager)->getState(), "default");
    const auto notes = album().getNotes(*slot(1).record());
    ASSERT_TRUE(notes);
    const long long time = slot(1).record()->time;
    EXPECT_EQ(*notes, (std::vector<std::string>{"camera/notes/" + std::to_string(time) + "-1.png",
                                                "camera/notes/" + std::to_string(time) + "-2.png"}));
    for (const auto& name : *notes) EXPECT_TRUE(fs::is_regular_file(documents + "/" + name)) << name;
    frames(1);
    EXPECT_TRUE(slot(1).button("editor-clear")->isVisible());

    const auto clear = centreOf(*slot(1).button("editor-clear")->group());
    hover(clear.x, clear.y);
    click(clear.x, clear.y);
    EXPECT_FALSE(album().getNotes(*slot(1).record()));
    for (const auto& name : *notes) EXPECT_FALSE(fs::exists(documents + "/" + name)) << name;
    EXPECT_TRUE(slot(1).beingEdited());
    EXPECT_NE(slot(1).canvas(), nullptr) << "a clean canvas to go on with";
}

TEST_F(PhotoAlbumTest, NotesClearedWhileTheirFileIsWrittenLeaveNoFileBehind) {
    struct Case {
        const char* what;
        std::function<void(Photo&)> act;
    };
    const std::vector<Case> cases = {
        {"cleared", [](Photo& photo) { photo.clearNotes(); }},
        {"deleted with its photo", [](Photo& photo) {
             const PhotoRecord record = *photo.record();
             photo.clearNotes(true);
             camera().deletePhoto(record);
         }},
        {"a new game", [](Photo&) {
             album().reset();
             camera().reset();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        camera().reset();
        album().reset();
        havePhotos(2);
        openEditor();
        ASSERT_NE(slot(1).canvas(), nullptr);
        hover(-40, -20);
        press(-40, -20);
        moveTo(-20, -10);
        release(-20, -10);
        ASSERT_EQ(album().pendingNotes(), 1) << "the note is still being written";
        const std::string note = album().getNotes(*slot(1).record())->front();
        c.act(slot(1));
        frames(3);
        EXPECT_EQ(album().pendingNotes(), 0);
        EXPECT_FALSE(fs::exists(documents + "/" + note)) << note;
        album().close();
        frames(8);
    }
}

TEST_F(PhotoAlbumTest, APhotoTakenInTheEditorLeavesItDrawingOnThePhotoItNowShows) {
    havePhotos(1);
    openEditor();
    ASSERT_NE(slot(1).canvas(), nullptr);

    camera().takePhoto();
    frames(40);
    ASSERT_EQ(camera().countPhotos(), 2);
    ASSERT_TRUE(album().isOpen());
    ASSERT_TRUE(slot(1).beingEdited());
    EXPECT_EQ(*slot(1).record(), *camera().getPhoto(2)) << "page 1, slot 1: the newest photo";
    EXPECT_NE(slot(1).canvas(), nullptr);
    hover(-40, -20);
    press(-40, -20);
    moveTo(-20, -10);
    release(-20, -10);
    frames(2);
    const auto notes = album().getNotes(*camera().getPhoto(2));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->size(), 1u);
}

TEST_F(PhotoAlbumTest, ClicksMeantForWhatCoversTheEditorDrawNothing) {
    havePhotos(1);
    openEditor();
    ASSERT_NE(slot(1).canvas(), nullptr);

    // A stroke under way when the title card comes keeps what was drawn before it.
    hover(-40, -20);
    press(-40, -20);
    moveTo(-20, -10);
    Vantor::instance().Chapters->goTo(0);
    frames(1);
    ASSERT_TRUE(Vantor::instance().Chapters->beingShown());
    moveTo(0, 0);
    release(0, 0);
    frames(2);
    ASSERT_TRUE(album().getNotes(*slot(1).record()));
    EXPECT_EQ(album().getNotes(*slot(1).record())->size(), 1u);
    EXPECT_EQ(slot(1).strokePoints(), 0u);

    // Clicks on the card itself draw nothing and save nothing.
    click(30, 30);
    click(-60, 40);
    frames(2);
    EXPECT_EQ(slot(1).strokePoints(), 0u);
    EXPECT_EQ(album().getNotes(*slot(1).record())->size(), 1u);
    EXPECT_EQ(vantor::Cursor::of(*Vantor::instance().SceneManager)->getState(), "default");
}

TEST_F(PhotoAlbumTest, DeletingTheLastPhotoTakesItsNotesClosesTheAlbumAndHidesItsButtons) {
    havePhotos(1);
    key("c");
    frames(8);
    const PhotoRecord photo = *slot(1).record();
    fs::create_directories(documents + "/camera/notes");
    std::ofstream(documents + "/camera/notes/1001-1.png") << "x";
    album().import(vantor::Json{{photo.filename, {"camera/notes/1001-1.png"}}});
    clickButton(slot(1), "delete");
    EXPECT_EQ(camera().countPhotos(), 0);
    EXPECT_FALSE(fs::exists(documents + "/" + photo.filename));
    EXPECT_FALSE(fs::exists(documents + "/camera/notes/1001-1.png"));
    EXPECT_FALSE(album().isOpen());
    frames(1);
    EXPECT_FALSE(hud().getButton("photoAlbum-open")->isVisible());
    EXPECT_FALSE(hud().getButton("photoAlbum-closed")->isVisible());
}

TEST_F(PhotoAlbumTest, APoppedOutPrintFollowsTheNotesTheAlbumClearsSavesAndDeletes) {
    havePhotos(1);
    const PhotoRecord photo = camera().getPhotos()[0];
    fs::create_directories(documents + "/camera/notes");
    const std::vector<std::uint8_t> red(8 * 8 * 4, 255);
    ASSERT_TRUE(platform::Capture::savePixels(red, 8, 8, "camera/notes/1001-1.png", platform::Directory::Documents));
    album().import(vantor::Json{{photo.filename, {"camera/notes/1001-1.png"}}});
    auto notesShown = [](const Photo& p) {
        return p.notesGroup() && p.notesGroup()->isVisible ? p.notesGroup()->children().size() : 0u;
    };
    key("c");
    frames(8);
    clickButton(slot(1), "popout");
    ASSERT_EQ(prints().size(), 1u);
    Photo& print = *prints()[0];
    frames(1);
    EXPECT_EQ(notesShown(print), 1u);

    // Cleared in the album: the print drops them too.
    key("c");
    frames(8);
    clickButton(slot(1), "clear");
    frames(1);
    EXPECT_FALSE(album().getNotes(photo));
    EXPECT_EQ(notesShown(print), 0u);

    // Notes drawn in the album show on the print once their files are written.
    clickButton(slot(1), "edit");
    frames(8);
    ASSERT_TRUE(slot(1).beingEdited());
    stroke({{-40, -20}, {-20, -10}, {0, 0}});
    stroke({{40, 20}, {20, 10}, {0, 30}});
    ASSERT_EQ(album().getNotes(photo)->size(), 2u);
    EXPECT_EQ(notesShown(print), 2u);
    const auto close = centreOf(*slot(1).button("editor-close")->group());
    hover(close.x, close.y);
    click(close.x, close.y);
    frames(8);
    ASSERT_FALSE(slot(1).beingEdited());

    // Deleted from the album: its notes go with it, the loose print keeps its picture.
    clickButton(slot(1), "delete");
    frames(1);
    EXPECT_EQ(camera().countPhotos(), 0);
    EXPECT_EQ(notesShown(print), 0u);
    EXPECT_NE(print.image(), nullptr);
}

TEST_F(PhotoAlbumTest, PrintsShowAPlaceholderUntilTheirPictureIsDecodedAndATurnedPageDropsTheOld) {
    havePhotos(5);
    // As in a window: frames do not wait for the worker.
    struct NoWaiting {
        NoWaiting() { platform::Runtime::setHeadlessBackgroundWaits(false); }
        ~NoWaiting() { platform::Runtime::setHeadlessBackgroundWaits(true); }
    } noWaiting;
    auto placeholderShown = [](const Photo& p) { return p.placeholder() && p.placeholder()->parent(); };
    key("c");
    // The frame that opened the album did not wait for a picture.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(slot(n).pictureLoading());
        EXPECT_EQ(slot(n).image(), nullptr);
        EXPECT_TRUE(placeholderShown(slot(n)));
        EXPECT_TRUE(slot(n).record());
    }
    // Turned before they came: page 2 holds the oldest photo alone, and nothing of page 1 lands.
    view().nextPage();
    frames(2);
    platform::Background::finishAll();
    ASSERT_FALSE(slot(1).pictureLoading());
    ASSERT_NE(slot(1).image(), nullptr);
    EXPECT_FALSE(placeholderShown(slot(1)));
    EXPECT_EQ(shown(1), 1);
    EXPECT_NE(slot(1).image()->texture()->source.find(slot(1).record()->filename), std::string::npos);
    for (int n = 2; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(slot(n).record());
        EXPECT_EQ(slot(n).image(), nullptr);
        EXPECT_FALSE(placeholderShown(slot(n)));
    }
}

TEST_F(PhotoAlbumTest, DesktopPhotosStayGreyAndBareUntilThePointerIsOverThem) {
    havePhotos(2);
    key("c");
    frames(8);
    hover(200, 140);  // off the album
    frames(1);
    ASSERT_NE(slot(1).image(), nullptr);
    EXPECT_FLOAT_EQ(slot(1).image()->effectParam("greyscale"), 1);
    EXPECT_FALSE(slot(1).button("edit")->isVisible());
    const auto at = centreOf(*slot(1).group());
    hover(at.x, at.y);
    frames(1);
    EXPECT_FLOAT_EQ(slot(1).image()->effectParam("greyscale"), 0);
    EXPECT_TRUE(slot(1).button("edit")->isVisible());
    EXPECT_FLOAT_EQ(slot(2).image()->effectParam("greyscale"), 1) << "only the photo under the pointer";

    stopGame();
    startGame("phone");
    platform::Runtime::setHeadlessFrameDrawing(false);
    havePhotos(2);
    key("c");
    frames(8);
    EXPECT_FLOAT_EQ(slot(2).image()->effectParam("greyscale"), 0) << "phones show them in colour";
    EXPECT_TRUE(slot(2).button("edit")->isVisible());
}

TEST_F(PhotoAlbumTest, TheHudTheBarTheFlashAndTheAlbumKeepToAWindowChangedAfterTheStart) {
    havePhotos(1);
    const int width = platform::Window::pixelWidth(), height = platform::Window::pixelHeight();
    struct Restore {
        int w, h;
        ~Restore() { platform::Window::setSize(w, h); }
    } restore{width, height};
    // Narrower than the window the views were built for: the content area now has bars above
    // and below, and none at the sides.
    platform::Window::setSize(960, 720);
    frames(2);
    const platform::Rect window = platform::Window::safeArea();
    ASSERT_LT(window.y, -1.0f);
    auto inside = [&](const platform::Node& node) {
        const auto b = node.contentBounds();
        return b.xMin >= window.x - 0.5f && b.xMax <= window.x + window.width + 0.5f && b.yMin >= window.y - 0.5f &&
               b.yMax <= window.y + window.height + 0.5f;
    };

    for (const auto& [key, button] : hud().buttons())
        if (button->isVisible()) {
            EXPECT_TRUE(inside(*button->group())) << key;
        }

    openBar();
    EXPECT_NEAR(bar().group()->contentBounds().yMax, window.y + window.height, 0.5f) << "on the bottom edge";

    camera().takePhoto();
    frames(1);
    const auto flash = camera().flash()->contentBounds();
    EXPECT_NEAR(flash.xMin, window.x, 0.5f);
    EXPECT_NEAR(flash.yMin, window.y, 0.5f);
    EXPECT_NEAR(flash.width(), window.width, 0.5f);
    EXPECT_NEAR(flash.height(), window.height, 0.5f);
    frames(40);

    key("c");
    frames(8);
    ASSERT_TRUE(album().isOpen());
    EXPECT_TRUE(inside(*view().group()));
    clickButton(slot(1), "edit");
    frames(8);
    ASSERT_TRUE(slot(1).beingEdited());
    ASSERT_NE(slot(1).image(), nullptr);
    const auto picture = slot(1).image()->contentBounds();
    EXPECT_NEAR(picture.width(), window.width, 0.5f) << "the editor's photo covers the window";
    EXPECT_NEAR(picture.height(), window.height, 0.5f);
    EXPECT_TRUE(inside(*slot(1).button("editor-close")->group()));
}

TEST_F(PhotoAlbumTest, APrintUnderTheOpenAlbumTakesNoClicks) {
    havePhotos(1);
    key("c");
    frames(8);
    clickButton(slot(1), "popout");
    ASSERT_EQ(prints().size(), 1u);
    Photo& print = *prints()[0];
    // The pointer rests on the print's close button as the album opens over it.
    const auto close = centreOf(*print.button("popout-close")->group());
    hover(close.x, close.y);
    frames(1);
    ASSERT_TRUE(print.button("popout-close")->isVisible());
    key("c");
    frames(8);
    ASSERT_TRUE(album().isOpen());
    ASSERT_TRUE(album().positionInBounds(close.x, close.y)) << "the page lies over the print";
    click(close.x, close.y);
    frames(1);
    EXPECT_EQ(prints().size(), 1u);
}

TEST_F(PhotoAlbumTest, APoppedOutPrintIsMovedTurnedAndResizedWithinItsLimits) {
    havePhotos(1);
    key("c");
    frames(8);
    clickButton(slot(1), "popout");
    EXPECT_FALSE(album().isOpen());
    ASSERT_EQ(prints().size(), 1u);
    Photo& print = *prints()[0];
    EXPECT_TRUE(print.poppedOut());
    EXPECT_NEAR(print.group()->xScale, 0.45f, 1e-4f);
    frames(1);

    // Moving: the print follows the pointer, keeping where it was held.
    const float x0 = print.group()->x, y0 = print.group()->y;
    hover(x0 + 10, y0 + 5);
    EXPECT_TRUE(album().positionInBounds(x0 + 10, y0 + 5)) << "a hotspot under the print cannot be picked";
    press(x0 + 10, y0 + 5);
    moveTo(x0 + 40, y0 - 15);
    moveTo(x0 + 70, y0 - 25);
    frames(1);
    EXPECT_FLOAT_EQ(print.group()->alpha, 0.5f);
    release(x0 + 70, y0 - 25);
    frames(1);
    EXPECT_NEAR(print.group()->x, x0 + 60, 0.01f);
    EXPECT_NEAR(print.group()->y, y0 - 30, 0.01f);
    EXPECT_FLOAT_EQ(print.group()->alpha, 1);

    // Turning: by the angle the pointer sweeps round the print's centre, without limit. In the
    // middle of the screen, so its buttons stay on it however it is turned.
    print.group()->x = print.group()->y = 0;
    frames(1);
    const platform::Point centre{print.group()->x, print.group()->y};
    auto drag = [&](const std::string& id, float dx, float dy) {
        hover(centre.x, centre.y);
        frames(1);
        const auto from = centreOf(*print.button(id)->group());
        hover(from.x, from.y);
        press(from.x, from.y);
        const platform::Point to{centre.x + (from.x - centre.x) * dx - (from.y - centre.y) * dy,
                                 centre.y + (from.x - centre.x) * dy + (from.y - centre.y) * dx};
        moveTo(to.x, to.y);
        frames(1);
        release(to.x, to.y);
        frames(1);
    };
    drag("rotate", 0, 1);  // a quarter turn clockwise of the pointer, whose cursor point sits a little off
    EXPECT_NEAR(print.group()->rotation, 90, 3.0f);
    // No limit: every further quarter turn turns it on (angles count the same modulo 360).
    for (int turn = 2; turn <= 5; ++turn) {
        drag("rotate", 0, 1);
        const float off = std::fmod(print.group()->rotation - 90.0f * static_cast<float>(turn) + 720.0f + 180.0f, 360.0f) - 180.0f;
        EXPECT_NEAR(off, 0, 3.0f * static_cast<float>(turn)) << "turn " << turn;
    }
    EXPECT_NEAR(print.group()->xScale, 0.45f, 1e-4f);

    // Resizing: by the change of distance from the centre over 200, between 0.25 and 0.85.
    print.group()->rotation = 0;
    drag("scale", 3, 0);
    EXPECT_NEAR(print.group()->xScale, 0.85f, 1e-4f) << "held at the largest size";
    drag("scale", 0.1f, 0);
    EXPECT_GE(print.group()->xScale, 0.25f);
    EXPECT_NEAR(print.group()->yScale, print.group()->xScale, 1e-6f);

    // Its close button puts it back.
    hover(centre.x, centre.y);
    frames(1);
    const auto closeAt = centreOf(*print.button("popout-close")->group());
    hover(closeAt.x, closeAt.y);
    click(closeAt.x, closeAt.y);
    frames(1);
    EXPECT_TRUE(prints().empty());
}

TEST_F(PhotoAlbumTest, TheFirstPhotoShownMakesTheScreenSizedOutlineOnceAndEveryPhotoIsMaskedByIt) {
    // Named after the screen in content units, written as numbers are: no decimals when whole.
    const struct {
        float width, height;
        const char* name;
    } names[] = {{640, 360, "photoAlbum_mask_640_360.jpg"}, {568.5f, 320, "photoAlbum_mask_568.5_320.jpg"}};
    for (const auto& n : names) EXPECT_EQ(Photo::maskFilename(n.width, n.height), n.name);

    const float w = platform::Window::visibleContentWidth(), h = platform::Window::visibleContentHeight();
    const std::string outline = documents + "/" + Photo::maskFilename(w, h);
    fs::remove(outline);
    havePhotos(2);
    EXPECT_FALSE(fs::exists(outline)) << "no photo shown yet";
    key("c");
    frames(8);
    ASSERT_TRUE(fs::exists(outline));

    // The screen at its pixels; each photo's image, notes and canvas masked by it, fitted to the
    // photo in each axis and mirrored (or not) on its own.
    for (int n : {1, 2}) {
        const auto& mask = slot(n).mask();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->width(), static_cast<float>(platform::Window::pixelWidth()));
        EXPECT_EQ(mask->height(), static_cast<float>(platform::Window::pixelHeight()));
        ASSERT_NE(slot(n).notesGroup(), nullptr);
        EXPECT_EQ(slot(n).notesGroup()->mask(), mask);
        EXPECT_NEAR(std::abs(slot(n).notesGroup()->maskScaleX) * mask->width(), w, 1e-3f);
        EXPECT_NEAR(std::abs(slot(n).notesGroup()->maskScaleY) * mask->height(), h, 1e-3f);
    }
    EXPECT_EQ(slot(1).mask()->texture(), slot(2).mask()->texture()) << "one file, read once";

    // Made once: a print popped out later uses the file as it stands and leaves it alone.
    const std::vector<std::uint8_t> grey(64 * 36 * 4, 200);
    ASSERT_TRUE(platform::Capture::savePixels(grey, 64, 36, Photo::maskFilename(w, h), platform::Directory::Documents,
                                              platform::Capture::Format::Jpeg));
    platform::ImageNode::purgeCache();
    const auto written = fs::last_write_time(outline);
    clickButton(slot(1), "popout");
    ASSERT_EQ(prints().size(), 1u);
    ASSERT_NE(prints()[0]->mask(), nullptr);
    EXPECT_EQ(prints()[0]->mask()->width(), 64);
    EXPECT_EQ(fs::last_write_time(outline), written);
}

// Played without a mouse: a print out on the scene is a focus target wherever it landed, its
// buttons join once the pointer rests on it, and its close button puts it back.
TEST_F(PhotoAlbumTest, KeyboardPlayReachesAPrintAndItsButtons) {
    stopGame();
    using Part = testsupport::AppPart;
    testsupport::TestApp::start({Part::Puzzles, Part::SceneManager, Part::AudioManager, Part::Captions,
                                 Part::Inventory, Part::Flags, Part::Settings, Part::Camera, Part::PhotoAlbum,
                                 Part::Chapters, Part::KeyboardPlay});
    platform::Runtime::setHeadlessFrameDrawing(false);
    auto& app = Vantor::instance();
    app.Settings->set(vantor::KeyboardPlay::kSetting, true);
    vantor::KeyboardPlay& keys = *app.KeyboardPlay;
    auto ids = [&] {
        std::vector<std::string> found;
        for (const auto& t : keys.targets()) found.push_back(t.id);
        return found;
    };
    auto has = [&](const std::string& id) {
        const auto all = ids();
        return std::find(all.begin(), all.end(), id) != all.end();
    };
    havePhotos(1);
    key("c");
    frames(8);
    EXPECT_TRUE(has("photo1"));
    clickButton(slot(1), "popout");
    ASSERT_EQ(prints().size(), 1u);
    Photo& print = *prints()[0];
    print.group()->x = 60;
    print.group()->y = -20;
    hover(-250, 130);  // off the print
    frames(1);
    EXPECT_FALSE(has("photo1")) << "the album closed";
    EXPECT_TRUE(has("print1"));
    EXPECT_FALSE(has("popout-close")) << "a print's buttons show only under the pointer";

    for (std::size_t i = 0; i < ids().size() && !(keys.focused() && keys.focused()->id == "print1"); ++i)
        keys.cycle(true);
    ASSERT_TRUE(keys.focused());
    ASSERT_EQ(keys.focused()->id, "print1");
    frames(2);  // the pointer rests on it
    EXPECT_TRUE(has("popout-close"));
    EXPECT_TRUE(has("rotate"));
    keys.move(vantor::KeyboardPlay::Direction::Up);
    ASSERT_TRUE(keys.focused());
    EXPECT_EQ(keys.focused()->id, "popout-close");
    frames(1);
    keys.pressFocused(true);
    frames(1);
    keys.pressFocused(false);
    frames(2);
    EXPECT_TRUE(prints().empty());
    EXPECT_FALSE(has("print1"));
}

}  // namespace
