/*
 * Wraps file access, JSON coding and small text operations. A JSON file passes from readInFile
 * through the nesting count and the parser to the field check for resource files; on the way out
 * jsonEncode feeds writeOutFile. Failures come back as an empty optional or false. Text is handled
 * byte by byte, so white space and letters are recognised in ASCII only.
 */
#include "vantor/lib/Utils.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "vantor/lib/DataChecks.h"

namespace vantor {

namespace {

// A fixed set, independent of the locale; the bytes of a multi-byte UTF-8 character match none of
// these.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

// Storage prints the one "File error:" line of a failure itself.
std::optional<std::string> Utils::readInFile(const std::string& path, platform::Directory dir, bool) {
    return platform::Storage::read(path, dir);
}

bool Utils::writeOutFile(const std::string& contents, const std::string& path, platform::Directory dir,
                         bool) {
    return platform::Storage::write(path, dir, contents);
}

// Scans without parsing, so it can run ahead of the parser on any text. Brackets inside strings do
// not count: [{"a":"[["}] has depth 2.
std::size_t Utils::jsonNestingDepth(std::string_view text) {
    std::size_t depth = 0, deepest = 0;
    bool inText = false, escaped = false;
    for (char c : text) {
        if (inText) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The test for zero keeps a stray closing bracket in invalid text from wrapping the
            // unsigned depth.
            --depth;
        }
    }
    return deepest;
}

std::optional<Json> Utils::jsonDecode(std::string_view text) {
    // The encoder and the copies of a value recurse once per level: a document nested tens of
    // thousands deep would be read and then overflow the stack at the first save.
    if (jsonNestingDepth(text) > kMaxJsonDepth) return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, the parser marks bad text as discarded, which differs from null: the
    // text "null" is valid and returns a JSON null.
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::string Utils::jsonEncode(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> Utils::savedMap(const std::optional<Json>& data, const std::string& what) {
    // An absent or null value is not reported, unlike one of the wrong type.
    if (!data || data->is_null()) return std::nullopt;
    if (data->is_array() && data->empty()) return Json::object();
    if (!data->is_object()) {
        platform::log("Saved " + what + " are not an object; keeping the current " + what);
        return std::nullopt;
    }
    // Only the top level is filtered: {"a":1,"b":null,"c":{"d":null}} becomes
    // {"a":1,"c":{"d":null}}.
    Json map = Json::object();
    for (auto it = data->begin(); it != data->end(); ++it)
        if (!it->is_null()) map[it.key()] = *it;
    return map;
}

std::optional<Json> Utils::decodeJsonFile(const std::string& path, platform::Directory dir) {
    auto text = readInFile(path, dir);
    if (!text) return std::nullopt;
    // jsonDecode makes the same test but returns nothing for either failure; testing here first
    // lets the log tell deep nesting from invalid JSON.
    if (jsonNestingDepth(*text) > kMaxJsonDepth) {
        platform::log("File error: \"" + path + "\" is nested deeper than " + std::to_string(kMaxJsonDepth) +
                      " levels");
        return std::nullopt;
    }
    auto value = jsonDecode(*text);
    if (!value) {
        platform::log("File error: \"" + path + "\" is not valid JSON");
        return value;
    }
    if (dir == platform::Directory::Resource) DataChecks::check(path, *value);
    return value;
}

bool Utils::jsonEncodeFile(const Json& value, const std::string& path, platform::Directory dir) {
    return writeOutFile(jsonEncode(value), path, dir);
}

bool Utils::fileExists(const std::string& path, platform::Directory dir) {
    return platform::Storage::isFile(path, dir);
}

std::vector<std::string> Utils::splitString(std::string_view text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // For "a::b:" the loop takes "a", skips the empty run between the colons, takes "b" and stops,
    // as start has reached the end. A last field without a separator ends at the text's size.
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::string Utils::trimWhitespace(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && isSpace(text[first])) ++first;
    while (last > first && isSpace(text[last - 1])) --last;
    // For text that is all white space both ends meet, so the length is 0 and cannot wrap.
    return std::string(text.substr(first, last - first));
}

std::string Utils::capitaliseFirstLetter(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::vector<std::string> Utils::splitStringIntoCharacters(std::string_view text) {
    std::vector<std::string> bytes;
    bytes.reserve(text.size());
    for (char c : text) bytes.emplace_back(1, c);
    return bytes;
}

std::size_t Utils::countWords(std::string_view text) {
    std::size_t words = 0;
    bool inWord = false;
    for (char c : text) {
        bool space = isSpace(c);
        // A word is counted at its first character, so trailing space adds nothing. Any run
        // without white space is a word: "a - b" counts 3.
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

}  // namespace vantor
