#pragma once
// The cloud service's command line.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lidomere::cloud {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port (printed once bound)
    std::string database = "sqlite:lidomere-cloud.db";
    // The splash's puzzle list served at /tumbler/puzzles.json; nothing is served without one.
    std::string puzzlesFile;
    std::size_t maxBody = 1 << 20;
    // Saves and reports older than this are neither served nor kept; 0 keeps them for ever.
    int retentionDays = 365;
    double lookupsPerMinute = 60, lookupBurst = 20;
    double uploadsPerMinute = 120, uploadBurst = 30;
    int threads = 16;
    // With both, the service speaks HTTPS itself; without, plain HTTP for a TLS proxy in front.
    std::string certFile, keyFile;
    // Behind a proxy every request comes from the proxy: take the client's address from the last
    // X-Forwarded-For entry instead (only when the proxy sets that header itself).
    bool trustForwardedFor = false;
    bool verbose = false;
    // SQLite: sync each commit to disk (the default), or leave it to the system ("--sqlite-sync
    // normal": survives the service being killed, not a power cut).
    bool sqliteSyncEveryCommit = true;
    bool help = false;

    // Parses the arguments after the program name; on a mistake returns nothing and fills
    // `error`.
    [[nodiscard]] static std::optional<ServerOptions> parse(const std::vector<std::string>& args,
                                                            std::string& error);
    [[nodiscard]] static std::string usage();
};

}  // namespace lidomere::cloud
