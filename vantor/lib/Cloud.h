#pragma once
// Moves a saved game (or an error report) through the maker's cloud service. An upload writes
// the document to "<seconds>.cloud" in the temporary directory, posts that file and answers
// with the save ID the service gives back; the file goes once the upload succeeded and stays
// after a failure. A download fetches a save by its ID. Cloud only carries documents: the save
// manager builds and restores them.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace vantor {

using Json = nlohmann::json;

class Cloud {
public:
    struct ApiUrl {
        std::string upload;
        std::string download;
    };
    using UploadListener = std::function<void(std::optional<std::string> id)>;
    using DownloadListener = std::function<void(std::optional<Json> data)>;

    explicit Cloud(ApiUrl apiUrl);
    // Pending transfers are abandoned; their listeners are never called.
    ~Cloud();
    Cloud(const Cloud&) = delete;
    Cloud& operator=(const Cloud&) = delete;

    void setAPIUrl(ApiUrl apiUrl) { _apiUrl = std::move(apiUrl); }
    [[nodiscard]] const ApiUrl& getAPIUrl() const { return _apiUrl; }

    // `listener(id)` with the save ID exactly as the service sent it, or `listener()` when the
    // upload failed.
    void upload(const Json& data, UploadListener listener);
    // Without an ID nothing happens. Otherwise every white space character is removed and the
    // save is fetched: `listener(data)` with the decoded JSON object, or `listener()`.
    void download(const std::optional<std::string>& id, DownloadListener listener);
    void destroy() {}
    // Whether an upload or download is still waiting for its answer.
    [[nodiscard]] bool isTransferring() const { return !_pending.empty(); }

    // Whether an upload's answer is a save ID: a 2xx status and a short printable text other
    // than "0". An error page or an empty answer from a proxy is no ID.
    [[nodiscard]] static bool isSaveId(long status, const std::string& body);
    // The text as a URL query value: letters, digits and "-_.~" as they are, the rest escaped.
    [[nodiscard]] static std::string queryValue(const std::string& text);
    // The text without any white space.
    [[nodiscard]] static std::string withoutWhitespace(const std::string& text);

private:
    // A free "<seconds>.cloud" name (with "-2", "-3"... when two uploads share a second).
    [[nodiscard]] static std::string _temporaryName();

    ApiUrl _apiUrl;
    std::set<std::uint64_t> _pending;
};

}  // namespace vantor
