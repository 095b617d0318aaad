#pragma once
// Typed, checked access to one object of an art source. Every read is recorded, so a key
// nobody read (a typo such as "colur") is reported instead of silently ignored.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Colour.h"
#include "Geometry.h"

namespace assetgen {

using Json = nlohmann::json;

class ArtError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Palette = std::map<std::string, Colour>;

class Params {
public:
    Params(const Json& json, std::string where, const Palette* palette);
    Params(const Params& other);
    ~Params();

    [[nodiscard]] bool has(const std::string& key) const;
    [[nodiscard]] double num(const std::string& key) const;
    [[nodiscard]] double num(const std::string& key, double fallback) const;
    [[nodiscard]] int integer(const std::string& key, int fallback) const;
    [[nodiscard]] bool flag(const std::string& key, bool fallback) const;
    [[nodiscard]] std::string text(const std::string& key) const;
    [[nodiscard]] std::string text(const std::string& key, const std::string& fallback) const;
    [[nodiscard]] Colour colour(const std::string& key) const;
    [[nodiscard]] Colour colour(const std::string& key, const Colour& fallback) const;
    [[nodiscard]] Box box(const std::string& key) const;
    [[nodiscard]] Point point(const std::string& key) const;
    [[nodiscard]] Point point(const std::string& key, Point fallback) const;
    [[nodiscard]] Polygon points(const std::string& key) const;
    [[nodiscard]] std::vector<double> numbers(const std::string& key) const;
    [[nodiscard]] std::vector<int> integers(const std::string& key) const;
    [[nodiscard]] std::vector<std::string> texts(const std::string& key) const;
    [[nodiscard]] Params child(const std::string& key) const;
    [[nodiscard]] std::vector<Params> children(const std::string& key) const;
    [[nodiscard]] const Json& raw(const std::string& key) const;
    [[nodiscard]] const Json& json() const { return _json; }
    [[nodiscard]] const std::string& where() const { return _where; }
    [[nodiscard]] const Palette* palette() const { return _palette; }

    // Parses a colour value (text or array) found anywhere, with this object's palette.
    [[nodiscard]] Colour colourValue(const Json& value, const std::string& what) const;
    // Throws for keys that were never read.
    void finish() const;
    [[noreturn]] void fail(const std::string& message) const;

private:
    const Json& _get(const std::string& key) const;
    const Json& _json;
    std::string _where;
    const Palette* _palette;
    std::shared_ptr<std::set<std::string>> _used;
};

}  // namespace assetgen
