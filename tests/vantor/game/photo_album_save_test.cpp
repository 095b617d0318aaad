// The album's notes in the save file: through a restart and a new game, what a saved map may
// name, and a print whose notes images are missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/Window.h"
#include "platform/display/Shapes.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/game/Camera.h"
#include "vantor/game/GameWorld.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/ui/Photo.h"
#include "vantor/ui/PhotoAlbumView.h"

namespace fs = std::filesystem;
using vantor::Json;
using vantor::PhotoRecord;

namespace {

class PhotoAlbumSaveTest : public gametest::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        startFullGame();
        frames(1);
    }
    static vantor::Camera& camera() { return *vantor::Vantor::instance().Camera; }
    static vantor::PhotoAlbum& album() { return *vantor::Vantor::instance().PhotoAlbum; }
    void makeFile(const std::string& path, const std::string& contents = "x") const {
        fs::create_directories(fs::path(documents + "/" + path).parent_path());
        writeDocument(path, contents);
    }
    [[nodiscard]] Json savedNotes() const {
        auto save = Json::parse(readDocument("game.save"), nullptr, false);
        return save.is_object() && save.contains("photoAlbum") ? save["photoAlbum"] : Json();
    }
    // A real photo with one stroke's note drawn on a canvas of the print.
    PhotoRecord photoWithANote() {
        key("space");
        frames(1);
        EXPECT_EQ(camera().countPhotos(), 1);
        const PhotoRecord photo = camera().getPhotos()[0];
        auto canvas = platform::Group::create();
        auto line = platform::LineNode::create({{-20, -10}, {30, 15}});
        line->strokeWidth = 2;
        line->strokeColour = {1, 0, 0, 1};
        canvas->insert(line);
        canvas->x = platform::Window::contentCentreX();
        canvas->y = platform::Window::contentCentreY();
        platform::Stage::root()->insert(canvas);
        album().saveNotes(photo, canvas);
        frames(1);
        canvas->removeSelf();
        return photo;
    }
};

TEST_F(PhotoAlbumSaveTest, NotesSurviveARestartAndANewGameDeletesThem) {
    record("camera");
    const PhotoRecord photo = photoWithANote();
    const std::string note = "camera/notes/" + std::to_string(photo.time) + "-1.png";
    EXPECT_EQ(recorded("camera", "notesSaved").size(), 1u);
    EXPECT_TRUE(documentExists(note));
    EXPECT_EQ(savedNotes(), (Json{{photo.filename, {note}}})) << "a written note saves";

    restart();
    frames(1);
    ASSERT_TRUE(album().getNotes(photo));
    EXPECT_EQ(*album().getNotes(photo), std::vector<std::string>{note});
    // The album's first slot shows the print with its note over it.
    album().open();
    frames(1);  // its picture and note are decoded off the main thread
    auto& slot = *vantor::PhotoAlbumView::of(album())->slots()[0];
    ASSERT_EQ(slot.record(), photo);
    EXPECT_EQ(slot.notesGroup()->numChildren(), 1u);

    vantor::Vantor::instance().SaveManager->reset();
    EXPECT_FALSE(album().getNotes(photo));
    EXPECT_FALSE(documentExists(note));
    EXPECT_EQ(savedNotes(), Json::object());
}

TEST_F(PhotoAlbumSaveTest, ASavedMapKeepsOnlyTheAlbumsOwnNamesAndClearingDeletesNothingElse) {
    makeFile("keep.png", "mine");
    makeFile("camera/notes/5-1.png");
    album().import(Json{
        {"camera/photos/5.jpg", {"camera/notes/5-1.png", "keep.png", "camera/notes/../../keep.png", 7}},
        {"game.save", {"camera/notes/6-1.png"}},
        {"camera/photos/6.jpg", "camera/notes/6-1.png"},
    });
    EXPECT_EQ(album().exportData(), (Json{{"camera/photos/5.jpg", {"camera/notes/5-1.png"}}}));
    EXPECT_EQ(consoleLinesWith("not the album's"), 5);
    album().clearNotes(PhotoRecord{5, "camera/photos/5.jpg", "x"});
    EXPECT_FALSE(documentExists("camera/notes/5-1.png"));
    EXPECT_EQ(readDocument("keep.png"), "mine");
    EXPECT_EQ(readDocument("game.save").empty(), false);

    album().import(std::nullopt);
    EXPECT_EQ(album().exportData(), Json::object()) << "nothing given keeps the map as it is";
}

TEST_F(PhotoAlbumSaveTest, APrintWithAMissingNoteShowsWithoutItAndKeepsTheOthers) {
    const PhotoRecord photo = photoWithANote();
    makeFile("camera/notes/" + std::to_string(photo.time) + "-3.png", "not a picture");
    album().import(Json{{photo.filename,
                         {"camera/notes/" + std::to_string(photo.time) + "-1.png",
                          "camera/notes/" + std::to_string(photo.time) + "-2.png",
                          "camera/notes/" + std::to_string(photo.time) + "-3.png"}}});
    // (The album's own page has shown it already.)
    const int missingBefore = consoleLinesWith(std::to_string(photo.time) + "-2.png");
    const int brokenBefore = consoleLinesWith(std::to_string(photo.time) + "-3.png");
    vantor::Photo print(platform::Stage::root(), 240, 160, 0, 0);
    print.refresh(std::optional<PhotoRecord>(photo));
    frames(1);
    EXPECT_NE(print.image(), nullptr);
    EXPECT_EQ(print.notesGroup()->numChildren(), 1u) << "the readable note still shows";
    // One line for each note that cannot show (this fixture has no album art either).
    EXPECT_EQ(consoleLinesWith(std::to_string(photo.time) + "-2.png") - missingBefore, 1);
    EXPECT_EQ(consoleLinesWith(std::to_string(photo.time) + "-3.png") - brokenBefore, 1);

    // A photo file that is not a JPEG shows the paper without the picture.
    writeDocument(photo.filename, "PNG pretending");
    print.refresh(std::optional<PhotoRecord>(photo));
    EXPECT_EQ(print.image(), nullptr);
    EXPECT_EQ(consoleLinesWith("is not a JPEG"), 1);
    print.destroy();
}

}  // namespace
