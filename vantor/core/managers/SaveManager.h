#pragma once
// The one save document, "game.save" in the documents directory. It is built from the exports
// of the managers and written whole after every progress event, through a temporary file
// renamed over the old one, so a crash never leaves half a file. The saves a frame asks for are
// written once, at the end of the frame, and the encoding and writing happen on the platform's
// background worker; whoever reads the file in this process flushes first. At start-up it
// restores every manager.
// A save file that cannot be read is kept aside as "game.save.corrupt-<seconds>" before the new
// game overwrites it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantor/core/EventBus.h"
#include "vantor/core/Manager.h"

namespace vantor {

using Json = nlohmann::json;

class SaveManager : public Manager {
public:
    static constexpr const char* kSaveFile = "game.save";
    static constexpr const char* kCorruptPrefix = "game.save.corrupt-";
    static constexpr const char* kTempFile = "game.save.tmp";
    // Largest "frames" count read from a file (2^53, where doubles stop counting in ones).
    static constexpr double kMostFrames = 9007199254740992.0;

    // An empty document.
    SaveManager();
    ~SaveManager() override;
    SaveManager(const SaveManager&) = delete;
    SaveManager& operator=(const SaveManager&) = delete;

    // Loads the save file (which builds the first scene), then listens for the save triggers.
    void postInit() override;
    // "frames" grows by 1.
    void update(int dt) override;
    void destroy() override;

    // The flag "gameStarted".
    [[nodiscard]] bool hasGameStarted() const;

    // Asks for a save: at the end of the frame every manager's export is stored into the
    // document and the document handed to the worker to be written. Many asks in one frame
    // make one write.
    void save();
    // Called by the application object once its managers have had their frame: hands the save
    // asked for, if any, to the worker (or leaves it for the next frame while one is written).
    void endFrame();
    // Writes a save asked for and not yet written now, on this thread, after any write still on
    // the worker, so that the file holds the latest state when this returns. False when that
    // write failed (the document stays, the next trigger tries again). Before reading
    // "game.save" in this process, before quitting.
    bool flush();
    // The document becomes `data`, or the decoded save file, or an empty one; then each manager
    // imports its part. Parts of the wrong type are passed as missing.
    void load(const std::optional<Json>& data = std::nullopt);
    // A new game: every manager but the settings starts over; "frames" goes on. Then save().
    void reset();

    // The live document (with a save asked for this frame already stored into it).
    [[nodiscard]] const Json& get();

    // What a document's part reads as: missing when absent or of the wrong type; an empty array
    // where an object belongs reads as an empty object (the same for the objects inside the
    // inventory and scene parts).
    [[nodiscard]] static std::optional<Json> part(const Json& document, const std::string& key);

    // Uploads the live document as a cloud export (time, game, data, version, build) without
    // saving first; `onComplete(id)` with the save ID, or `onComplete()` when it failed.
    void exportData(std::function<void(std::optional<std::string> id)> onComplete);
    // Import by save ID: the ID upper-cased and trimmed, downloaded; a save that comes back is
    // loaded into every manager and written, then `onComplete(true)`. Otherwise (no ID, no save
    // data) `onComplete(false)` and the game is untouched.
    void import(const std::optional<std::string>& id, std::function<void(bool)> onComplete);

    struct Writer;

private:
    // One part of a write: its whole value when its text must be made again; else, for an
    // object, the entries that changed since the last write (none: removed), whose texts
    // replace theirs in the last write's text; else nothing (the last write's text stands).
    struct JobPart {
        std::string key;
        std::optional<Json> value;
        std::vector<std::pair<std::string, std::optional<Json>>> entries;
    };
    // One write: the document's parts in order.
    struct Job {
        std::vector<JobPart> parts;
        std::string temp, file;  // absolute paths
    };

    bool _event(const Event& event);
    // Stores every manager's export into the document; parts that changed keep their new
    // value for the next job.
    void _storeExports();
    // The job that writes the document as it is now; none when the file cannot be placed.
    [[nodiscard]] std::optional<Job> _job();
    // Reads "game.save": the document, or none when missing or unreadable (the file is then
    // kept aside).
    [[nodiscard]] std::optional<Json> _readSaveFile();
    // Renames the save file to a free "game.save.corrupt-<seconds>[-n]" name.
    void _keepAside(const std::string& reason);
    // A free name for a kept-aside copy, or empty text when none is found.
    [[nodiscard]] static std::string _asideName();
    // The name of a kept copy holding exactly `text`, or empty.
    [[nodiscard]] static std::string _keptCopyOf(const std::string& text);

    Json _document = Json::object();
    bool _requested = false;
    // Parts whose text must be made again whole.
    std::set<std::string, std::less<>> _stale;
    // Of the other object parts: the entries changed since the last job.
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> _changed;
    // Parts the writer has had whole at least once (it knows the texts of their entries).
    std::set<std::string, std::less<>> _sentWhole;
    // Shared with the worker: the text of each part as last written, and whether a write runs.
    std::shared_ptr<Writer> _writer;
};

}  // namespace vantor
