#pragma once
// HTTP client. Transfers run in the background and complete on the main thread, from the frame
// loop (Http::poll), one after another.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace platform {

struct HttpResponse {
    bool ok = false;          // the transfer completed (any status)
    long status = 0;          // HTTP status, 0 when there was none
    std::string body;         // empty for downloads
    std::string error;        // why the transfer failed, when !ok
};

using HttpRequestId = std::uint64_t;
using HttpCallback = std::function<void(const HttpResponse&)>;

class Http {
public:
    static HttpRequestId get(const std::string& url, HttpCallback onComplete);
    // POSTs the contents of a file as the body.
    static HttpRequestId postFile(const std::string& url, const std::string& absoluteFilePath,
                                  const std::string& contentType, HttpCallback onComplete);
    static HttpRequestId post(const std::string& url, const std::string& body,
                              const std::string& contentType, HttpCallback onComplete);
    // Downloads into a file (written to "<file>.part", renamed on success). An answer other than
    // 2xx fails (ok false, status set) and leaves the file as it was.
    static HttpRequestId download(const std::string& url, const std::string& absoluteFilePath,
                                  HttpCallback onComplete);
    static void cancel(HttpRequestId id);
    [[nodiscard]] static int activeTransfers();
    // Delivers completions; called by the frame loop.
    static void poll();
    // Blocks up to `timeoutMs` for transfers to make progress, then polls (tests and tools).
    static void waitAndPoll(int timeoutMs);
    static double timeoutSeconds;  // per transfer, 15 by default
};

}  // namespace platform
