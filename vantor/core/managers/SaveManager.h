#pragma once
// The one save document, "game.save" in the documents directory. It is built from the exports
// of the managers and written whole on every progress event, through a temporary file renamed
// over the old one, so a crash never leaves half a file. At start-up it restores every manager.
// A save file that cannot be read is kept aside as "game.save.corrupt-<seconds>" before the new
// game overwrites it.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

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
    SaveManager() = default;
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

    // Stores every manager's export into the document and writes it. False when the file could
    // not be written (the document stays, the next trigger tries again).
    bool save();
    // The document becomes `data`, or the decoded save file, or an empty one; then each manager
    // imports its part. Parts of the wrong type are passed as missing.
    void load(const std::optional<Json>& data = std::nullopt);
    // A new game: every manager but the settings starts over; "frames" goes on. Then save().
    void reset();

    // The live document.
    [[nodiscard]] const Json& get() const { return _document; }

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

private:
    bool _event(const Event& event);
    bool _writeFile(const std::string& text);
    // The document as JSON text, reusing the text of the parts that have not changed.
    [[nodiscard]] std::string _encode();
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
    // The JSON text of each part of the document but "frames" as of the last save. Every change
    // to `_document` drops the text of the part it changes.
    std::map<std::string, std::string, std::less<>> _encodedParts;
};

}  // namespace vantor
