/*
 * Keeps parsed scene files in a map by scene name, so that a scene change can take one from memory
 * instead of the disk. A call to prefetch sets the wanted names, drops entries no longer wanted
 * and hands each unread file to the prefetch worker; its completion stores the result and asks for
 * the pictures again. The shared round counter ties a completion to the call that started it, so
 * late results of older calls are dropped. Handing an entry out removes it, and it is given only
 * while the file on disk still has the same time and size.
 */
#include "vantor/core/managers/ScenePrefetcher.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/Prefetch.h"
#include "platform/display/Image.h"
#include "platform/storage/Storage.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/lib/DataChecks.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

std::string sceneFile(const std::string& name) {
    return "game/scenes/" + name + "/scene.json";
}

void addOnce(std::vector<std::string>& names, const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

}  // namespace

ScenePrefetcher::ScenePrefetcher() : _round(std::make_shared<std::uint64_t>(0)) {}

ScenePrefetcher::~ScenePrefetcher() {
    ++*_round;
}

// A hotspot with "scene": ["hall", true] and the release action "goToChapter~3~chapter3/hall"
// gives "hall", then "chapter3/hall". The chapter number is argument 0 and the scene argument 1,
// so an action that names only a chapter adds nothing.
std::vector<std::string> ScenePrefetcher::linksOf(const Json& config) {
    std::vector<std::string> names;
    if (!config.is_object()) return names;
    for (const char* key : {"scenery", "hotspots"}) {
        auto list = config.find(key);
        if (list == config.end() || !list->is_array()) continue;
        for (const auto& entry : *list) {
            if (!entry.is_object()) continue;
            if (auto link = entry.find("scene"); link != entry.end()) {
                if (link->is_string()) addOnce(names, link->get<std::string>());
                if (link->is_array() && !link->empty() && (*link)[0].is_string())
                    addOnce(names, (*link)[0].get<std::string>());
            }
            for (const char* actions : {"onPress", "onRelease"}) {
                auto it = entry.find(actions);
                if (it == entry.end() || !it->is_array()) continue;
                for (const auto& text : *it) {
                    if (!text.is_string()) continue;
                    auto action = SceneManager::decodeAction(text.get<std::string>());
                    if (action && action->command == "goToChapter" && action->arguments.size() > 1 &&
                        action->arguments[1].is_string())
                        addOnce(names, action->arguments[1].get<std::string>());
                }
            }
        }
    }
    return names;
}

void ScenePrefetcher::prefetch(const std::vector<std::string>& names) {
    _wanted = names;
    const auto round = ++*_round;
    for (auto it = _read.begin(); it != _read.end();)
        it = std::find(names.begin(), names.end(), it->first) == names.end() ? _read.erase(it) : std::next(it);
    for (const auto& name : names) {
        // A name whose read is still under way is not in the map yet, so it is started again: its
        // first result belongs to an older round and will be dropped.
        if (_read.count(name)) continue;
        auto absolute = platform::Storage::pathFor(sceneFile(name), platform::Directory::Resource);
        if (!absolute) continue;
        // Shared by the two functions below. It stays empty when a step of the read fails, and the
        // completion then stores nothing.
        auto read = std::make_shared<std::optional<Read>>();
        platform::Prefetch::run(
            [path = *absolute, read] {
                std::error_code ec;
                Read r;
                // Time and size are taken before the text, so a file rewritten during the read no
                // longer matches when it is taken.
                r.modified = std::filesystem::last_write_time(path, ec);
                if (ec) return;
                r.size = std::filesystem::file_size(path, ec);
                if (ec) return;
                std::ifstream in(path, std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                if (!in) return;
                auto config = Utils::jsonDecode(text.str());
                if (!config || !config->is_object()) return;
                r.config = std::move(*config);
                *read = std::move(r);
            },
            [this, alive = std::weak_ptr<std::uint64_t>(_round), round, name, read] {
                auto current = alive.lock();
                if (!current || *current != round || !*read) return;
                _read[name] = std::move(**read);
                _wishForImages();
            });
    }
    // Covers the scenes kept from earlier calls, which get no completion of their own in this
    // round.
    _wishForImages();
}

void ScenePrefetcher::_wishForImages() {
    std::vector<std::string> paths;
    for (const auto& name : _wanted) {
        auto it = _read.find(name);
        if (it == _read.end()) continue;
        for (auto& path : Scene::imagesOf(name, it->second.config)) addOnce(paths, path);
    }
    platform::ImageNode::prefetch(paths);
}

std::optional<Json> ScenePrefetcher::take(const std::string& name) {
    auto it = _read.find(name);
    if (it == _read.end()) return std::nullopt;
    Read read = std::move(it->second);
    // Removed before the checks, so a stale entry is not offered twice.
    _read.erase(it);
    auto absolute = platform::Storage::pathFor(sceneFile(name), platform::Directory::Resource);
    if (!absolute) return std::nullopt;
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(*absolute, ec);
    if (ec || modified != read.modified) return std::nullopt;
    const auto size = std::filesystem::file_size(*absolute, ec);
    if (ec || size != read.size) return std::nullopt;
    DataChecks::check(sceneFile(name), read.config);
    // A member is not moved implicitly on return; without the move the whole JSON tree would be
    // copied.
    return std::move(read.config);
}

void ScenePrefetcher::clear() {
    // Makes reads still under way end without storing anything.
    ++*_round;
    _wanted.clear();
    _read.clear();
    platform::ImageNode::prefetch({});
}

}  // namespace vantor
