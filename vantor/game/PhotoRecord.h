#pragma once
// One photo the player has taken: when, its JPEG in the documents directory and the scene.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vantor {

struct PhotoRecord {
    static constexpr const char* kFolder = "camera/photos/";

    long long time = 0;    // seconds since the epoch
    std::string filename;  // "camera/photos/<time>.jpg", relative to the documents directory
    std::string scene;     // scene names may contain "/"

    [[nodiscard]] static std::string filenameFor(long long time) { return kFolder + std::to_string(time) + ".jpg"; }
    // Whether a name is one the camera could have made: a ".jpg" directly in "camera/photos/".
    // A saved game may come from elsewhere, so only such names are ever read or deleted.
    [[nodiscard]] static bool isPhotoFilename(const std::string& name);

    [[nodiscard]] nlohmann::json toJson() const {
        return {{"time", time}, {"filename", filename}, {"scene", scene}};
    }
    // Nothing unless the value has a whole-number "time", a text "filename" and a text "scene".
    [[nodiscard]] static std::optional<PhotoRecord> fromJson(const nlohmann::json& value);

    bool operator==(const PhotoRecord&) const = default;
};

inline bool PhotoRecord::isPhotoFilename(const std::string& name) {
    const std::string folder = kFolder;
    if (name.size() <= folder.size() + 4 || name.compare(0, folder.size(), folder) != 0) return false;
    const std::string file = name.substr(folder.size());
    if (file.front() == '.' || file.find_first_of("/\\") != std::string::npos) return false;
    return file.compare(file.size() - 4, 4, ".jpg") == 0;
}

inline std::optional<PhotoRecord> PhotoRecord::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto time = value.find("time");
    auto filename = value.find("filename");
    auto scene = value.find("scene");
    if (time == value.end() || !time->is_number_integer() || filename == value.end() ||
        !filename->is_string() || scene == value.end() || !scene->is_string())
        return std::nullopt;
    return PhotoRecord{time->get<long long>(), filename->get<std::string>(), scene->get<std::string>()};
}

}  // namespace vantor
