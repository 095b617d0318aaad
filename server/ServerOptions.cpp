/*
 * Turns the command-line words into a ServerOptions value and supplies the help text. parse()
 * starts from the struct's defaults and walks the arguments from left to right, so a repeated
 * option keeps its last value. An option with a value takes the next argument through a lambda
 * that moves the shared index on, and the first mistake ends the parsing with a message. File
 * names are only checked for being present, not for leading to a file.
 */
#include "server/ServerOptions.h"

#include <charconv>

namespace lidomere::cloud {

namespace {

// The whole text has to be the number: from_chars skips no leading white space, and the test of
// `end` refuses trailing text, so "80x" and "" both fail. A value too large for the type is
// reported as an error and does not wrap.
template <class Number>
bool parseNumber(const std::string& text, Number& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// "HOST:PORT", "[V6]:PORT" or ":PORT" (loopback).
bool parseListen(const std::string& text, std::string& host, int& port) {
    // Splitting at the last colon leaves those of an IPv6 address in the host: "[::1]:8080" gives
    // "::1" and 8080.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) host = "127.0.0.1";
    // `host` is already overwritten when the port turns out bad; parse() then returns nothing, so
    // the half-filled options are dropped.
    return parseNumber(text.substr(colon + 1), port) && port >= 0 && port <= 65535;
}

}  // namespace

// The defaults are spelled out here by hand and have to follow the initialisers in ServerOptions,
// such as 1048576 for 1 << 20.
std::string ServerOptions::usage() {
    return "Usage: lidomere-cloud [options]\n"
           "  --listen HOST:PORT           address to serve on (default 127.0.0.1:8080; port 0 picks one)\n"
           "  --database sqlite:FILE | postgresql://...\n"
           "                               where saves and reports are kept (default sqlite:lidomere-cloud.db)\n"
           "  --puzzles FILE               the splash's puzzle list served at /tumbler/puzzles.json\n"
           "  --max-body BYTES             largest upload taken (default 1048576)\n"
           "  --retention-days N           drop saves and reports older than N days (default 365, 0 keeps all)\n"
           "  --lookups-per-minute N       downloads per client address and minute (default 60, 0: no limit)\n"
           "  --uploads-per-minute N       uploads per client address and minute (default 120, 0: no limit)\n"
           "  --threads N                  request threads and database connections (default 16)\n"
           "  --cert FILE --key FILE       serve HTTPS with this certificate chain and private key\n"
           "  --trust-forwarded-for        take client addresses from X-Forwarded-For (behind a proxy)\n"
           "  --sqlite-sync full|normal    sync every commit (full, default) or survive only a crash of\n"
           "                               the service, not of the machine (normal)\n"
           "  --verbose                    log every request (method, path, status; never a body)\n"
           "  --help                       show this help\n";
}

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& args, std::string& error) {
    ServerOptions options;
    std::size_t i = 0;
    // Returning nullopt lets a caller set the message and leave parse() in one statement.
    auto fail = [&](const std::string& message) {
        error = "lidomere-cloud: " + message + " (see --help)";
        return std::nullopt;
    };
    // Leaves `i` on the value just taken, so the loop's own increment moves to the next option. It
    // fails when the option is the last argument.
    auto value = [&](std::string& out) {
        if (i + 1 >= args.size()) return false;
        out = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string text;
        if (arg == "--listen") {
            if (!value(text) || !parseListen(text, options.host, options.port))
                return fail("--listen needs HOST:PORT");
        } else if (arg == "--database") {
            if (!value(text) || text.empty()) return fail("--database needs sqlite:FILE or a postgresql:// URL");
            options.database = text;
        } else if (arg == "--puzzles") {
            if (!value(options.puzzlesFile) || options.puzzlesFile.empty()) return fail("--puzzles needs a file");
        } else if (arg == "--max-body") {
            // maxBody is unsigned, and from_chars takes no minus sign for such a type, so "-1" is
            // refused instead of becoming a huge limit.
            if (!value(text) || !parseNumber(text, options.maxBody) || options.maxBody == 0)
                return fail("--max-body needs a positive number of bytes");
        } else if (arg == "--retention-days") {
            if (!value(text) || !parseNumber(text, options.retentionDays) || options.retentionDays < 0)
                return fail("--retention-days needs a whole number of days");
        } else if (arg == "--lookups-per-minute" || arg == "--uploads-per-minute") {
            // Fractions are allowed: 0.5 means one request in two minutes on average. 0 passes
            // too, as RateLimiter takes it for no limit.
            double rate = 0;
            if (!value(text) || !parseNumber(text, rate) || rate < 0) return fail(arg + " needs a number");
            (arg == "--lookups-per-minute" ? options.lookupsPerMinute : options.uploadsPerMinute) = rate;
        } else if (arg == "--threads") {
            if (!value(text) || !parseNumber(text, options.threads) || options.threads < 1 || options.threads > 1024)
                return fail("--threads needs a number from 1 to 1024");
        } else if (arg == "--cert") {
            if (!value(options.certFile) || options.certFile.empty()) return fail("--cert needs a file");
        } else if (arg == "--key") {
            if (!value(options.keyFile) || options.keyFile.empty()) return fail("--key needs a file");
        } else if (arg == "--trust-forwarded-for") {
            options.trustForwardedFor = true;
        } else if (arg == "--sqlite-sync") {
            if (!value(text) || (text != "full" && text != "normal")) return fail("--sqlite-sync needs full or normal");
            options.sqliteSyncEveryCommit = text == "full";
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a mistake later on the line still yields the error.
            options.help = true;
        } else {
            return fail("unknown option \"" + arg + "\"");
        }
    }
    // The two tests differ when exactly one file was named. This waits until after the loop
    // because the options may come in either order.
    if (options.certFile.empty() != options.keyFile.empty()) return fail("--cert and --key go together");
    return options;
}

}  // namespace lidomere::cloud
