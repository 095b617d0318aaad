/*
 * Draws save IDs from the kernel's random source and checks typed ones against the same alphabet
 * and length.
 */
#include "server/SaveId.h"

#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace lidomere::cloud {

std::string SaveId::generate() {
    static_assert(kAlphabet.size() == 32, "one symbol is exactly five bits");
    unsigned char bytes[kLength];
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // requests the rest until the buffer is full.
    while (filled < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("no random source: ") + std::strerror(errno));
        }
        filled += static_cast<std::size_t>(n);
    }
    std::string id(kLength, ' ');
    // 256 is a multiple of 32, so the low five bits of each byte are uniform.
    for (std::size_t i = 0; i < kLength; ++i) id[i] = kAlphabet[bytes[i] & 31u];
    return id;
}

// "abcde 23456" becomes "ABCDE23456"; a 0, a hyphen or an eleventh symbol gives an empty result.
std::string SaveId::normalise(std::string_view typed) {
    std::string id;
    for (char c : typed) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (id.size() == kLength) return {};
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (kAlphabet.find(upper) == std::string_view::npos) return {};
        id += upper;
    }
    return id.size() == kLength ? id : std::string();
}

}  // namespace lidomere::cloud
