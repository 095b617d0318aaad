// An automation script, read and checked as the driver does before it plays anything.

#include <cstdint>
#include <string>

#include "vantor/autoplay/Autoplay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    (void)vantor::Autoplay::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.play", error);
    return 0;
}
