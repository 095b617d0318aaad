/*
 * Carries JSON documents to and from a web service through the platform's HTTP calls, which answer
 * by callback. An upload goes through a file in the temporary directory, since the request posts a
 * file and not a string; a download is a GET whose body is decoded. A request's number stays in
 * `_pending` until its callback runs, and the destructor cancels whatever is left there. Either
 * way the transferStarted made at the beginning is matched by one transferEnded.
 */
#include "vantor/lib/Cloud.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/core/Runtime.h"
#include "platform/net/Http.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

constexpr std::size_t kLongestSaveId = 64;
constexpr auto kWorkDir = platform::Directory::Temporary;

}  // namespace

Cloud::Cloud(ApiUrl apiUrl) : _apiUrl(std::move(apiUrl)) {}

// The callbacks capture `this`, so a request left running would reach a destroyed object. A
// cancelled one gets its transferEnded here, in place of the one its callback would have made.
Cloud::~Cloud() {
    for (auto id : _pending) {
        platform::Http::cancel(id);
        Vantor::transferEnded();
    }
}

std::string Cloud::withoutWhitespace(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

bool Cloud::isSaveId(long status, const std::string& body) {
    if (status < 200 || status >= 300) return false;
    const std::string trimmed = Utils::trimWhitespace(body);
    // The tests run on the trimmed text, so "ab12" with a newline after it passes, while "0" with
    // a newline is still a refusal.
    if (trimmed.empty() || trimmed == "0" || trimmed.size() > kLongestSaveId) return false;
    return std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || c == '-' || c == '_';
    });
}

std::string Cloud::queryValue(const std::string& text) {
    // IDs are letters and digits, which pass unchanged; anything else cannot bend the request.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            // A byte becomes a percent sign and two hex digits, high half first: '&' is 0x26 and
            // gives "%26".
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string Cloud::_temporaryName() {
    const std::string stem = std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string name = stem + ".cloud";
    // Files kept after failed uploads hold their names too, so the count goes on until a name is
    // free.
    for (int n = 2; platform::Storage::isFile(name, kWorkDir); ++n) name = stem + "-" + std::to_string(n) + ".cloud";
    return name;
}

void Cloud::upload(const Json& data, UploadListener listener) {
    Vantor::transferStarted();
    const std::string name = _temporaryName();
    if (!platform::Storage::write(name, kWorkDir, Utils::jsonEncode(data)))
        platform::log("File error: cannot write \"" + name + "\" in the temporary directory");
    const std::string path = platform::Storage::pathFor(name, kWorkDir).value_or(name);

    // The callback needs the request's number, which is known only once postFile has returned, so
    // both share this cell.
    auto id = std::make_shared<std::uint64_t>(0);
    *id = platform::Http::postFile(
        _apiUrl.upload, path, "application/json",
        [this, id, name, listener = std::move(listener)](const platform::HttpResponse& response) {
            // The transfer is closed before the listener runs, so isTransferring no longer counts
            // it there.
            _pending.erase(*id);
            Vantor::transferEnded();
            if (!response.ok) {
                platform::log("Network error: " + response.error);
                if (listener) listener(std::nullopt);
                return;
            }
            if (!isSaveId(response.status, response.body)) {
                // "0" is the service's refusal; anything else is not a service answering.
                if (response.body != "0")
                    platform::log("Network error: the cloud service's answer to an upload is no save ID (status " +
                                  std::to_string(response.status) + ")");
                if (listener) listener(std::nullopt);
                return;
            }
            (void)platform::Storage::remove(name, kWorkDir);
            // The body goes out untrimmed; download strips white space from an ID, so a trailing
            // newline does not matter later.
            if (listener) listener(response.body);
        });
    _pending.insert(*id);
}

void Cloud::download(const std::optional<std::string>& id, DownloadListener listener) {
    if (!id) return;
    Vantor::transferStarted();
    auto request = std::make_shared<std::uint64_t>(0);
    *request = platform::Http::get(
        _apiUrl.download + "?id=" + queryValue(withoutWhitespace(*id)),
        [this, request, listener = std::move(listener)](const platform::HttpResponse& response) {
            _pending.erase(*request);
            Vantor::transferEnded();
            if (!response.ok) platform::log("Network error: " + response.error);
            std::optional<Json> data;
            if (response.ok && response.status >= 200 && response.status < 300)
                data = Utils::jsonDecode(response.body);
            // Valid JSON that is no object, such as a list, reaches the listener as nothing, just
            // like a network error.
            if (data && !data->is_object()) data.reset();
            if (listener) listener(std::move(data));
        });
    _pending.insert(*request);
}

}  // namespace vantor
