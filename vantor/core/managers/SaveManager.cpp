#include "vantor/core/managers/SaveManager.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Background.h"
#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Hints.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/Settings.h"
#include "vantor/lib/Cloud.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

enum class Shape { Object, Array, Number, Text };

// The shape each part of the document must have.
std::optional<Shape> shapeOf(const std::string& key) {
    if (key == "frames" || key == "chapter") return Shape::Number;
    if (key == "camera") return Shape::Array;
    if (key == "puzzles" || key == "inventory" || key == "flags" || key == "scene" || key == "photoAlbum" ||
        key == "settings" || key == "hints")
        return Shape::Object;
    return std::nullopt;
}

// Some writers cannot tell an empty object from an empty array; either reads as the other.
bool asObject(Json& value) {
    if (value.is_array() && value.empty()) value = Json::object();
    return value.is_object();
}

bool asArray(Json& value) {
    if (value.is_object() && value.empty()) value = Json::array();
    return value.is_array();
}

bool fitsInner(Json& value, Shape shape) {
    switch (shape) {
        case Shape::Object:
            return asObject(value);
        case Shape::Array:
            return asArray(value);
        case Shape::Number:
            return value.is_number();
        case Shape::Text:
            return value.is_string();
    }
    return false;
}

void normaliseInner(Json& part, const char* key, Shape shape) {
    auto it = part.find(key);
    if (it == part.end() || it->is_null()) return;
    if (!fitsInner(*it, shape)) part.erase(it);
}

// The inner parts whose type is checked, with the shape each must have.
struct Inner {
    const char* part;
    const char* key;
    Shape shape;
};
constexpr Inner kInnerParts[] = {
    {"inventory", "collected", Shape::Object}, {"inventory", "held", Shape::Object},
    {"inventory", "dropped", Shape::Object},   {"inventory", "order", Shape::Array},
    {"scene", "current", Shape::Text},         {"scene", "visited", Shape::Object},
    {"scene", "sceneHistory", Shape::Array},
};

// "scene.current" and the like for every inner part of the wrong type in `document`.
std::vector<std::string> wrongInnerParts(const Json& document) {
    std::vector<std::string> wrong;
    for (const Inner& inner : kInnerParts) {
        auto part = document.find(inner.part);
        if (part == document.end() || !part->is_object()) continue;
        auto it = part->find(inner.key);
        if (it == part->end() || it->is_null()) continue;
        Json copy = *it;
        if (!fitsInner(copy, inner.shape)) wrong.push_back(std::string(inner.part) + "." + inner.key);
    }
    return wrong;
}

// The save triggers: the events after which progress has changed.
bool isTrigger(const Event& event) {
    const std::string& n = event.name;
    const std::string& p = event.phase;
    return (n == "puzzle" && p == "solved") || (n == "scene" && p == "changed") ||
           (n == "inventory" && (p == "itemAdded" || p == "itemDropped")) ||
           (n == "camera" && (p == "postPhoto" || p == "photoDeleted" || p == "notesSaved")) ||
           (n == "flag" && p == "set") || (n == "frontend" && p == "opened");
}

using KeySet = std::set<std::string, std::less<>>;

// Makes `stored` equal to `live` by copying only what differs; true when something did. A save
// follows nearly every flag set, so copying one changed flag instead of the whole late-game map
// (and freeing the old one) is much of what keeps a save cheap. When both are objects, the keys
// of the entries that changed go into `changedKeys` (if given).
bool syncPart(Json& stored, const Json& live, KeySet* changedKeys = nullptr) {
    if (!stored.is_object() || !live.is_object()) {
        if (stored == live) return false;
        stored = live;
        return true;
    }
    bool changed = false;
    auto note = [&](const std::string& key) {
        changed = true;
        if (changedKeys) changedKeys->insert(key);
    };
    auto& to = stored.get_ref<Json::object_t&>();
    const auto& from = live.get_ref<const Json::object_t&>();
    auto t = to.begin();
    for (auto f = from.begin(); f != from.end();) {
        if (t == to.end() || f->first < t->first) {
            note(f->first);
            t = std::next(to.emplace_hint(t, f->first, f->second));
            ++f;
        } else if (t->first < f->first) {
            note(t->first);
            t = to.erase(t);
        } else {
            if (t->second != f->second && syncPart(t->second, f->second)) note(t->first);
            ++t;
            ++f;
        }
    }
    for (auto rest = t; rest != to.end(); ++rest) note(rest->first);
    to.erase(t, to.end());
    return changed;
}

std::string encodedKey(const std::string& key) {
    return Utils::jsonEncode(Json(key));
}

// `"key":value` as the encoder writes an object's entry.
std::string entryText(const std::string& key, const Json& value) {
    return encodedKey(key) + ':' + Utils::jsonEncode(value);
}

// An object's text from its entries' texts, in the order of their (unencoded) keys as the
// encoder writes it.
std::string objectText(const std::map<std::string, std::string>& entries) {
    std::size_t size = 2;
    for (const auto& [key, text] : entries) size += text.size() + 1;
    std::string out;
    out.reserve(size);
    out += '{';
    for (const auto& [key, text] : entries) {
        if (out.size() > 1) out += ',';
        out += text;
    }
    out += '}';
    return out;
}

}  // namespace

struct SaveManager::Writer {
    std::mutex mutex;
    std::condition_variable idle;
    bool busy = false;
    // Touched only by the one write that runs (busy guards it): each part's text, and for
    // object parts the texts of their entries by key.
    std::map<std::string, std::string, std::less<>> texts;
    std::map<std::string, std::map<std::string, std::string>, std::less<>> entryTexts;
    bool lastWriteOk = true;

    // Encodes and writes one job; what went wrong, or empty text. Nothing here may touch the
    // main thread's state: it runs on the worker.
    std::string write(const Job& job) {
        std::string text = "{";
        for (const auto& [key, value, entries] : job.parts) {
            if (text.size() > 1) text += ',';
            text += encodedKey(key);
            text += ':';
            if (key == "frames") {  // different every time
                text += value ? Utils::jsonEncode(*value) : "0";
                continue;
            }
            if (value && value->is_object()) {
                auto& mine = entryTexts[key];
                mine.clear();
                for (auto it = value->begin(); it != value->end(); ++it) mine.emplace(it.key(), entryText(it.key(), *it));
                texts[key] = objectText(mine);
            } else if (value) {
                entryTexts.erase(key);
                texts[key] = Utils::jsonEncode(*value);
            } else if (!entries.empty()) {
                auto& mine = entryTexts[key];
                for (const auto& [entry, entryValue] : entries) {
                    if (entryValue)
                        mine[entry] = entryText(entry, *entryValue);
                    else
                        mine.erase(entry);
                }
                texts[key] = objectText(mine);
            }
            text += texts[key];
        }
        text += '}';
        // A temporary file renamed over the old one: a crash mid-write leaves the old file
        // whole. No fsync: in offscreen runs the next frame waits for this, and a rename over
        // an existing file is already ordered after its data on ext4.
        std::FILE* out = std::fopen(job.temp.c_str(), "wb");
        if (!out) return "File error: cannot open \"" + job.temp + "\" for writing: " + std::strerror(errno);
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        const int writeError = errno;
        if (std::fclose(out) != 0 || !written) {
            std::remove(job.temp.c_str());
            return "File error: cannot write \"" + job.temp + "\": " + std::strerror(written ? errno : writeError);
        }
        if (std::rename(job.temp.c_str(), job.file.c_str()) != 0) {
            const std::string reason = std::strerror(errno);
            std::remove(job.temp.c_str());
            return "File error: cannot rename \"" + job.temp + "\" to \"" + job.file + "\": " + reason;
        }
        return {};
    }

    void waitIdle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return !busy; });
    }
};

SaveManager::SaveManager() : _writer(std::make_shared<Writer>()) {}

SaveManager::~SaveManager() {
    EventBus::removeAll(this);
    // The other managers may be gone already: destroy() has written what was asked for.
    _writer->waitIdle();
}

void SaveManager::postInit() {
    load();
    for (const char* name : {"scene", "inventory", "puzzle", "camera", "flag", "frontend"})
        EventBus::addListener(name, this, [this](Event& e) { return _event(e); });
}

void SaveManager::destroy() {
    EventBus::removeAll(this);
    // The last state reaches the file before the game goes.
    flush();
}

bool SaveManager::_event(const Event& event) {
    if (isTrigger(event)) save();
    return false;
}

void SaveManager::update(int dt) {
    auto it = _document.find("frames");
    double frames = it != _document.end() && it->is_number() ? it->get<double>() : 0;
    // A saved count out of range (or not finite) would make the conversion undefined; nobody
    // plays 2^53 frames, so such a count starts again from 0.
    if (!(frames >= 0 && frames <= kMostFrames)) frames = 0;
    _document["frames"] = static_cast<long long>(frames) + dt;
}

bool SaveManager::hasGameStarted() const {
    auto& app = Vantor::instance();
    if (!app.Flags) return false;
    auto value = app.Flags->get("gameStarted");
    if (!value) return false;
    return value->is_boolean() ? value->get<bool>() : true;
}

std::optional<Json> SaveManager::part(const Json& document, const std::string& key) {
    if (!document.is_object()) return std::nullopt;
    auto it = document.find(key);
    if (it == document.end() || it->is_null()) return std::nullopt;
    Json value = *it;
    const auto shape = shapeOf(key);
    if (!shape) return value;
    switch (*shape) {
        case Shape::Number:
            if (!value.is_number()) return std::nullopt;
            break;
        case Shape::Array:
            if (!asArray(value)) return std::nullopt;
            break;
        case Shape::Object:
            if (!asObject(value)) return std::nullopt;
            break;
        case Shape::Text:
            if (!value.is_string()) return std::nullopt;
            break;
    }
    for (const Inner& inner : kInnerParts)
        if (key == inner.part) normaliseInner(value, inner.key, inner.shape);
    return value;
}

void SaveManager::save() {
    _requested = true;
}

void SaveManager::_storeExports() {
    auto& app = Vantor::instance();
    // Only what changed is copied into the document, and only the changed entries of an object
    // part go on to the writer: the export itself is neither copied nor kept.
    auto store = [this](const char* key, const Json& live) {
        Json& stored = _document[key];
        if (stored.is_object() && live.is_object() && !_stale.contains(key)) {
            KeySet changed;
            if (syncPart(stored, live, &changed)) _changed[key].merge(changed);
        } else if (syncPart(stored, live)) {
            _stale.insert(key);
            _changed.erase(key);
        }
    };
    if (app.Puzzles) store("puzzles", app.Puzzles->exportData());
    if (app.Inventory) store("inventory", app.Inventory->exportData());
    if (app.Flags) store("flags", app.Flags->exportData());
    if (app.SceneManager) store("scene", app.SceneManager->exportData());
    if (app.Camera) store("camera", app.Camera->exportData());
    if (app.PhotoAlbum) store("photoAlbum", app.PhotoAlbum->exportData());
    if (app.Chapters) store("chapter", app.Chapters->exportData());
    if (app.Settings) store("settings", app.Settings->exportData());
    // Only once a hint has been seen, so a game played without them saves what it always did.
    if (app.Hints && !app.Hints->exportData().empty()) {
        store("hints", app.Hints->exportData());
    } else if (_document.erase("hints")) {
        _stale.erase("hints");
        _changed.erase("hints");
    }
}

std::optional<SaveManager::Job> SaveManager::_job() {
    // Said once at start-up; a rename over a folder would fail, with a line, at every save.
    if (platform::Storage::isDirectory(kSaveFile, platform::Directory::Documents)) return std::nullopt;
    auto temp = platform::Storage::pathFor(kTempFile, platform::Directory::Documents);
    auto file = platform::Storage::pathFor(kSaveFile, platform::Directory::Documents);
    if (!temp || !file) return std::nullopt;
    Job job;
    job.temp = std::move(*temp);
    job.file = std::move(*file);
    job.parts.reserve(_document.size());
    for (auto it = _document.begin(); it != _document.end(); ++it) {
        JobPart part{it.key(), std::nullopt, {}};
        if (it.key() == "frames" || _stale.contains(it.key()) || !_sentWhole.contains(it.key())) {
            part.value = *it;
            _sentWhole.insert(it.key());
        } else if (auto changed = _changed.find(it.key()); changed != _changed.end()) {
            for (const auto& entry : changed->second) {
                auto value = it->find(entry);
                part.entries.emplace_back(entry, value != it->end() ? std::optional<Json>(*value) : std::nullopt);
            }
        }
        job.parts.push_back(std::move(part));
    }
    _stale.clear();
    _changed.clear();
    return job;
}

void SaveManager::endFrame() {
    if (!_requested) return;
    {
        // One write at a time; the save asked for waits for the next frame.
        std::lock_guard lock(_writer->mutex);
        if (_writer->busy) return;
    }
    _requested = false;
    _storeExports();
    auto job = _job();
    if (!job) return;
    _writer->busy = true;  // the worker is idle: nobody else reads it now
    auto error = std::make_shared<std::string>();
    platform::Background::run(
        [writer = _writer, job = std::move(*job), error]() mutable {
            {
                // Freed here too, not on the main thread with the finished work.
                const Job mine = std::move(job);
                *error = writer->write(mine);
            }
            std::lock_guard lock(writer->mutex);
            writer->lastWriteOk = error->empty();
            writer->busy = false;
            writer->idle.notify_all();
        },
        [error] {
            if (!error->empty()) platform::log(*error);
        });
}

bool SaveManager::flush() {
    _writer->waitIdle();
    if (!_requested) return _writer->lastWriteOk;
    _requested = false;
    _storeExports();
    auto job = _job();
    if (!job) return false;
    const std::string error = _writer->write(*job);
    if (!error.empty()) platform::log(error);
    _writer->lastWriteOk = error.empty();
    return _writer->lastWriteOk;
}

const Json& SaveManager::get() {
    if (_requested) _storeExports();
    return _document;
}

void SaveManager::load(const std::optional<Json>& data) {
    // A save asked for before belongs to the game being replaced.
    _requested = false;
    _changed.clear();
    if (data) {
        if (data->is_object()) {
            _document = *data;
        } else {
            platform::log("Save error: the document to load is not a JSON object; starting a new game");
            _document = Json::object();
        }
    } else {
        _document = _readSaveFile().value_or(Json::object());
    }
    // A part of the wrong type is missing, also for the parts no manager rewrites yet; the rest
    // are kept in their read form (empty arrays as objects and the reverse).
    for (auto it = _document.begin(); it != _document.end();) {
        if (!shapeOf(it.key())) {
            ++it;
        } else if (auto value = part(_document, it.key())) {
            *it = std::move(*value);
            ++it;
        } else {
            it = _document.erase(it);
        }
    }
    if (!_document.contains("frames")) _document["frames"] = 0;
    // Every part's text is made again at the next write.
    for (auto it = _document.begin(); it != _document.end(); ++it) _stale.insert(it.key());

    auto& app = Vantor::instance();
    if (app.Puzzles) app.Puzzles->import(part(_document, "puzzles"));
    if (app.Inventory) app.Inventory->import(part(_document, "inventory"));
    if (app.Flags) app.Flags->import(part(_document, "flags"));
    if (app.SceneManager) app.SceneManager->import(part(_document, "scene"));
    // A load during play changes scene here, which asks for a save: the running game's photos,
    // notes, chapter and settings go into the document now, before their parts are imported.
    if (_requested) _storeExports();
    if (app.Camera) app.Camera->import(part(_document, "camera"));
    if (app.PhotoAlbum) app.PhotoAlbum->import(part(_document, "photoAlbum"));
    if (app.Chapters) app.Chapters->import(part(_document, "chapter"));
    if (app.Settings) app.Settings->import(part(_document, "settings"));
    if (app.Hints) app.Hints->import(part(_document, "hints"));
}

void SaveManager::reset() {
    auto& app = Vantor::instance();
    if (app.Puzzles) app.Puzzles->reset();
    if (app.Inventory) app.Inventory->reset();
    if (app.Flags) app.Flags->reset();
    if (app.SceneManager) app.SceneManager->reset();
    if (app.Camera) app.Camera->reset();  // deletes every photo and notes file
    if (app.PhotoAlbum) app.PhotoAlbum->reset();
    _document["camera"] = Json::array();
    _document["photoAlbum"] = Json::object();
    for (const char* key : {"camera", "photoAlbum"}) {
        _stale.insert(key);
        _changed.erase(key);
    }
    if (app.Chapters) app.Chapters->reset();
    if (app.Hints) app.Hints->reset();
    // Rare and wholesale: the new game is on disk before anything else happens.
    save();
    flush();
}

void SaveManager::exportData(std::function<void(std::optional<std::string> id)> onComplete) {
    auto& app = Vantor::instance();
    auto field = [](const std::optional<Json>& file, const char* key) {
        if (!file) return Json();
        auto it = file->find(key);
        return it == file->end() ? Json() : *it;
    };
    Json payload = {{"time", static_cast<long long>(std::time(nullptr))},
                    {"game", field(app.Game, "id")},
                    {"data", get()},
                    {"version", field(app.Build, "version")},
                    {"build", field(app.Build, "number")}};
    if (!app.Cloud) {
        if (onComplete) onComplete(std::nullopt);
        return;
    }
    app.Cloud->upload(payload, std::move(onComplete));
}

void SaveManager::import(const std::optional<std::string>& id, std::function<void(bool)> onComplete) {
    auto& app = Vantor::instance();
    if (!id || !app.Cloud) {
        if (onComplete) onComplete(false);
        return;
    }
    std::string key = Utils::trimWhitespace(*id);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    app.Cloud->download(key, [this, onComplete = std::move(onComplete)](std::optional<Json> data) {
        if (!data) {
            if (onComplete) onComplete(false);
            return;
        }
        load(*data);
        // The popup says the save was imported: it is on disk when it does.
        save();
        flush();
        if (onComplete) onComplete(true);
    });
}

std::optional<Json> SaveManager::_readSaveFile() {
    if (platform::Storage::isDirectory(kSaveFile, platform::Directory::Documents)) {
        // Nothing could ever be saved over it; say so once instead of at every save.
        platform::log("Save error: \"" + std::string(kSaveFile) +
                      "\" is a folder, not a file, so the game cannot be saved until it is moved away; "
                      "starting a new game");
        return std::nullopt;
    }
    if (!platform::Storage::isFile(kSaveFile, platform::Directory::Documents)) return std::nullopt;
    auto text = platform::Storage::read(kSaveFile, platform::Directory::Documents);
    if (!text) {
        _keepAside("it cannot be read");
        return std::nullopt;
    }
    auto decoded = Utils::jsonDecode(*text);
    if (!decoded) {
        _keepAside(text->empty() ? "it is empty"
                   : Utils::jsonNestingDepth(*text) > Utils::kMaxJsonDepth
                       ? "it is nested deeper than " + std::to_string(Utils::kMaxJsonDepth) + " levels"
                       : "it is not valid JSON");
        return std::nullopt;
    }
    if (!decoded->is_object()) {
        _keepAside("it is not a JSON object");
        return std::nullopt;
    }
    // Parts of the wrong type are dropped by the next save; a copy keeps them for a look.
    std::string wrong;
    for (auto it = decoded->begin(); it != decoded->end(); ++it) {
        if (!shapeOf(it.key()) || it->is_null()) continue;
        if (!part(*decoded, it.key())) wrong += (wrong.empty() ? "\"" : ", \"") + it.key() + "\"";
    }
    for (const auto& inner : wrongInnerParts(*decoded)) wrong += (wrong.empty() ? "\"" : ", \"") + inner + "\"";
    if (!wrong.empty()) {
        // Until the next save the same file is read again at every start: one copy of it is enough.
        if (const std::string kept = _keptCopyOf(*text); !kept.empty()) {
            platform::log("Save error: \"" + std::string(kSaveFile) + "\" has parts of the wrong type (" + wrong +
                          "), read as missing; the file as it was is already kept as \"" + kept + "\"");
            return decoded;
        }
        const std::string copy = _asideName();
        if (!copy.empty() && platform::Storage::write(copy, platform::Directory::Documents, *text))
            platform::log("Save error: \"" + std::string(kSaveFile) + "\" has parts of the wrong type (" +
                          wrong + "), read as missing; the file as it was is kept as \"" + copy + "\"");
        else
            platform::log("Save error: \"" + std::string(kSaveFile) + "\" has parts of the wrong type (" +
                          wrong + "), read as missing");
    }
    return decoded;
}

std::string SaveManager::_keptCopyOf(const std::string& text) {
    for (const auto& name : platform::Storage::list("", platform::Directory::Documents)) {
        if (name.rfind(kCorruptPrefix, 0) != 0) continue;
        auto kept = platform::Storage::read(name, platform::Directory::Documents);
        if (kept && *kept == text) return name;
    }
    return {};
}

std::string SaveManager::_asideName() {
    const std::string base = kCorruptPrefix + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string name = base;
    for (int n = 2; platform::Storage::isFile(name, platform::Directory::Documents); ++n) {
        if (n > 1000) return {};
        name = base + "-" + std::to_string(n);
    }
    return name;
}

void SaveManager::_keepAside(const std::string& reason) {
    const std::string aside = _asideName();
    if (!aside.empty() && platform::Storage::rename(kSaveFile, aside, platform::Directory::Documents)) {
        platform::log("Save error: \"" + std::string(kSaveFile) + "\" is unusable (" + reason +
                      "); kept as \"" + aside + "\", starting a new game");
        return;
    }
    platform::log("Save error: \"" + std::string(kSaveFile) + "\" is unusable (" + reason +
                  ") and could not be kept aside; starting a new game");
}

}  // namespace vantor
