#include "platform/net/Http.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/HttpBackend.h"

namespace platform {

double Http::timeoutSeconds = 15;

namespace {

// Only called once the library is loaded: nothing below touches curl before.
const detail::CurlLibrary* loadedCurl = nullptr;
const detail::CurlLibrary& api() { return *loadedCurl; }

struct Transfer {
    HttpRequestId id = 0;
    CURL* easy = nullptr;
    HttpCallback onComplete;
    std::string url;
    bool post = false;
    std::string contentType;  // posts
    std::string requestBody;
    std::string responseBody;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    // Downloads: written to partPath, renamed to filePath once complete.
    std::FILE* file = nullptr;
    std::string filePath, partPath;

    ~Transfer() {
        if (file) std::fclose(file);
        if (!partPath.empty()) std::remove(partPath.c_str());
        if (headers) api().slistFreeAll(headers);
        if (easy) api().easyCleanup(easy);
    }
};

struct Delivery {
    HttpRequestId id;
    HttpCallback onComplete;
    HttpResponse response;
};

// The library is loaded on a thread of its own, from the first poll that has a request waiting
// for it (the frame loop polls from its second frame on, so the first frame never waits).
struct Loading {
    std::thread thread;
    std::atomic<bool> done{false};
    const detail::CurlLibrary* library = nullptr;  // written by the thread before `done`
    std::string error;
    // An exit without the runtime's shutdown (std::exit during the load) must not end the
    // process with a thread still joinable.
    ~Loading() {
        if (thread.joinable()) thread.join();
    }
};

struct State {
    bool curlReady = false;
    CURLM* multi = nullptr;
    HttpRequestId nextId = 1;
    std::vector<std::unique_ptr<Transfer>> transfers;
    // Requests made before the library was loaded, in the order they were made.
    std::vector<std::unique_ptr<Transfer>> waiting;
    std::unique_ptr<Loading> loading;
    std::string unavailable;  // why the library could not be loaded, once that is known
    // Ended transfers (or ones that could not start) wait here for the next poll.
    std::vector<Delivery> deliveries;
    bool polling = false;
    std::vector<Delivery>* batch = nullptr;  // the deliveries a poll is handing out
};

State& state() {
    static State s;
    return s;
}

bool ensureCurl() {
    auto& s = state();
    if (!s.curlReady) {
        if (api().globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
        s.curlReady = true;
    }
    if (!s.multi) s.multi = api().multiInit();
    return s.multi != nullptr;
}

std::size_t writeToString(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->responseBody.append(data, size * count);
    return size * count;
}

std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* user) {
    // A short count makes curl fail the transfer with a write error.
    return std::fwrite(data, 1, size * count, static_cast<Transfer*>(user)->file);
}

void failLater(HttpRequestId id, HttpCallback onComplete, const std::string& error) {
    HttpResponse response;
    response.error = error;
    state().deliveries.push_back({id, std::move(onComplete), std::move(response)});
}

HttpRequestId failLater(HttpCallback onComplete, const std::string& error) {
    HttpRequestId id = state().nextId++;
    failLater(id, std::move(onComplete), error);
    return id;
}

// Hands the transfer to curl (the library is loaded).
void begin(std::unique_ptr<Transfer> transfer) {
    auto& s = state();
    if (!ensureCurl()) return failLater(transfer->id, std::move(transfer->onComplete), "the HTTP client could not start");
    CURL* easy = api().easyInit();
    if (!easy) return failLater(transfer->id, std::move(transfer->onComplete), "the HTTP client could not start");
    transfer->easy = easy;
    api().easySetopt(easy, CURLOPT_URL, transfer->url.c_str());
    api().easySetopt(easy, CURLOPT_PRIVATE, transfer.get());
    api().easySetopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    api().easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Addresses may come from settings or a server's answer: never let one reach local files
    // or other protocols, not even through a redirect.
    api().easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    api().easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api().easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    api().easySetopt(easy, CURLOPT_MAXREDIRS, 5L);
    api().easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(Http::timeoutSeconds * 1000));
    if (transfer->post) {
        transfer->headers = api().slistAppend(transfer->headers, ("Content-Type: " + transfer->contentType).c_str());
        api().easySetopt(easy, CURLOPT_POST, 1L);
        api().easySetopt(easy, CURLOPT_POSTFIELDS, transfer->requestBody.data());
        api().easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->requestBody.size()));
    }
    // Without this curl waits up to a second for "100 Continue" before sending a larger body.
    transfer->headers = api().slistAppend(transfer->headers, "Expect:");
    api().easySetopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    if (transfer->file) {
        api().easySetopt(easy, CURLOPT_WRITEFUNCTION, writeToFile);
    } else {
        api().easySetopt(easy, CURLOPT_WRITEFUNCTION, writeToString);
    }
    api().easySetopt(easy, CURLOPT_WRITEDATA, transfer.get());

    if (api().multiAddHandle(s.multi, easy) != CURLM_OK)
        return failLater(transfer->id, std::move(transfer->onComplete), "the transfer could not be queued");
    s.transfers.push_back(std::move(transfer));
    // Starts connecting now rather than at the next frame.
    int running = 0;
    api().multiPerform(s.multi, &running);
}

// Once the library's load has ended: the requests that waited for it start, or fail saying why.
void settleLoading() {
    auto& s = state();
    if (!s.loading) return;
    s.loading->thread.join();
    loadedCurl = s.loading->library;
    s.unavailable = loadedCurl ? std::string() : s.loading->error;
    s.loading.reset();
    auto waiting = std::move(s.waiting);
    s.waiting.clear();
    for (auto& transfer : waiting) {
        if (loadedCurl) {
            begin(std::move(transfer));
        } else {
            failLater(transfer->id, std::move(transfer->onComplete), s.unavailable);
        }
    }
}

// Moves the library's load on: starts it for requests that wait, and settles it once done, or
// at once when `wait` is set.
void advanceLoading(bool wait) {
    auto& s = state();
    if (s.waiting.empty() && !s.loading) return;
    if (!s.loading) {
        s.loading = std::make_unique<Loading>();
        Loading* loading = s.loading.get();
        s.loading->thread = std::thread([loading] {
            loading->library = detail::loadCurlLibrary(&loading->error);
            loading->done.store(true, std::memory_order_release);
        });
    }
    if (wait || s.loading->done.load(std::memory_order_acquire)) settleLoading();
}

HttpRequestId start(std::unique_ptr<Transfer> transfer) {
    auto& s = state();
    transfer->id = s.nextId++;
    const HttpRequestId id = transfer->id;
    if (loadedCurl) {
        begin(std::move(transfer));
    } else if (!s.unavailable.empty()) {
        failLater(id, std::move(transfer->onComplete), s.unavailable);
    } else {
        s.waiting.push_back(std::move(transfer));
    }
    return id;
}

HttpRequestId startPost(const std::string& url, std::string body, const std::string& contentType,
                        HttpCallback onComplete) {
    auto transfer = std::make_unique<Transfer>();
    transfer->onComplete = std::move(onComplete);
    transfer->url = url;
    transfer->post = true;
    transfer->contentType = contentType;
    transfer->requestBody = std::move(body);
    return start(std::move(transfer));
}

HttpResponse finish(Transfer& transfer, CURLcode result) {
    HttpResponse response;
    long status = 0;
    api().easyGetinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    if (result != CURLE_OK) {
        response.error = transfer.errorText[0] ? transfer.errorText : api().easyStrerror(result);
        return response;
    }
    response.ok = true;
    if (!transfer.file) {
        response.body = std::move(transfer.responseBody);
        return response;
    }
    // A download replaces the file only with a complete, successful answer: an error page
    // must not overwrite what was there.
    bool closed = std::fclose(transfer.file) == 0;
    transfer.file = nullptr;
    if (status < 200 || status >= 300) {
        response.ok = false;
        response.error = "the server answered " + std::to_string(status);
    } else if (!closed) {
        response.ok = false;
        response.error = "cannot write \"" + transfer.partPath + "\": " + std::strerror(errno);
    } else if (std::rename(transfer.partPath.c_str(), transfer.filePath.c_str()) != 0) {
        response.ok = false;
        response.error = "cannot rename to \"" + transfer.filePath + "\": " + std::strerror(errno);
    } else {
        transfer.partPath.clear();  // nothing left to clean up
    }
    return response;
}

void removeTransfer(std::size_t index) {
    auto& s = state();
    api().multiRemoveHandle(s.multi, s.transfers[index]->easy);
    s.transfers.erase(s.transfers.begin() + static_cast<std::ptrdiff_t>(index));
}

void collectFinished() {
    auto& s = state();
    if (!s.multi) return;
    int running = 0;
    api().multiPerform(s.multi, &running);
    int left = 0;
    while (CURLMsg* message = api().multiInfoRead(s.multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        for (std::size_t i = 0; i < s.transfers.size(); ++i) {
            auto& transfer = *s.transfers[i];
            if (transfer.easy != message->easy_handle) continue;
            HttpResponse response = finish(transfer, message->data.result);
            s.deliveries.push_back({transfer.id, std::move(transfer.onComplete), std::move(response)});
            removeTransfer(i);
            break;
        }
    }
}

}  // namespace

HttpRequestId Http::get(const std::string& url, HttpCallback onComplete) {
    auto transfer = std::make_unique<Transfer>();
    transfer->onComplete = std::move(onComplete);
    transfer->url = url;
    return start(std::move(transfer));
}

HttpRequestId Http::postFile(const std::string& url, const std::string& absoluteFilePath,
                             const std::string& contentType, HttpCallback onComplete) {
    std::ifstream in(absoluteFilePath, std::ios::binary);
    if (!in) {
        return failLater(std::move(onComplete),
                         "cannot read \"" + absoluteFilePath + "\": " + std::strerror(errno));
    }
    std::ostringstream body;
    body << in.rdbuf();
    return startPost(url, std::move(body).str(), contentType, std::move(onComplete));
}

HttpRequestId Http::post(const std::string& url, const std::string& body, const std::string& contentType,
                         HttpCallback onComplete) {
    return startPost(url, body, contentType, std::move(onComplete));
}

HttpRequestId Http::download(const std::string& url, const std::string& absoluteFilePath,
                             HttpCallback onComplete) {
    auto transfer = std::make_unique<Transfer>();
    transfer->onComplete = std::move(onComplete);
    transfer->filePath = absoluteFilePath;
    const std::string partPath = absoluteFilePath + ".part";
    transfer->file = std::fopen(partPath.c_str(), "wb");
    if (!transfer->file) {
        return failLater(std::move(transfer->onComplete),
                         "cannot write \"" + partPath + "\": " + std::strerror(errno));
    }
    transfer->partPath = partPath;
    transfer->url = url;
    return start(std::move(transfer));
}

void Http::cancel(HttpRequestId id) {
    auto& s = state();
    for (std::size_t i = 0; i < s.transfers.size(); ++i) {
        if (s.transfers[i]->id == id) {
            removeTransfer(i);
            return;
        }
    }
    std::erase_if(s.waiting, [id](const auto& t) { return t->id == id; });
    std::erase_if(s.deliveries, [id](const Delivery& d) { return d.id == id; });
    // Ended in this poll but not handed out yet: a cancelled request never calls back.
    if (s.batch)
        for (auto& d : *s.batch)
            if (d.id == id) d.onComplete = nullptr;
}

int Http::activeTransfers() {
    const auto& s = state();
    return static_cast<int>(s.waiting.size() + s.transfers.size() + s.deliveries.size());
}

void Http::poll() {
    detail::httpPoll(false);
}

void detail::httpPoll(bool waitForLibrary) {
    auto& s = state();
    // A callback that waits for another transfer must not deliver this batch twice.
    if (s.polling) return;
    s.polling = true;
    advanceLoading(waitForLibrary);
    collectFinished();
    std::vector<Delivery> deliveries;
    deliveries.swap(s.deliveries);
    s.batch = &deliveries;
    for (std::size_t i = 0; i < deliveries.size(); ++i) {
        if (!deliveries[i].onComplete) continue;
        // Moved out first: the callback may cancel others in this batch.
        HttpCallback callback = std::move(deliveries[i].onComplete);
        deliveries[i].onComplete = nullptr;
        try {
            callback(deliveries[i].response);
        } catch (const std::exception& e) {
            Runtime::reportUnhandled(e.what(), Runtime::stackTrace());
        } catch (...) {
            Runtime::reportUnhandled("unknown exception in an HTTP completion", Runtime::stackTrace());
        }
    }
    s.batch = nullptr;
    s.polling = false;
}

void Http::waitAndPoll(int timeoutMs) {
    auto& s = state();
    advanceLoading(true);
    if (s.multi && !s.transfers.empty() && s.deliveries.empty()) {
        int running = 0;
        api().multiPerform(s.multi, &running);
        if (running > 0) api().multiPoll(s.multi, nullptr, 0, timeoutMs, nullptr);
    }
    poll();
}

namespace detail {

void httpShutdown() {
    auto& s = state();
    // A load under way ends first; what waited for it is abandoned like the rest.
    if (s.loading) s.loading->thread.join();
    s.loading.reset();
    s.waiting.clear();
    s.unavailable.clear();
    s.deliveries.clear();
    while (!s.transfers.empty()) removeTransfer(s.transfers.size() - 1);
    if (s.multi) api().multiCleanup(s.multi);
    s.multi = nullptr;
    if (s.curlReady) api().globalCleanup();
    s.curlReady = false;
}

void httpUseLibraries(std::vector<std::string> names) {
    httpShutdown();
    useCurlLibraryNames(std::move(names));
    loadedCurl = nullptr;
}

}  // namespace detail

}  // namespace platform
