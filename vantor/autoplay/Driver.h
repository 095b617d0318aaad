#pragma once
// What the driver's own files share: text helpers for reading script lines, the reader a
// command's grammar works with, and the questions about the game several commands ask.

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "vantor/autoplay/Autoplay.h"

namespace vantor {

class Inventory;
class Screen;

namespace autoplay {

inline std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

inline std::string quote(const std::string& text) {
    return "\"" + text + "\"";
}

// The word at the start of `text` and what follows it, trimmed.
inline std::pair<std::string, std::string> splitWord(const std::string& text) {
    const std::string t = trim(text);
    const auto end = t.find_first_of(" \t");
    if (end == std::string::npos) return {t, {}};
    return {t.substr(0, end), trim(t.substr(end))};
}

inline std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

inline std::optional<double> parseNumber(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

inline std::string formatNumber(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

inline std::string point(float x, float y) {
    return "(" + formatNumber(x) + ", " + formatNumber(y) + ")";
}

// How an item stands in the inventory, for failure messages.
std::string itemState(const Inventory& inventory, const std::string& id);
bool frontendOpen();
// The screen or popup a player sees in front, or none while the layer is closed.
Screen* frontScreen();
std::string frontName();

}  // namespace autoplay

// The words of one line as a command's grammar reads them, and the way to refuse them: the
// first refusal's "expected ..." and "got ..." make the message.
struct Autoplay::Reader {
    Command& command;
    // The command as messages name it: "wait", "print", "expect scene".
    std::string label;
    std::string expected, got;
    // Set by a reader that hands its words to another command's ("until" to its check).
    const Entry* refusedBy = nullptr;

    [[nodiscard]] const std::vector<std::string>& w() const { return command.words; }
    bool fail(std::string what, std::string instead) {
        expected = std::move(what);
        got = std::move(instead);
        return false;
    }
    // The words from `from` on, quoted, or "the end of the line".
    [[nodiscard]] std::string wordsFrom(std::size_t from) const {
        const auto& words = w();
        if (from >= words.size()) return "the end of the line";
        std::string out;
        for (std::size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
        return autoplay::quote(out);
    }
    // Exactly n words, together named in `what`.
    bool count(std::size_t n, const std::string& what) {
        if (w().size() < n) return fail(what + " after " + label, "the end of the line");
        if (w().size() > n) return fail("the end of the line after " + what, wordsFrom(n));
        return true;
    }
    bool oneOf(std::size_t index, std::initializer_list<const char*> allowed, const std::string& what) {
        for (const char* a : allowed)
            if (w()[index] == a) return true;
        return fail(what, autoplay::quote(w()[index]));
    }
    // Word `index` as a whole number from low to high, into `into`.
    bool whole(std::size_t index, double low, double high, const std::string& what, double& into) {
        auto number = autoplay::parseNumber(w()[index]);
        if (!number || !(*number >= low && *number <= high) || std::floor(*number) != *number)
            return fail(what, autoplay::quote(w()[index]));
        into = *number;
        return true;
    }
    // A JSON value through the one decoder of outside JSON, which also bounds its depth.
    bool json(const std::string& text, Json& into);
};

}  // namespace vantor
