#include "platform/net/Http.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/net/HttpBackend.h"

namespace platform {

double Http::timeoutSeconds = 15;

namespace {

struct Transfer {
    HttpRequestId id = 0;
    CURL* easy = nullptr;
    HttpCallback onComplete;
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
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

struct Delivery {
    HttpRequestId id;
    HttpCallback onComplete;
    HttpResponse response;
};

struct State {
    bool curlReady = false;
    CURLM* multi = nullptr;
    HttpRequestId nextId = 1;
    std::vector<std::unique_ptr<Transfer>> transfers;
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
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
        s.curlReady = true;
    }
    if (!s.multi) s.multi = curl_multi_init();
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

HttpRequestId failLater(HttpCallback onComplete, const std::string& error) {
    auto& s = state();
    HttpRequestId id = s.nextId++;
    HttpResponse response;
    response.error = error;
    s.deliveries.push_back({id, std::move(onComplete), std::move(response)});
    return id;
}

// Starts a transfer; `configure` adds what differs between the kinds of request.
HttpRequestId start(std::unique_ptr<Transfer> transfer, const std::string& url,
                    const std::function<void(CURL*, Transfer&)>& configure = {}) {
    auto& s = state();
    if (!ensureCurl()) return failLater(std::move(transfer->onComplete), "the HTTP client could not start");
    CURL* easy = curl_easy_init();
    if (!easy) return failLater(std::move(transfer->onComplete), "the HTTP client could not start");
    transfer->easy = easy;
    transfer->id = s.nextId++;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Addresses may come from settings or a server's answer: never let one reach local files
    // or other protocols, not even through a redirect.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(Http::timeoutSeconds * 1000));
    // Without this curl waits up to a second for "100 Continue" before sending a larger body.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    if (transfer->file) {
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToFile);
    } else {
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToString);
    }
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    if (configure) configure(easy, *transfer);

    if (curl_multi_add_handle(s.multi, easy) != CURLM_OK)
        return failLater(std::move(transfer->onComplete), "the transfer could not be queued");
    HttpRequestId id = transfer->id;
    s.transfers.push_back(std::move(transfer));
    // Starts connecting now rather than at the next frame.
    int running = 0;
    curl_multi_perform(s.multi, &running);
    return id;
}

HttpRequestId startPost(const std::string& url, std::string body, const std::string& contentType,
                        HttpCallback onComplete) {
    auto transfer = std::make_unique<Transfer>();
    transfer->onComplete = std::move(onComplete);
    transfer->requestBody = std::move(body);
    transfer->headers = curl_slist_append(transfer->headers, ("Content-Type: " + contentType).c_str());
    return start(std::move(transfer), url, [](CURL* easy, Transfer& t) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.requestBody.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.requestBody.size()));
    });
}

HttpResponse finish(Transfer& transfer, CURLcode result) {
    HttpResponse response;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    if (result != CURLE_OK) {
        response.error = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(result);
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
    curl_multi_remove_handle(s.multi, s.transfers[index]->easy);
    s.transfers.erase(s.transfers.begin() + static_cast<std::ptrdiff_t>(index));
}

void collectFinished() {
    auto& s = state();
    if (!s.multi) return;
    int running = 0;
    curl_multi_perform(s.multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(s.multi, &left)) {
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
    return start(std::move(transfer), url);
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
    return start(std::move(transfer), url);
}

void Http::cancel(HttpRequestId id) {
    auto& s = state();
    for (std::size_t i = 0; i < s.transfers.size(); ++i) {
        if (s.transfers[i]->id == id) {
            removeTransfer(i);
            return;
        }
    }
    std::erase_if(s.deliveries, [id](const Delivery& d) { return d.id == id; });
    // Ended in this poll but not handed out yet: a cancelled request never calls back.
    if (s.batch)
        for (auto& d : *s.batch)
            if (d.id == id) d.onComplete = nullptr;
}

int Http::activeTransfers() {
    const auto& s = state();
    return static_cast<int>(s.transfers.size() + s.deliveries.size());
}

void Http::poll() {
    auto& s = state();
    // A callback that waits for another transfer must not deliver this batch twice.
    if (s.polling) return;
    s.polling = true;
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
    if (s.multi && !s.transfers.empty() && s.deliveries.empty()) {
        int running = 0;
        curl_multi_perform(s.multi, &running);
        if (running > 0) curl_multi_poll(s.multi, nullptr, 0, timeoutMs, nullptr);
    }
    poll();
}

namespace detail {

void httpShutdown() {
    auto& s = state();
    s.deliveries.clear();
    while (!s.transfers.empty()) removeTransfer(s.transfers.size() - 1);
    if (s.multi) curl_multi_cleanup(s.multi);
    s.multi = nullptr;
    if (s.curlReady) curl_global_cleanup();
    s.curlReady = false;
}

}  // namespace detail

}  // namespace platform
