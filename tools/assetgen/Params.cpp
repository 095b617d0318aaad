/*
 * Reads typed values out of one JSON object and throws an ArtError that begins with the object's
 * path when a value is missing or has the wrong type. Lookups go through has or _get, which both
 * note the key in a set, and finish later compares the object's keys with that set, so it has to
 * run after all the reads. The JSON and the palette are not owned and must outlive the object.
 */
#include "Params.h"

namespace assetgen {

// A non-object is refused here, so the lookups by key below can take an object for granted.
Params::Params(const Json& json, std::string where, const Palette* palette)
    : _json(json), _where(std::move(where)), _palette(palette), _used(std::make_shared<std::set<std::string>>()) {
    if (!_json.is_object()) fail("expected an object");
}

// A copy shares the set of read keys through the shared pointer, so a key read through one copy
// counts as read for the other too.
Params::Params(const Params& other) = default;
Params::~Params() = default;

void Params::fail(const std::string& message) const { throw ArtError(_where + ": " + message); }

// A key set to null counts as absent, but asking for it already marks it as known to finish.
bool Params::has(const std::string& key) const {
    _used->insert(key);
    return _json.contains(key) && !_json.at(key).is_null();
}

// The result points into the source JSON, so it stays valid as long as that JSON does.
const Json& Params::_get(const std::string& key) const {
    _used->insert(key);
    auto it = _json.find(key);
    if (it == _json.end() || it->is_null()) fail("missing \"" + key + "\"");
    return *it;
}

const Json& Params::raw(const std::string& key) const { return _get(key); }

double Params::num(const std::string& key) const {
    const Json& v = _get(key);
    if (!v.is_number()) fail("\"" + key + "\" must be a number");
    return v.get<double>();
}

// The fallback covers a missing or null key; a value of the wrong type still fails.
double Params::num(const std::string& key, double fallback) const { return has(key) ? num(key) : fallback; }

int Params::integer(const std::string& key, int fallback) const {
    if (!has(key)) return fallback;
    const Json& v = _get(key);
    // A number written as 3.0 is stored as floating point and is refused here, while 3 passes.
    if (!v.is_number_integer()) fail("\"" + key + "\" must be a whole number");
    return v.get<int>();
}

bool Params::flag(const std::string& key, bool fallback) const {
    if (!has(key)) return fallback;
    const Json& v = _get(key);
    if (!v.is_boolean()) fail("\"" + key + "\" must be true or false");
    return v.get<bool>();
}

std::string Params::text(const std::string& key) const {
    const Json& v = _get(key);
    if (!v.is_string()) fail("\"" + key + "\" must be a text");
    return v.get<std::string>();
}

std::string Params::text(const std::string& key, const std::string& fallback) const {
    return has(key) ? text(key) : fallback;
}

Colour Params::colourValue(const Json& v, const std::string& what) const {
    if (v.is_string()) {
        auto s = v.get<std::string>();
        if (!s.empty() && s[0] == '$') {
            // Without a palette, a $ name ends in the same error as an unknown name.
            if (_palette) {
                auto it = _palette->find(s.substr(1));
                if (it != _palette->end()) return it->second;
            }
            fail(what + ": no palette colour \"" + s.substr(1) + "\"");
        }
        if (auto c = Colour::parse(s)) return *c;
        fail(what + ": \"" + s + "\" is not a colour (use #rrggbb, #rrggbbaa or $name)");
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Alpha starts at 1, so [0.2, 0.4, 0.6] gives an opaque colour and a fourth number
        // replaces it.
        double c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) fail(what + ": colour components must be numbers");
            c[i] = v[i].get<double>();
        }
        return {c[0], c[1], c[2], c[3]};
    }
    fail(what + ": not a colour");
}

Colour Params::colour(const std::string& key) const { return colourValue(_get(key), "\"" + key + "\""); }

Colour Params::colour(const std::string& key, const Colour& fallback) const {
    return has(key) ? colour(key) : fallback;
}

std::vector<double> Params::numbers(const std::string& key) const {
    const Json& v = _get(key);
    if (!v.is_array()) fail("\"" + key + "\" must be an array of numbers");
    std::vector<double> out;
    for (const auto& e : v) {
        if (!e.is_number()) fail("\"" + key + "\" must be an array of numbers");
        out.push_back(e.get<double>());
    }
    return out;
}

std::vector<int> Params::integers(const std::string& key) const {
    const Json& v = _get(key);
    if (!v.is_array()) fail("\"" + key + "\" must be an array of whole numbers");
    std::vector<int> out;
    for (const auto& e : v) {
        if (!e.is_number_integer()) fail("\"" + key + "\" must be an array of whole numbers");
        out.push_back(e.get<int>());
    }
    return out;
}

std::vector<std::string> Params::texts(const std::string& key) const {
    const Json& v = _get(key);
    if (!v.is_array()) fail("\"" + key + "\" must be an array of texts");
    std::vector<std::string> out;
    for (const auto& e : v) {
        if (!e.is_string()) fail("\"" + key + "\" must be an array of texts");
        out.push_back(e.get<std::string>());
    }
    return out;
}

Box Params::box(const std::string& key) const {
    auto n = numbers(key);
    if (n.size() != 4) fail("\"" + key + "\" must be [centre x, centre y, width, height]");
    // A width or height of zero is accepted.
    if (n[2] < 0 || n[3] < 0) fail("\"" + key + "\" has a negative size");
    return {n[0], n[1], n[2], n[3]};
}

Point Params::point(const std::string& key) const {
    auto n = numbers(key);
    if (n.size() != 2) fail("\"" + key + "\" must be [x, y]");
    return {n[0], n[1]};
}

Point Params::point(const std::string& key, Point fallback) const { return has(key) ? point(key) : fallback; }

Polygon Params::points(const std::string& key) const {
    auto n = numbers(key);
    // Two points are the least allowed: 0, 0, 10, 5 gives (0, 0) and (10, 5), while five numbers
    // fail.
    if (n.size() < 4 || n.size() % 2 != 0) fail("\"" + key + "\" must be a flat list x1, y1, x2, y2, ...");
    Polygon out;
    for (size_t i = 0; i < n.size(); i += 2) out.push_back({n[i], n[i + 1]});
    return out;
}

// The child starts with an empty set of read keys, and the parent records no more than the child's
// own name. Typos inside the child are found when finish is called on the child itself.
Params Params::child(const std::string& key) const {
    const Json& v = _get(key);
    if (!v.is_object()) fail("\"" + key + "\" must be an object");
    return Params(v, _where + "." + key, _palette);
}

std::vector<Params> Params::children(const std::string& key) const {
    const Json& v = _get(key);
    if (!v.is_array()) fail("\"" + key + "\" must be an array of objects");
    std::vector<Params> out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_object()) fail("\"" + key + "\"[" + std::to_string(i) + "] must be an object");
        // The index goes into the path, so an error in the third entry of "layers" names
        // layers[2].
        out.emplace_back(v[i], _where + "." + key + "[" + std::to_string(i) + "]", _palette);
    }
    return out;
}

// Checks this level only and stops at the first unread key, even if its value is null.
void Params::finish() const {
    for (auto it = _json.begin(); it != _json.end(); ++it) {
        if (!_used->count(it.key())) fail("unknown key \"" + it.key() + "\"");
    }
}

}  // namespace assetgen
