/*
 * Checks file storage against real folders: reading and writing, replacing a file in one step,
 * keeping paths inside their directory, and listing and removing folders. Storage's directories
 * are shared by the whole process, so each test points Documents and Temporary into a fresh folder
 * and puts all of them back at the end. A failing call is expected to return an empty or false
 * result and to print one line beginning with "File error: ", which the tests count by capturing
 * the console. Many results are also checked through the file system itself, so that Storage is
 * not its own witness.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/ConsoleCapture.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"

namespace fs = std::filesystem;
using platform::Directory;
using platform::Storage;

namespace {

// Each test gets its own directories and puts the shared ones back afterwards.
class StorageTest : public ::testing::Test {
protected:
    // The documents folder is not created here; setting the directory has to do that, and the
    // tests rely on it.
    void SetUp() override {
        for (int i = 0; i < 4; ++i) _saved[i] = Storage::directory(static_cast<Directory>(i));
        _root = testsupport::makeTempDir("storage-test");
        _docs = _root + "/documents";
        Storage::setDirectory(Directory::Documents, _docs);
        Storage::setDirectory(Directory::Temporary, _root + "/tmp");
    }
    // The shared directories are put back first, so Storage no longer points into the folder when
    // it is deleted.
    void TearDown() override {
        for (int i = 0; i < 4; ++i) Storage::setDirectory(static_cast<Directory>(i), _saved[i]);
        fs::remove_all(_root);
    }
    // Reads the bytes without going through Storage, so a mistake made alike in writing and
    // reading would still show.
    std::string readRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Indexed by the numeric value of Directory, 0 to 3.
    std::array<std::string, 4> _saved;
    std::string _root;
    std::string _docs;
};

TEST_F(StorageTest, WritableDirectoriesAreCreatedWhenSet) {
    EXPECT_TRUE(fs::is_directory(_docs));
    EXPECT_TRUE(fs::is_directory(_root + "/tmp"));
    // Several levels are missing, so the parents must be made as well, and the slashes at the end
    // must not stay in the stored path.
    Storage::setDirectory(Directory::Caches, _root + "/caches/deep///");
    EXPECT_EQ(Storage::directory(Directory::Caches), _root + "/caches/deep");
    EXPECT_TRUE(fs::is_directory(_root + "/caches/deep"));
}

TEST_F(StorageTest, WriteReadAppendRemoveRoundTrip) {
    // Five bytes with a NUL in the middle and one that is not valid text. The length is given
    // because the string would otherwise end after the first letter.
    const std::string binary("a\0b\xff\n", 5);
    ASSERT_TRUE(Storage::write("save.txt", Directory::Documents, binary));
    EXPECT_EQ(Storage::read("save.txt", Directory::Documents), binary);
    ASSERT_TRUE(Storage::append("save.txt", Directory::Documents, "tail"));
    EXPECT_EQ(Storage::read("save.txt", Directory::Documents), binary + "tail");
    EXPECT_TRUE(Storage::write("save.txt", Directory::Documents, "short"));
    EXPECT_EQ(readRaw(_docs + "/save.txt"), "short");  // write truncates

    ASSERT_TRUE(Storage::append("log.txt", Directory::Documents, "first"));  // append creates
    EXPECT_EQ(Storage::read("log.txt", Directory::Documents), "first");

    EXPECT_TRUE(Storage::isFile("save.txt", Directory::Documents));
    EXPECT_TRUE(Storage::remove("save.txt", Directory::Documents));
    EXPECT_FALSE(Storage::isFile("save.txt", Directory::Documents));
    EXPECT_FALSE(fs::exists(_docs + "/save.txt"));
}

TEST_F(StorageTest, FailuresGiveNothingAndOneConsoleLine) {
    // Gives the cases that read or remove "folder" a real directory to be refused on, rather than
    // a missing name.
    ASSERT_TRUE(Storage::makeDirectory("folder", Directory::Documents));
    struct Case {
        const char* what;
        std::function<bool()> call;  // true when the call (wrongly) succeeded
    };
    const std::vector<Case> cases = {
        {"read missing", [] { return Storage::read("missing.json", Directory::Documents).has_value(); }},
        {"read directory", [] { return Storage::read("folder", Directory::Documents).has_value(); }},
        {"write into missing folder",
         [] { return Storage::write("no/such/file", Directory::Documents, "x"); }},
        {"remove missing", [] { return Storage::remove("missing.json", Directory::Documents); }},
        {"remove directory", [] { return Storage::remove("folder", Directory::Documents); }},
        {"rename missing", [] { return Storage::rename("missing", "other", Directory::Documents); }},
        {"list missing", [] { return !Storage::list("missing", Directory::Documents).empty(); }},
    };
    for (const auto& c : cases) {
        // A new capture in each round, so the count covers this one call.
        testsupport::ConsoleCapture console;
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(console.linesWith("File error: "), 1) << c.what << ": " << console.finish();
    }
    // The opposite mix-up: removeDirectory is given a plain file and must leave it alone.
    ASSERT_TRUE(Storage::write("plain", Directory::Documents, "x"));
    testsupport::ConsoleCapture console;
    EXPECT_FALSE(Storage::removeDirectory("plain", Directory::Documents));
    EXPECT_EQ(console.linesWith("File error: "), 1);
    EXPECT_TRUE(fs::exists(_docs + "/plain"));
    // The folder is still there after remove was refused on it above.
    EXPECT_TRUE(fs::is_directory(_docs + "/folder"));
}

TEST_F(StorageTest, PathsThatLeaveTheirDirectoryAreRefused) {
    // The target folder really exists, so a path that got through would succeed and leave a trace
    // to find.
    fs::create_directories(_root + "/outside");
    // Several of these enter folders first and then climb out: "a/../../outside/x" goes into a,
    // back to documents, up to the root and so to outside/x. Refusing only a leading ".." would
    // miss it.
    const std::vector<std::string> escaping = {
        "..",
        "../outside/x",
        "a/../../outside/x",
        "a/b/../../../outside/x",
        "./../outside/x",
        "/etc/passwd",
        _root + "/outside/x",
        std::string("..\0/x", 5),  // the C library would stop at the NUL and see ".."
    };
    for (const auto& path : escaping) {
        // The capture spans all eight calls below, each of which must refuse the path and print
        // one line of its own, hence the 8.
        testsupport::ConsoleCapture console;
        EXPECT_FALSE(Storage::pathFor(path, Directory::Documents)) << path;
        EXPECT_FALSE(Storage::write(path, Directory::Documents, "x")) << path;
        EXPECT_FALSE(Storage::append(path, Directory::Documents, "x")) << path;
        EXPECT_FALSE(Storage::writeAtomically(path, Directory::Documents, "x")) << path;
        EXPECT_FALSE(Storage::read(path, Directory::Documents)) << path;
        EXPECT_FALSE(Storage::makeDirectory(path, Directory::Documents)) << path;
        EXPECT_FALSE(Storage::removeDirectory(path, Directory::Documents)) << path;
        EXPECT_FALSE(Storage::rename("inside", path, Directory::Documents)) << path;
        EXPECT_EQ(console.linesWith("File error: "), 8) << path;
    }
    // No call wrote anything into the folder next door.
    EXPECT_TRUE(fs::is_empty(_root + "/outside"));
    // The path ".." names the folder that holds documents and tmp, so tmp would be gone had
    // removeDirectory followed it.
    EXPECT_TRUE(fs::exists(_root + "/tmp"));
}

TEST_F(StorageTest, PathsThatStayInsideAreNormalised) {
    // Nothing named here exists on disk, so the paths have to be worked out from their text alone:
    // "a/b/../../c/" enters two folders, leaves both and ends as "c".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", _docs},
        {".", _docs},
        {"a/b.txt", _docs + "/a/b.txt"},
        {"./a//b.txt", _docs + "/a/b.txt"},
        {"a/../b.txt", _docs + "/b.txt"},
        {"a/b/../../c/", _docs + "/c"},
        {"..a/b..", _docs + "/..a/b.."},  // dots inside a name are just a name
    };
    for (const auto& [relative, expected] : cases)
        EXPECT_EQ(Storage::pathFor(relative, Directory::Documents), expected) << relative;
}

TEST_F(StorageTest, UnsetDirectoryIsRefused) {
    Storage::setDirectory(Directory::Caches, "");
    testsupport::ConsoleCapture console;
    EXPECT_FALSE(Storage::pathFor("x", Directory::Caches));
    EXPECT_FALSE(Storage::write("x", Directory::Caches, "data"));
    // One line for each of the two refused calls.
    EXPECT_EQ(console.linesWith("File error: "), 2);
}

TEST_F(StorageTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(Storage::write("game.save", Directory::Documents, "old"));
    // The new text is longer than the old and must replace the whole of it.
    ASSERT_TRUE(Storage::writeAtomically("game.save", Directory::Documents, "new contents"));
    EXPECT_EQ(readRaw(_docs + "/game.save"), "new contents");
    ASSERT_TRUE(Storage::writeAtomically("fresh.save", Directory::Documents, ""));
    EXPECT_TRUE(Storage::isFile("fresh.save", Directory::Documents));
    // The list holds exactly the two saves, so no helper file was left beside them.
    EXPECT_EQ(Storage::list("", Directory::Documents), (std::vector<std::string>{"fresh.save", "game.save"}));
}

TEST_F(StorageTest, FailedAtomicWriteKeepsTheTargetAndCleansUp) {
    // A directory in the way makes the final rename fail after the data was written.
    ASSERT_TRUE(Storage::makeDirectory("game.save/kept", Directory::Documents));
    testsupport::ConsoleCapture console;
    EXPECT_FALSE(Storage::writeAtomically("game.save", Directory::Documents, "new"));
    // The failure is reported once, though cleaning up follows it.
    EXPECT_EQ(console.linesWith("File error: "), 1);
    // What stood in the way is untouched, including the folder inside it.
    EXPECT_TRUE(fs::is_directory(_docs + "/game.save/kept"));
    // The data had already been written under another name by then, and that file must be gone
    // again.
    EXPECT_EQ(Storage::list("", Directory::Documents), std::vector<std::string>{"game.save"});

    // Here the parent folder is missing, so there is nowhere to write the data. The list
    // afterwards shows that the folder was not created on the way.
    EXPECT_FALSE(Storage::writeAtomically("missing/game.save", Directory::Documents, "new"));
    EXPECT_EQ(Storage::list("", Directory::Documents), std::vector<std::string>{"game.save"});
}

TEST_F(StorageTest, RenameMovesAndReplaces) {
    ASSERT_TRUE(Storage::makeDirectory("camera/photos", Directory::Documents));
    ASSERT_TRUE(Storage::write("a.part", Directory::Documents, "A"));
    // Something must already be at the destination, so that the rename has a file to replace.
    ASSERT_TRUE(Storage::write("camera/photos/b.jpg", Directory::Documents, "B"));
    // Both paths are relative to the same directory, and the move goes from its top into a folder
    // two levels down.
    EXPECT_TRUE(Storage::rename("a.part", "camera/photos/b.jpg", Directory::Documents));
    EXPECT_FALSE(Storage::isFile("a.part", Directory::Documents));
    EXPECT_EQ(Storage::read("camera/photos/b.jpg", Directory::Documents), "A");
}

TEST_F(StorageTest, DirectoriesAreMadeListedSortedAndRemoved) {
    // Creates all three levels in one call.
    ASSERT_TRUE(Storage::makeDirectory("camera/photos/2024", Directory::Documents));
    EXPECT_TRUE(Storage::makeDirectory("camera/photos", Directory::Documents));  // already there
    EXPECT_TRUE(Storage::isDirectory("camera/photos/2024", Directory::Documents));
    for (const char* name : {"zeta.jpg", "Alpha.jpg", "beta.jpg", "10.jpg", "9.jpg"})
        ASSERT_TRUE(Storage::write(std::string("camera/photos/") + name, Directory::Documents, name));
    // Names are ordered character by character, not as numbers or words: "10.jpg" comes before
    // "9.jpg", and capitals come before small letters. Folders such as 2024 stand among the files.
    EXPECT_EQ(Storage::list("camera/photos", Directory::Documents),
              (std::vector<std::string>{"10.jpg", "2024", "9.jpg", "Alpha.jpg", "beta.jpg", "zeta.jpg"}));
    // Only the direct entries are listed, by name, without what lies deeper.
    EXPECT_EQ(Storage::list("", Directory::Documents), std::vector<std::string>{"camera"});
    // An empty folder gives the same empty list as a missing one; what tells them apart is the
    // console line printed for the missing one.
    EXPECT_TRUE(Storage::list("camera/photos/2024", Directory::Documents).empty());

    {
        // The capture ends with this block, so it covers only the call that is meant to fail.
        testsupport::ConsoleCapture console;
        EXPECT_FALSE(Storage::makeDirectory("camera/photos/zeta.jpg", Directory::Documents));  // a file
        EXPECT_EQ(console.linesWith("File error: "), 1);
    }
    // Removes the folder with everything in it, here two further levels and five pictures, but not
    // the documents directory above.
    EXPECT_TRUE(Storage::removeDirectory("camera", Directory::Documents));
    EXPECT_FALSE(fs::exists(_docs + "/camera"));
    EXPECT_TRUE(fs::is_directory(_docs));
}

TEST_F(StorageTest, RemovingTheStorageDirectoryItselfIsRefused) {
    ASSERT_TRUE(Storage::write("game.save", Directory::Documents, "progress"));
    // "a/.." comes back to the documents directory once it is worked out, so the check has to look
    // at the resulting path and not at the text passed in.
    for (const char* path : {"", ".", "a/.."}) {
        testsupport::ConsoleCapture console;
        EXPECT_FALSE(Storage::removeDirectory(path, Directory::Documents)) << path;
        EXPECT_EQ(console.linesWith("File error: "), 1);
    }
    // The save inside survives every attempt.
    EXPECT_EQ(Storage::read("game.save", Directory::Documents), "progress");
}

TEST_F(StorageTest, RemovingALinkedDirectoryKeepsWhatItPointsTo) {
    fs::create_directories(_root + "/elsewhere");
    std::ofstream(_root + "/elsewhere/keep.txt") << "keep";
    // The link itself lies inside documents while its target lies outside, so the text of the path
    // gives no sign that it leads away.
    fs::create_directory_symlink(_root + "/elsewhere", _docs + "/link");
    // Removal works through a folder's contents, and following the link would delete files outside
    // the directory, so the call has to refuse.
    EXPECT_FALSE(Storage::removeDirectory("link", Directory::Documents));
    EXPECT_TRUE(fs::exists(_root + "/elsewhere/keep.txt"));
}

}  // namespace
