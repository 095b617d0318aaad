// The camera in a running game with its save file: photos as files and records, the save
// through a restart, what a saved list may name, deleting, resetting, and when the key is
// ignored.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Background.h"
#include "platform/core/Runtime.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/GameWorld.h"
#include "vantor/ui/HUD.h"

namespace fs = std::filesystem;
using vantor::Camera;
using vantor::Json;
using vantor::PhotoRecord;

namespace {

// Every test begins with the managers running and one frame played. Photos are judged from three
// sides: the camera's own list, the files in the documents folder and the "camera" part of the
// save.
class CameraTest : public gametest::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        startFullGame();
        frames(1);
    }
    static Camera& camera() { return *vantor::Vantor::instance().Camera; }
    static vantor::SaveManager& saves() { return *vantor::Vantor::instance().SaveManager; }

    // The space key as a player presses it, and the frame that brings the written file.
    void snap() {
        // The press leaves the photo pending and the frame after it brings the record. That one
        // frame is enough because headless runs wait for background work; with the waiting turned
        // off, use Background::finishAll() instead.
        key("space");
        frames(1);
    }
    // Past the flash, so the camera takes the next photo.
    static void waitOutFlash() { frames(40); }

    [[nodiscard]] Json savedPhotos() const {
        // Parsing with exceptions off turns a missing or broken save into a value that is not an
        // object, so the result is null. An empty photo list comes back as an empty array, and
        // tests can tell the two apart.
        auto save = Json::parse(readDocument("game.save"), nullptr, false);
        return save.is_object() && save.contains("camera") ? save["camera"] : Json();
    }
    [[nodiscard]] bool isJpeg(const std::string& path) const {
        const std::string bytes = readDocument(path);
        // A JPEG begins with the bytes FF D8 FF. The casts are needed because char may be signed,
        // and 0xFF would then be read as -1 and never match.
        return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
               static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
    }
    // Creates the parent folders first, since writeDocument() does not.
    void makeFile(const std::string& path, const std::string& contents = "x") const {
        fs::create_directories(fs::path(documents + "/" + path).parent_path());
        writeDocument(path, contents);
    }
};

TEST_F(CameraTest, APhotoIsAJpegWithItsRecordInTheSaveAndSurvivesARestart) {
    // Recording starts before the photo, so that the events on both sides of it are caught.
    record("camera");
    EXPECT_TRUE(fs::is_directory(documents + "/camera/photos"));
    EXPECT_TRUE(fs::is_directory(documents + "/camera/notes"));

    snap();
    ASSERT_EQ(camera().countPhotos(), 1);
    // A copy, because the restart below replaces the camera and its list.
    const PhotoRecord photo = camera().getPhotos()[0];
    EXPECT_EQ(photo.scene, "fixture/links/a") << "the scene's name, slashes and all";
    EXPECT_EQ(photo.filename, "camera/photos/" + std::to_string(photo.time) + ".jpg");
    EXPECT_TRUE(isJpeg(photo.filename));
    // getPhoto() counts from 1, while the list counts from 0: with one photo, 0 and 2 are both out
    // of range.
    EXPECT_EQ(camera().getPhoto(1), photo);
    EXPECT_EQ(camera().getPhoto(0), std::nullopt);
    EXPECT_EQ(camera().getPhoto(2), std::nullopt);
    EXPECT_EQ(recorded("camera", "prePhoto").size(), 1u);
    EXPECT_EQ(recorded("camera", "postPhoto").size(), 1u);
    // Checked before the restart; afterwards it could not be told whether the photo was saved when
    // taken or on quitting.
    EXPECT_EQ(savedPhotos(), Json::array({photo.toJson()})) << "the photo is saved when it is taken";

    restart();
    frames(1);
    EXPECT_EQ(camera().getPhotos(), std::vector<PhotoRecord>{photo});
}

TEST_F(CameraTest, FramesThatDoNotWaitGetTheRecordOnceTheFileIsWholeAndQuittingFinishesIt) {
    // As in a window: frames go on while the pixels come back and the worker writes the file.
    struct NoWaiting {
        // The setting belongs to the whole process. Restoring it in a destructor also covers an
        // ASSERT that leaves the test early, which would otherwise change the tests that follow.
        NoWaiting() { platform::Runtime::setHeadlessBackgroundWaits(false); }
        ~NoWaiting() { platform::Runtime::setHeadlessBackgroundWaits(true); }
    } noWaiting;
    key("space");
    EXPECT_EQ(camera().pendingPhotos(), 1);
    frames(3);  // the game goes on meanwhile
    // How far the photo has come after three frames depends on timing, so nothing is checked until
    // all background work is finished.
    platform::Background::finishAll();
    ASSERT_EQ(camera().countPhotos(), 1);
    EXPECT_EQ(camera().pendingPhotos(), 0);
    const PhotoRecord first = camera().getPhotos()[0];
    EXPECT_TRUE(isJpeg(first.filename));
    EXPECT_EQ(savedPhotos(), Json::array({first.toJson()}));

    // A photo still on its way when the game quits is finished and saved first.
    waitOutFlash();
    key("space");
    EXPECT_EQ(camera().countPhotos(), 1);
    EXPECT_EQ(camera().pendingPhotos(), 1);
    // The second photo is still pending here, so its record can reach the next run only if
    // stopping finishes the file and saves it.
    restart();
    frames(1);
    ASSERT_EQ(camera().countPhotos(), 2);
    EXPECT_TRUE(isJpeg(camera().getPhotos()[1].filename));
}

TEST_F(CameraTest, TwoPressesWithinTheFlashTakeOnePhotoAndPhotosInOneSecondGetTheirOwnFiles) {
    snap();
    key("space");  // 83 ms later: still flashing
    frames(1);
    EXPECT_EQ(camera().countPhotos(), 1);
    EXPECT_TRUE(camera().isBusy());
    waitOutFlash();
    EXPECT_FALSE(camera().isBusy());
    snap();
    waitOutFlash();
    snap();
    ASSERT_EQ(camera().countPhotos(), 3);
    // Headless play runs far faster than the wall clock: these all fall in a second or two.
    std::vector<std::string> files;
    for (const auto& p : camera().getPhotos()) {
        // The name follows from the time alone. Photos taken within the same second can therefore
        // have files of their own only if their recorded times differ too.
        EXPECT_EQ(p.filename, PhotoRecord::filenameFor(p.time));
        EXPECT_TRUE(documentExists(p.filename)) << p.filename;
        files.push_back(p.filename);
    }
    EXPECT_NE(files[0], files[1]);
    EXPECT_NE(files[1], files[2]);
    EXPECT_NE(files[0], files[2]);
}

TEST_F(CameraTest, ASavedListKeepsOnlyRecordsWhoseFilesTheCameraMadeAndStillHas) {
    // These files exist so that a record is dropped for one reason at a time: notes.jpg is there
    // but lies outside the photos folder, and the three faulty entries for 300.jpg fail on their
    // form, with a time that is text, no time, or a bare string.
    makeFile("camera/photos/100.jpg");
    makeFile("camera/photos/300.jpg");
    makeFile("notes.jpg");
    const Json saved = Json::array({
        {{"time", 100}, {"filename", "camera/photos/100.jpg"}, {"scene", "fixture/links/a"}},
        {{"time", 200}, {"filename", "camera/photos/200.jpg"}, {"scene", "fixture/links/a"}},  // missing
        {{"time", 1}, {"filename", "game.save"}, {"scene", "x"}},
        {{"time", 2}, {"filename", "camera/photos/../../game.save"}, {"scene", "x"}},
        {{"time", 3}, {"filename", "notes.jpg"}, {"scene", "x"}},
        {{"time", 4}, {"filename", "/etc/passwd.jpg"}, {"scene", "x"}},
        {{"time", "300"}, {"filename", "camera/photos/300.jpg"}, {"scene", "x"}},  // time is text
        {{"filename", "camera/photos/300.jpg"}, {"scene", "x"}},
        "camera/photos/300.jpg",
        {{"time", 300}, {"filename", "camera/photos/300.jpg"}, {"scene", "chapter1/pool"}},
    });
    // Starting the game may already have printed lines, so only the growth is counted: ten entries
    // less the two kept makes eight.
    const int before = static_cast<int>(console.size());
    camera().import(saved);
    ASSERT_EQ(camera().countPhotos(), 2);
    EXPECT_EQ(camera().getPhotos()[0].filename, "camera/photos/100.jpg");
    // The good record for 300.jpg is kept although faulty entries before it name the same file.
    EXPECT_EQ(camera().getPhotos()[1].scene, "chapter1/pool");
    EXPECT_EQ(static_cast<int>(console.size()) - before, 8) << "one line for each record dropped";
    EXPECT_EQ(consoleLinesWith("camera/photos/200.jpg"), 1);

    // Nothing given keeps the list; anything else that is not a list empties it.
    camera().import(std::nullopt);
    EXPECT_EQ(camera().countPhotos(), 2);
    camera().import(Json::object());
    EXPECT_EQ(camera().countPhotos(), 0);
}

TEST_F(CameraTest, DeletingRemovesTheNewestRecordOfThatFileAndTheFileItself) {
    makeFile("camera/photos/7.jpg");
    makeFile("camera/photos/8.jpg");
    camera().import(Json::array({
        {{"time", 7}, {"filename", "camera/photos/7.jpg"}, {"scene", "first"}},
        {{"time", 8}, {"filename", "camera/photos/8.jpg"}, {"scene", "second"}},
        {{"time", 7}, {"filename", "camera/photos/7.jpg"}, {"scene", "third"}},
    }));
    record("camera");
    camera().deletePhoto(std::nullopt);
    // No record names this file, so the call changes nothing and sends no event, just like the
    // empty one above.
    camera().deletePhoto(PhotoRecord{9, "camera/photos/9.jpg", "nowhere"});
    EXPECT_TRUE(recorded("camera").empty()) << "nothing to delete, nothing said";
    EXPECT_EQ(camera().countPhotos(), 3);

    // The scene "any" matches no record, so the scene plays no part in the search. Two records
    // name 7.jpg; the later one, "third", goes and "first" stays in the list, although the file
    // itself is deleted.
    camera().deletePhoto(PhotoRecord{7, "camera/photos/7.jpg", "any"});
    ASSERT_EQ(camera().countPhotos(), 2);
    EXPECT_EQ(camera().getPhotos()[0].scene, "first");
    EXPECT_EQ(camera().getPhotos()[1].scene, "second");
    EXPECT_FALSE(documentExists("camera/photos/7.jpg"));
    EXPECT_TRUE(documentExists("camera/photos/8.jpg"));
    EXPECT_EQ(recorded("camera", "photoDeleted").size(), 1u);
    EXPECT_EQ(savedPhotos().size(), 2u) << "a deletion saves";
}

TEST_F(CameraTest, ANewGameDeletesEveryPhotoAndNoteButNothingElse) {
    snap();
    makeFile("camera/notes/5-1.png");
    makeFile("camera/elsewhere/old.jpg");
    makeFile("keep.txt", "mine");
    ASSERT_EQ(camera().countPhotos(), 1);
    // A reset clears the whole camera folder, other subfolders included, and leaves photos and
    // notes in place but empty. Documents outside that folder are not touched.
    saves().reset();
    EXPECT_EQ(camera().countPhotos(), 0);
    EXPECT_TRUE(fs::is_empty(documents + "/camera/photos"));
    EXPECT_TRUE(fs::is_empty(documents + "/camera/notes"));
    EXPECT_FALSE(fs::exists(documents + "/camera/elsewhere"));
    EXPECT_EQ(readDocument("keep.txt"), "mine");
    // An empty array, not null: the reset has written a save with an empty photo list.
    EXPECT_EQ(savedPhotos(), Json::array());
}

TEST_F(CameraTest, APhotoStillBeingWrittenWhenANewGameStartsIsDropped) {
    // The key alone, without the frame that snap() adds, keeps the photo pending while the reset
    // runs.
    key("space");
    ASSERT_EQ(camera().pendingPhotos(), 1);
    saves().reset();
    // Gives a late result the chance to arrive, so the checks below would see a record or file
    // that slipped into the new game.
    frames(1);
    EXPECT_EQ(camera().pendingPhotos(), 0);
    EXPECT_EQ(camera().countPhotos(), 0);
    EXPECT_TRUE(fs::is_empty(documents + "/camera/photos")) << "the old game's file was left behind";
}

TEST_F(CameraTest, TheKeyIsIgnoredUnderTheChapterCard) {
    auto& chapters = *vantor::Vantor::instance().Chapters;
    chapters.goTo(0);
    ASSERT_TRUE(chapters.beingShown());
    snap();
    EXPECT_EQ(camera().countPhotos(), 0);
    // An ignored press must not start the flash either, or the camera would refuse the next real
    // photo for a while.
    EXPECT_FALSE(camera().isBusy());
    EXPECT_EQ(camera().pendingPhotos(), 0);
}

TEST_F(CameraTest, AFolderThatCannotBeWrittenGivesNoPhotoAndLosesNothingSaved) {
    snap();
    ASSERT_EQ(camera().countPhotos(), 1);
    const Json before = savedPhotos();
    // The photos folder is replaced by a file: nothing can be written into it.
    fs::remove_all(documents + "/camera/photos");
    writeDocument("camera/photos", "not a folder");
    // Without this wait the press below would be ignored as falling within the flash, and no write
    // would be tried.
    waitOutFlash();
    const int errorsBefore = consoleLinesWith("cannot write");
    record("camera");
    snap();
    EXPECT_EQ(camera().countPhotos(), 1);
    EXPECT_EQ(consoleLinesWith("cannot write") - errorsBefore, 1);
    // The event that ends a photo is sent after a failed write too, and the HUD is visible again.
    EXPECT_EQ(recorded("camera", "postPhoto").size(), 1u) << "the interface must come back";
    EXPECT_FALSE(vantor::HUD::of(*vantor::Vantor::instance().SceneManager)->isHidden());
    // The first photo's file went with the folder, yet its record stays in the list and in the
    // save: a failed photo changes neither.
    EXPECT_EQ(savedPhotos(), before);
}

}  // namespace
