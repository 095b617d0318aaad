#pragma once
// Save IDs: short codes a player reads off one screen and types into another. Ten symbols of
// an alphabet without the look-alikes 0/O and 1/I carry 50 random bits.

#include <string>
#include <string_view>

namespace lidomere::cloud {

class SaveId {
public:
    static constexpr std::string_view kAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    static constexpr std::size_t kLength = 10;

    // A fresh ID from the system's cryptographic random source. Throws std::runtime_error when
    // that source fails.
    [[nodiscard]] static std::string generate();
    // The ID as typed: white space removed, letters upper-cased. Empty when what is left is not
    // a well-formed ID, so it never reaches a query.
    [[nodiscard]] static std::string normalise(std::string_view typed);
};

}  // namespace lidomere::cloud
