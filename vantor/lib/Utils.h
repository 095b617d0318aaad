#pragma once
// File, JSON and string helpers. They hold no state, so they are static: callers may use
// `Utils::splitString` or the application object's `Utils` member alike.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Random.h"
#include "platform/storage/Storage.h"

namespace vantor {

using Json = nlohmann::json;

class Utils {
public:
    // The whole file as text (empty text for an empty file); nothing, with one console line,
    // when the path cannot be resolved or the file cannot be read. Text and bytes read the
    // same on this platform; `byteExact` is kept for callers that ask for it.
    [[nodiscard]] static std::optional<std::string> readInFile(
        const std::string& path, platform::Directory dir = platform::Directory::Resource,
        bool byteExact = false);
    // Creates or truncates the file and writes `contents`; false when it cannot be written.
    static bool writeOutFile(const std::string& contents, const std::string& path,
                             platform::Directory dir = platform::Directory::Documents,
                             bool byteExact = false);
    // A number is written as its decimal text.
    template <class Number>
    requires std::is_arithmetic_v<Number>
    static bool writeOutFile(Number contents, const std::string& path,
                             platform::Directory dir = platform::Directory::Documents,
                             bool byteExact = false) {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, contents);
        return writeOutFile(std::string(buffer, result.ptr), path, dir, byteExact);
    }

    // The text at `key` of a JSON object; nothing when it is not an object or the value is
    // missing or not text.
    [[nodiscard]] static std::optional<std::string> textOf(const Json& entry, const char* key) {
        if (!entry.is_object()) return std::nullopt;
        auto it = entry.find(key);
        if (it == entry.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    }

    // Deepest nesting of arrays and objects any outside JSON may have.
    static constexpr std::size_t kMaxJsonDepth = 100;
    // How deep arrays and objects nest in the JSON text (0 for a plain value); the text need not
    // be valid.
    [[nodiscard]] static std::size_t jsonNestingDepth(std::string_view text);
    // Nothing for text that is not valid JSON (empty text included) or that nests deeper than
    // kMaxJsonDepth.
    [[nodiscard]] static std::optional<Json> jsonDecode(std::string_view text);
    // Compact JSON text; invalid UTF-8 in strings is replaced rather than thrown on.
    [[nodiscard]] static std::string jsonEncode(const Json& value);
    // Nothing for a missing, unreadable, invalid or too deeply nested file (one console line).
    // A data file of the resource directory has its fields' types checked (DataChecks).
    [[nodiscard]] static std::optional<Json> decodeJsonFile(
        const std::string& path, platform::Directory dir = platform::Directory::Resource);
    // A saved map of name to value: [] (how some encoders write an empty object) reads as {},
    // null members are dropped, and anything else that is not an object reads as nothing with
    // one console line naming `what`.
    [[nodiscard]] static std::optional<Json> savedMap(const std::optional<Json>& data, const std::string& what);
    static bool jsonEncodeFile(const Json& value, const std::string& path,
                               platform::Directory dir = platform::Directory::Documents);
    [[nodiscard]] static bool fileExists(const std::string& path,
                                         platform::Directory dir = platform::Directory::Documents);

    // The runs of characters other than `separator`, in order; empty fields are dropped.
    [[nodiscard]] static std::vector<std::string> splitString(std::string_view text, char separator = ':');
    [[nodiscard]] static std::string trimWhitespace(std::string_view text);
    // Upper-cases the first character when it is a to z.
    [[nodiscard]] static std::string capitaliseFirstLetter(std::string text);
    // One one-byte text per byte (an accented letter gives several).
    [[nodiscard]] static std::vector<std::string> splitStringIntoCharacters(std::string_view text);
    [[nodiscard]] static std::size_t countWords(std::string_view text);

    // Shuffles in place with the program's one seeded generator, so a seed repeats the order.
    template <class T>
    static std::vector<T>& shuffleTable(std::vector<T>& list) {
        for (std::size_t i = list.size(); i >= 2; --i) {
            auto j = static_cast<std::size_t>(platform::Random::uniformInt(1, static_cast<std::int64_t>(i)));
            if (i != j) std::swap(list[i - 1], list[j - 1]);
        }
        return list;
    }
};

}  // namespace vantor
