/*
 * Turns the program's arguments into a CommandLine value, and that value into the options the
 * platform layer takes. The argc/argv form of parse copies its arguments into strings and hands
 * them to the vector form, which walks them once from left to right and fills in one field or flag
 * per option. The first bad argument ends the walk with no result and a message in error, so a
 * caller gets either a complete CommandLine or none. platformOptions then reads the filled fields
 * and changes nothing.
 */
#include "vantor/core/CommandLine.h"

#include <charconv>

namespace vantor {

namespace {

// The whole text must be digits: from_chars skips no spaces and takes no sign for an unsigned
// type, so "", "-5", "+5" and "12x" all give nothing, as does a number too large for 64 bits. "0"
// is a valid count, so test the optional, not the number in it.
std::optional<std::uint64_t> parseCount(const std::string& text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// The text is kept by hand apart from the chain of comparisons in parse, so a new or changed
// option has to be edited in both places.
std::string CommandLine::usage() {
    return "Usage: lidomere [options]\n"
           "  --headless                   run offscreen (no window, dummy audio, virtual clock)\n"
           "  --seed N                     seed the random generator\n"
           "  --fps 30|60                  frame rate for this run (the saved choice is kept)\n"
           "  --documents DIR              keep saves, photos and settings in DIR\n"
           "  --fresh-documents            empty the --documents DIR first\n"
           "  --device PROFILE             desktop, phone, tablet, web or switch\n"
           "  --resources DIR              read the game's files from DIR\n"
           "  --quit-after-frames N        quit after N frames\n"
           "  --screenshot-after-frames N FILE\n"
           "                               save a PNG of the screen after N frames\n"
           "  --testcard                   show the display test card instead of the game\n"
           "  --no-splash                  start without the maker's splash\n"
           "  --splash                     show the splash even in an automated run\n"
           "  --autoplay FILE              play the script FILE, then quit (status 1 if a check fails)\n"
           "  --cloud-host URL             the cloud service to use (https://HOST[:PORT], or\n"
           "                               http://127.0.0.1:PORT for one on this machine)\n"
           "  --frame-stats FILE           time every frame (drawing finished) and write the times,\n"
           "                               the worst frame and what it fell on to FILE at the end\n"
           "  --help-autoplay              list the commands of autoplay scripts\n"
           "  --help                       show this help\n";
}

std::optional<CommandLine> CommandLine::parse(int argc, char** argv, std::string& error) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program's name, not an option.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse(args, error);
}

// On success error is left as it was, so judge by the returned optional and not by the text. A
// repeated option overwrites its earlier value: "--fps 30 --fps 60" gives 60.
std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine line;
    std::size_t i = 0;
    auto fail = [&](const std::string& message) {
        error = "lidomere: " + message + " (see --help)";
        return std::nullopt;
    };
    // The value after an option, or nothing when the arguments end first.
    auto value = [&](std::string& out) {
        if (i + 1 >= args.size()) return false;
        // Moves i onto the value, so the loop's own ++i then steps past it. The next argument is
        // taken whatever it looks like: in "--seed -5" the "-5" becomes the value, and parseCount
        // refuses it.
        out = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        // Stays bound to the option itself even after value() has moved i on.
        const std::string& arg = args[i];
        std::string text;
        if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--seed") {
            if (!value(text)) return fail("--seed needs a number");
            line.seed = parseCount(text);
            if (!line.seed) return fail("--seed needs a whole number, not \"" + text + "\"");
        } else if (arg == "--fps") {
            if (!value(text)) return fail("--fps needs 30 or 60");
            // Compared as text, so "030" and "60.0" are refused too.
            if (text != "30" && text != "60") return fail("--fps must be 30 or 60, not \"" + text + "\"");
            line.fps = text == "30" ? 30 : 60;
        } else if (arg == "--documents") {
            // An empty argument is refused as well, since an empty documentsDir stands for "not
            // given" in the check after the loop.
            if (!value(text) || text.empty()) return fail("--documents needs a folder");
            line.documentsDir = text;
        } else if (arg == "--fresh-documents") {
            // Only noted here; the folder is checked after the loop, so --documents may come
            // before or after it.
            line.freshDocuments = true;
        } else if (arg == "--device") {
            if (!value(text)) return fail("--device needs a profile");
            // The profile names appear again in the message below and in usage(), so keep the
            // three in step.
            if (text != "desktop" && text != "phone" && text != "tablet" && text != "web" && text != "switch")
                return fail("unknown device profile \"" + text +
                            "\" (desktop, phone, tablet, web or switch)");
            line.device = text;
        } else if (arg == "--frame-stats") {
            if (!value(text) || text.empty()) return fail("--frame-stats needs a file");
            line.frameStatsFile = text;
        } else if (arg == "--resources") {
            if (!value(text) || text.empty()) return fail("--resources needs a folder");
            line.resourcesDir = text;
        } else if (arg == "--quit-after-frames") {
            if (!value(text)) return fail("--quit-after-frames needs a number");
            line.quitAfterFrames = parseCount(text);
            if (!line.quitAfterFrames)
                return fail("--quit-after-frames needs a whole number, not \"" + text + "\"");
        } else if (arg == "--screenshot-after-frames") {
            if (!value(text)) return fail("--screenshot-after-frames needs a number and a file");
            line.screenshotAfterFrames = parseCount(text);
            if (!line.screenshotAfterFrames)
                return fail("--screenshot-after-frames needs a whole number, not \"" + text + "\"");
            // A second call to value() takes the file: in "--screenshot-after-frames 10 a.png" the
            // first moves i to "10" and this one to "a.png".
            if (!value(line.screenshotFile) || line.screenshotFile.empty())
                return fail("--screenshot-after-frames needs a file after the number");
        } else if (arg == "--testcard") {
            line.testcard = true;
        } else if (arg == "--splash") {
            line.splash = true;
        } else if (arg == "--no-splash") {
            // Shares its field with --splash, so the later of the two wins.
            line.splash = false;
        } else if (arg == "--autoplay") {
            if (!value(line.autoplayFile) || line.autoplayFile.empty())
                return fail("--autoplay needs a script file");
        } else if (arg == "--cloud-host") {
            if (!value(text) || text.empty()) return fail("--cloud-host needs a URL");
            line.cloudHost = text;
        } else if (arg == "--help-autoplay") {
            line.helpAutoplay = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad argument later in the line still makes the
            // whole parse fail.
            line.help = true;
        } else if (arg.starts_with("-")) {
            // Has to come after every known name, since those begin with a dash too.
            return fail("unknown option \"" + arg + "\"");
        } else {
            return fail("unexpected argument \"" + arg + "\"");
        }
    }
    // Emptying the player's own documents folder would lose their saved game.
    if (line.freshDocuments && line.documentsDir.empty())
        return fail("--fresh-documents needs --documents DIR");
    return line;
}

platform::Options CommandLine::platformOptions() const {
    platform::Options options;
    options.headless = headless;
    // Copied only when given, as device is below, so that otherwise the default in
    // platform::Options stands.
    if (fps) options.fps = *fps;
    options.seed = seed;
    options.resourceDir = resourcesDir;
    options.documentsDir = documentsDir;
    if (!device.empty()) options.device = device;
    // Set on every run; no argument controls it.
    options.rememberStartPictures = true;
    return options;
}

}  // namespace vantor
