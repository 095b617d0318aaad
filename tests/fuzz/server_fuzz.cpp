// Request bodies as any client may send them, to the real cloud service running in this process
// on loopback: each input is uploaded as a save and as an error report, and whatever is taken is
// downloaded again. The service must answer every request and never take what it cannot give
// back as a JSON object.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "support/LocalCloud.h"

namespace {
std::unique_ptr<testsupport::LocalCloud> g_cloud;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Durability is not what is fuzzed: commits left to the system keep the run fast.
    auto options = testsupport::LocalCloud::defaults();
    options.sqliteSyncEveryCommit = false;
    g_cloud = std::make_unique<testsupport::LocalCloud>(options);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    httplib::Client client("127.0.0.1", g_cloud->port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);  // headers and body in two writes would wait out a delayed ACK
    auto save = client.Post("/cloud/save/upload.php", body, "application/json");
    if (!save) __builtin_trap();  // the service stopped answering
    if (save->status == 200) {
        auto down = client.Get(("/cloud/save/download.php?id=" + save->body).c_str());
        if (!down || down->status != 200) __builtin_trap();  // taken but not given back
        const auto value = nlohmann::json::parse(down->body, nullptr, false);
        if (value.is_discarded() || !value.is_object()) __builtin_trap();
    }
    auto report = client.Post("/cloud/error/log.php", body, "application/json");
    if (!report) __builtin_trap();
    return 0;
}
