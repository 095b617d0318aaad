/*
 * Turns an error event into a JSON record, then stores, sends, logs and shows it, in that order.
 * The crash file on disk is the unit of sending: _submit posts a file by name and its response
 * handler deletes it on confirmation, so what is left over is found again by the constructor's
 * scan. The two id sets hold the requests still in flight; their handlers capture this, so destroy
 * cancels them. Downloads are counted with Vantor as well, and each count started is ended either
 * by the handler or by destroy.
 */
#include "vantor/lib/Error.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/core/Runtime.h"
#include "platform/native/Native.h"
#include "platform/net/Http.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/lib/Cloud.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

constexpr auto kFilesDir = platform::Directory::Documents;
constexpr const char* kTraceHeading = "stack traceback:";

std::string localDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[128];
    // strftime returns 0 when the text does not fit and leaves the buffer's contents unspecified,
    // so the buffer must not be read in that case.
    if (std::strftime(text, sizeof text, "%c", &local) == 0) return {};
    return text;
}

// A record's field as log text: texts as they are, other values as JSON, absent as `missing`.
std::string fieldText(const Json& record, const char* key, const std::string& missing = {}) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return missing;
    // An empty text counts as absent, so a callback that sets "message" to "" still gets "NO
    // MESSAGE" in the log.
    if (it->is_string()) return it->get<std::string>().empty() ? missing : it->get<std::string>();
    return it->dump();
}

// Empty text fails, which makes isCrashFile refuse "12-.error" and "-2.error". The cast is needed
// because isdigit is undefined for negative char values.
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

// The parameters must be in place before the scan, which reads the upload address. Leftovers are
// looked for only here, so an address set later through setAPIUrl serves new crash files but does
// not start another scan.
Error::Error(Params params) : _params(std::move(params)) {
    EventBus::addListener("unhandledError", this, [this](Event& event) { return unhandledError(event); });
    _registered = true;
    _submitLeftovers();
}

Error::~Error() {
    destroy();
}

// May be called before the destructor calls it again: the second call finds the flag false and
// both sets empty, and does nothing.
void Error::destroy() {
    if (_registered) EventBus::removeAll(this);
    _registered = false;
    for (auto id : _pending) platform::Http::cancel(id);
    _pending.clear();
    for (auto id : _pendingDownloads) {
        platform::Http::cancel(id);
        // The id is still in the set, so its handler has not ended the transfer; this balances the
        // transferStarted call made in download.
        Vantor::transferEnded();
    }
    _pendingDownloads.clear();
}

std::string Error::cleanStackTrace(const std::string& trace) {
    std::string cleaned = trace;
    const std::string heading = kTraceHeading;
    // The search resumes at the cut, so a second heading directly behind the removed one is found
    // too.
    for (auto at = cleaned.find(heading); at != std::string::npos; at = cleaned.find(heading, at))
        cleaned.erase(at, heading.size());
    return Utils::trimWhitespace(cleaned);
}

// An empty message or stack trace is left out of the record and logEntry puts a placeholder in its
// place, whereas functionName and scene carry their placeholders in the record itself. Code that
// needs to know whether a function was named must therefore ask the event.
Json Error::buildRecord(const Event& event) {
    const auto info = platform::Native::systemInfo();
    Json record = Json::object();
    record["date"] = localDate();
    if (const std::string message = event.text("errorMessage"); !message.empty()) record["message"] = message;
    if (const std::string trace = cleanStackTrace(event.text("stackTrace")); !trace.empty())
        record["stackTrace"] = trace;
    record["game"] = info.appName;
    const std::string functionName = event.text("functionName");
    record["functionName"] = functionName.empty() ? "NO FUNCTION NAME" : functionName;
    const std::string scene = event.text("scene");
    record["scene"] = scene.empty() ? "NO SCENE" : scene;
    record["appVersionString"] = info.appVersion;
    record["architectureInfo"] = info.architecture;
    record["orvikBuild"] = platform::Native::buildIdentifier();
    record["textureMemoryUsed"] = platform::Native::textureMemoryUsed();
    record["manufacturer"] = info.manufacturer;
    record["model"] = info.model;
    record["platform"] = info.platform;
    record["platformVersion"] = info.platformVersion;
    record["targetAppStore"] = info.targetStore;
    return record;
}

std::string Error::logEntry(const Json& record) {
    std::string entry(100, '-');
    entry += "\n\n";
    entry += fieldText(record, "date") + " - " + fieldText(record, "game", "NO NAME") + " " +
             fieldText(record, "message", "NO MESSAGE") + "\n";
    entry += fieldText(record, "stackTrace", "NO STACK") + "\n\n";
    entry += "Function Name: " + fieldText(record, "functionName") + "\n";
    entry += "Scene: " + fieldText(record, "scene") + "\n\n";
    static const std::pair<const char*, const char*> system[] = {
        {"App Version: ", "appVersionString"}, {"System Arch: ", "architectureInfo"},
        {"Orvik Build: ", "orvikBuild"},       {"Tex Mem: ", "textureMemoryUsed"},
        {"Manufacturer: ", "manufacturer"},    {"Model: ", "model"},
        {"Platform: ", "platform"},            {"Platform Version: ", "platformVersion"},
        {"App Store: ", "targetAppStore"},
    };
    // A missing value keeps its row, with nothing after the label. Fields the callback added under
    // other names are not printed here; they stay in the record.
    for (const auto& [label, key] : system) entry += std::string(label) + fieldText(record, key) + "\n";
    return entry;
}

// Accepts the two forms _crashFileName produces, such as "1234.error" and "1234-2.error".
// "vantor.error" fails because its stem is not digits, and "12-3-4.error" because "3-4" still
// holds a dash.
bool Error::isCrashFile(const std::string& name) {
    const std::string suffix = kCrashSuffix;
    // The length is compared first because the subtraction is unsigned and would wrap for a name
    // shorter than the suffix. A bare ".error" is refused as well.
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    const auto dash = stem.find('-');
    if (dash == std::string::npos) return allDigits(stem);
    return allDigits(stem.substr(0, dash)) && allDigits(stem.substr(dash + 1));
}

// Takes the first free name: "1234.error", then "1234-2.error", then "1234-3.error". A change of
// form must be matched in isCrashFile, or the file would not be sent at the next start. The name
// is not reserved, so the file has to be written before another name is asked for.
std::string Error::_crashFileName() {
    const std::string stem = std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string name = stem + kCrashSuffix;
    // Errors come many to a second (an update that fails every frame); each keeps its file.
    for (int n = 2; platform::Storage::isFile(name, kFilesDir); ++n) name = stem + "-" + std::to_string(n) + kCrashSuffix;
    return name;
}

// Asked at each upload, so a change through setAPIUrl counts from the next file on. _submit relies
// on a true result when it dereferences the address.
bool Error::_sendingAllowed() const {
    // Nothing ever leaves a console of that maker.
    return _params.apiUrl && platform::Native::systemInfo().platform != "nx64";
}

bool Error::unhandledError(const Event& event) {
    Json record = buildRecord(event);
    // Merged before anyone else sees the record, so listeners, crash file, log and popup agree. A
    // callback field replaces one of the same name, and a result that is not an object adds
    // nothing.
    if (_params.onError) {
        Json extra = _params.onError(event.fields);
        if (extra.is_object())
            for (auto it = extra.begin(); it != extra.end(); ++it) record[it.key()] = *it;
    }
    platform::log("Error: " + fieldText(record, "message", "NO MESSAGE") + " (" + fieldText(record, "functionName") +
                  ", " + fieldText(record, "scene") + ")");

    // A copy: a listener may add another.
    const auto listeners = _listeners;
    // Listeners run before the file is written. One added during this loop hears of the next error
    // only.
    for (const auto& listener : listeners)
        if (listener) listener(record, event);

    // The upload reads the file from disk, so it must be written first, and a failed write sends
    // nothing. With file writing disabled the error is therefore not sent either.
    if (!_params.disableFileWriting) {
        const std::string name = _crashFileName();
        if (platform::Storage::write(name, kFilesDir, Utils::jsonEncode(record))) _submit(name);
    }
    log(logEntry(record));
    // The event is asked instead of the record, whose functionName holds a placeholder when the
    // event has none.
    _openPopup(event.text("functionName").empty() ? "unhandled" : "script", record);
    return true;
}

void Error::log(const std::string& message) {
    if (_params.disableFileWriting) return;
    // Storage reports a failure as a "File error: " line itself.
    (void)platform::Storage::append(kLogFile, kFilesDir, "\n" + message);
}

void Error::addEventListener(Listener listener) {
    _listeners.push_back(std::move(listener));
}

void Error::_submit(const std::string& crashFile) {
    if (!_sendingAllowed()) return;
    auto path = platform::Storage::pathFor(crashFile, kFilesDir);
    if (!path) return;
    // The handler has to exist before the request has an id, so both share this number, which is
    // filled in once postFile returns. The code counts on the handler running after that, when the
    // id is in _pending.
    auto id = std::make_shared<std::uint64_t>(0);
    *id = platform::Http::postFile(_params.apiUrl->upload, *path, "application/json",
                                   [this, id, crashFile](const platform::HttpResponse& response) {
                                       _pending.erase(*id);
                                       // On a failed request the file stays on disk, where the
                                       // next start's scan finds it.
                                       if (!response.ok) {
                                           platform::log("Network error: " + response.error);
                                           return;
                                       }
                                       // Anything but "1" leaves the file for the next start.
                                       if (Utils::trimWhitespace(response.body) == "1")
                                           (void)platform::Storage::remove(crashFile, kFilesDir);
                                   });
    _pending.insert(*id);
}

// The error log lies in the same directory with the same ending, so the name test is what keeps it
// from being uploaded.
void Error::_submitLeftovers() {
    if (!_sendingAllowed()) return;
    for (const auto& name : platform::Storage::list("", kFilesDir))
        if (isCrashFile(name)) _submit(name);
}

// The listener is not called at all without an id, is called at once with nothing when no address
// is set, and is otherwise called when the response arrives.
void Error::download(const std::optional<std::string>& id, DownloadListener listener) {
    if (!id) return;
    if (!_params.apiUrl) {
        if (listener) listener(std::nullopt);
        return;
    }
    Vantor::transferStarted();
    auto request = std::make_shared<std::uint64_t>(0);
    *request = platform::Http::get(
        _params.apiUrl->download + "?id=" + Cloud::queryValue(Cloud::withoutWhitespace(*id)),
        [this, request, listener = std::move(listener)](const platform::HttpResponse& response) {
            // The id is removed and the transfer ended before the listener runs, so a listener
            // that calls destroy does not end the same transfer twice.
            _pendingDownloads.erase(*request);
            Vantor::transferEnded();
            if (!response.ok) platform::log("Network error: " + response.error);
            std::optional<Json> report;
            // The status is tested besides ok, so a body that came with a 404 is not taken for a
            // report. A body that jsonDecode refuses also reaches the listener as nothing.
            if (response.ok && response.status >= 200 && response.status < 300)
                report = Utils::jsonDecode(response.body);
            if (listener) listener(std::move(report));
        });
    _pendingDownloads.insert(*request);
}

void Error::_openPopup(const std::string& type, const Json& record) {
    if (_params.onPopup) _params.onPopup(type, record);
}

}  // namespace vantor
