/*
 * Turns loosely typed JSON into a Params. Params::table picks the source and gives back an object,
 * and Params::from lays that object over the member defaults through small readers which leave
 * their target alone when a key is absent or of the wrong kind. Limits on times and sizes are
 * applied after reading, so bad values end as usable numbers and not as errors. No state is kept
 * between calls.
 */
#include "vantor/lib/tumbler/Params.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"

namespace tumbler {

using nlohmann::json;

namespace {

// The comparison against this is strict, so depth 64 itself still passes.
constexpr int kMaxDepth = 64;

// The pointer aims into `table` and is good only as long as that table lives. Null stands for
// absent or not an object; the readers accept it, so a missing section needs no check of its own.
const json* section(const json& table, const char* name) {
    auto it = table.find(name);
    return it != table.end() && it->is_object() ? &*it : nullptr;
}

// Integers and floats both count, but the string "500" does not. Ranges are left to the caller.
void readNumber(const json* t, const char* key, double& out) {
    if (!t) return;
    auto it = t->find(key);
    if (it != t->end() && it->is_number()) out = it->get<double>();
}

// Starts from the current value, so an absent key hands the same float back.
void readNumber(const json* t, const char* key, float& out) {
    double v = out;
    readNumber(t, key, v);
    out = static_cast<float>(v);
}

// Only true and false count; 0 or 1 leaves the default.
void readBool(const json* t, const char* key, bool& out) {
    if (!t) return;
    auto it = t->find(key);
    if (it != t->end() && it->is_boolean()) out = it->get<bool>();
}

// An empty string is still a string and replaces the default.
void readText(const json* t, const char* key, std::string& out) {
    if (!t) return;
    auto it = t->find(key);
    if (it != t->end() && it->is_string()) out = it->get<std::string>();
}

// A colour is a list of three or four numbers from 0 to 1.
std::optional<platform::Colour> colourFrom(const json& v) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return std::nullopt;
    for (const auto& c : v)
        if (!c.is_number()) return std::nullopt;
    // Out-of-range parts are pulled in, not refused: [2, 0.5, -1] gives 1, 0.5, 0 with alpha 1.
    auto part = [&](std::size_t i) { return static_cast<float>(std::clamp(v[i].get<double>(), 0.0, 1.0)); };
    return platform::Colour{part(0), part(1), part(2), v.size() == 4 ? part(3) : 1.0f};
}

// A malformed colour changes nothing, so old and new parts never mix.
void readColour(const json* t, const char* key, platform::Colour& out) {
    if (!t) return;
    auto it = t->find(key);
    if (it == t->end()) return;
    if (auto c = colourFrom(*it)) out = *c;
}

// Times are milliseconds no shorter than nothing and no longer than a minute: the splash must
// never hold the start for ever.
double clampMs(double ms) { return std::clamp(ms, 0.0, 60000.0); }

}  // namespace

std::optional<json> decodeJson(const std::string& text) {
    bool tooDeep = false;
    // The flag stays set once the bound is passed, so the whole document is refused below and not
    // returned with its deep part cut out.
    json::parser_callback_t guard = [&tooDeep](int depth, json::parse_event_t, json&) {
        if (depth > kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    // The last argument turns exceptions off; a syntax error comes back as a discarded value.
    json value = json::parse(text, guard, false);
    if (tooDeep || value.is_discarded()) return std::nullopt;
    return value;
}

// A given value that is not an object counts as none given and falls through to the file. A
// missing file is silent, while one that does not decode to an object is logged.
json Params::table(const std::optional<json>& given) {
    if (given && given->is_object()) return *given;
    if (platform::Storage::isFile("tumbler.cfg", platform::Directory::Resource)) {
        if (auto text = platform::Storage::read("tumbler.cfg", platform::Directory::Resource)) {
            auto value = decodeJson(*text);
            if (value && value->is_object()) return *value;
            platform::log("File error: \"tumbler.cfg\" is not a JSON object; the splash uses its defaults");
        }
    }
    return json::object();
}

Params Params::from(const json& table, const std::string& defaultPuzzleURL) {
    Params p;
    // Set before the table is read, so a "puzzleURL" key in it wins.
    p.puzzleURL = defaultPuzzleURL;
    const json* top = table.is_object() ? &table : nullptr;
    readNumber(top, "delay", p.delay);
    readNumber(top, "duration", p.duration);
    p.delay = clampMs(p.delay);
    p.duration = clampMs(p.duration);
    readBool(top, "animated", p.animated);
    readNumber(top, "shadowHeight", p.shadowHeight);
    readText(top, "puzzleURL", p.puzzleURL);

    if (top) {
        const json* t = section(table, "text");
        readText(t, "title", p.text.title);
        if (t) {
            auto it = t->find("subtitle");
            if (it != t->end() && it->is_array()) {
                std::vector<std::string> letters;
                for (const auto& l : *it)
                    if (l.is_string()) letters.push_back(l.get<std::string>());
                // The list replaces the default whole: ["A", 1, "B"] gives two letters, and an
                // empty list gives none.
                p.text.subtitle = std::move(letters);
            }
        }
        readNumber(t, "subtitleGap", p.text.subtitleGap);
        readNumber(t, "fontSize", p.text.fontSize);
        // Written as a negation so that NaN fails it too. A bad size returns to the default and
        // not to the nearest bound: 500 becomes 60.
        if (!(p.text.fontSize > 0 && p.text.fontSize <= 400)) p.text.fontSize = 60;
        readText(t, "primaryFont", p.text.primaryFont);
        readText(t, "secondaryFont", p.text.secondaryFont);
        readBool(t, "central", p.text.central);
        readBool(t, "hidden", p.text.hidden);

        const json* c = section(table, "colours");
        readColour(c, "primary", p.colours.primary);
        readColour(c, "secondary", p.colours.secondary);
        if (c) {
            auto it = c->find("back");
            if (it != c->end() && it->is_array() && it->size() == 2) {
                auto inner = colourFrom((*it)[0]);
                auto outer = colourFrom((*it)[1]);
                // The two background colours are taken as a pair; one bad entry keeps both
                // defaults.
                if (inner && outer) {
                    p.colours.backInner = *inner;
                    p.colours.backOuter = *outer;
                }
            }
        }

        const json* l = section(table, "logo");
        readNumber(l, "size", p.logo.size);
        if (!(p.logo.size > 0 && p.logo.size <= 1000)) p.logo.size = 150;
        readBool(l, "startsFixed", p.logo.startsFixed);
        readBool(l, "quazzy", p.logo.quazzy);
        readBool(l, "central", p.logo.central);
        readBool(l, "hidden", p.logo.hidden);

        const json* s = section(table, "screenshot");
        readBool(s, "enabled", p.screenshot.enabled);
        readNumber(s, "delay", p.screenshot.delay);
        p.screenshot.delay = clampMs(p.screenshot.delay);

        readBool(section(table, "sound"), "enabled", p.soundEnabled);
        const json* z = section(table, "puzzle");
        readBool(z, "enabled", p.puzzleEnabled);
        readNumber(z, "idleTimer", p.idleTimer);
        p.idleTimer = clampMs(p.idleTimer);
    }
    return p;
}

}  // namespace tumbler
