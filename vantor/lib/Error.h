#pragma once
// Catches every run-time error of the game and keeps the game running. Each error becomes one
// record, written as a crash file "<seconds>.error" in the documents directory and sent to the
// maker's error log; a readable entry is appended to "vantor.error"; the "error" popup opens.
// Crash files the endpoint has not confirmed with "1" are sent again at the next start.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantor/core/EventBus.h"

namespace vantor {

using Json = nlohmann::json;

class Error {
public:
    static constexpr const char* kLogFile = "vantor.error";
    static constexpr const char* kCrashSuffix = ".error";

    struct ApiUrl {
        std::string upload;
        std::string download;
    };
    // Extra fields for each record (the application's scene, version, build and save).
    using Callback = std::function<Json(const Json& event)>;
    using Listener = std::function<void(const Json& record, const Event& event)>;
    using DownloadListener = std::function<void(std::optional<Json> report)>;

    // Shows the "error" popup of a caught error (type "script" or "unhandled"); set by the
    // application, which owns the menu layer. Without it no popup opens.
    using PopupOpener = std::function<void(const std::string& type, const Json& record)>;

    struct Params {
        std::optional<ApiUrl> apiUrl;
        Callback onError;
        PopupOpener onPopup;
        bool disableFileWriting = false;
    };

    // Registers for "unhandledError" and sends the crash files earlier runs left.
    explicit Error(Params params);
    // Pending transfers are abandoned.
    ~Error();
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;

    // Handles one error; true: the game goes on.
    bool unhandledError(const Event& event);
    // Appends a line break and the message to the error log.
    void log(const std::string& message);
    void addEventListener(Listener listener);
    void setAPIUrl(std::optional<ApiUrl> apiUrl) { _params.apiUrl = std::move(apiUrl); }
    [[nodiscard]] const std::optional<ApiUrl>& getAPIUrl() const { return _params.apiUrl; }
    void setCallback(Callback callback) { _params.onError = std::move(callback); }
    [[nodiscard]] const Callback& getCallback() const { return _params.onError; }
    // Fetches a stored report by its ID (white space removed); the decoded JSON or nothing.
    // Without an ID nothing happens.
    void download(const std::optional<std::string>& id, DownloadListener listener);
    void destroy();

    // The record of one error event, before the callback's fields are merged in.
    [[nodiscard]] static Json buildRecord(const Event& event);
    // "stack traceback:" removed everywhere, white space trimmed at both ends.
    [[nodiscard]] static std::string cleanStackTrace(const std::string& trace);
    // The readable entry for the error log.
    [[nodiscard]] static std::string logEntry(const Json& record);
    // Whether a file name is a crash file (and not the error log).
    [[nodiscard]] static bool isCrashFile(const std::string& name);

private:
    [[nodiscard]] bool _sendingAllowed() const;
    void _submit(const std::string& crashFile);
    void _submitLeftovers();
    void _openPopup(const std::string& type, const Json& record);
    [[nodiscard]] static std::string _crashFileName();

    Params _params;
    std::vector<Listener> _listeners;
    std::set<std::uint64_t> _pending;
    std::set<std::uint64_t> _pendingDownloads;
    bool _registered = false;
};

}  // namespace vantor
