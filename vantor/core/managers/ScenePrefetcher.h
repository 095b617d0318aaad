#pragma once
// The files of the scenes the current scene leads to, read ahead of need: their scene files are
// parsed and their pictures decoded on the platform's prefetch worker while the player looks
// around, so that the frame of a change builds the new scene from memory. Only the wishes of
// the latest call are kept; what the player has moved away from is dropped.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantor {

using Json = nlohmann::json;

class ScenePrefetcher {
public:
    ScenePrefetcher();
    ~ScenePrefetcher();
    ScenePrefetcher(const ScenePrefetcher&) = delete;
    ScenePrefetcher& operator=(const ScenePrefetcher&) = delete;

    // The scenes a scene file leads to, in file order without repeats: the hotspots' "scene"
    // links and the scenes of "goToChapter" actions.
    [[nodiscard]] static std::vector<std::string> linksOf(const Json& config);

    // Reads these scenes ahead, replacing the earlier wishes.
    void prefetch(const std::vector<std::string>& names);
    // The scene file of `name` as read ahead, checked as a scene file read on the spot would
    // be, when it has not changed since; none otherwise. Taken out: a second call gives none.
    [[nodiscard]] std::optional<Json> take(const std::string& name);
    // Forgets every wish.
    void clear();

private:
    struct Read {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        Json config;
    };
    void _wishForImages();

    std::vector<std::string> _wanted;
    std::map<std::string, Read> _read;
    // Completions still on their way check it: they do nothing once the prefetcher is gone or
    // its wishes have changed.
    std::shared_ptr<std::uint64_t> _round;
};

}  // namespace vantor
