#pragma once
// Decodes the usual picture files straight into a texture's rows: a general decoder would first
// make a picture of its own and then convert it, two copies of every picture at once on each
// decoding thread.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::detail {

// Baseline and progressive JPEGs in colour or grey, and non-interlaced 8-bit RGB and RGBA
// PNGs (the pictures the asset pipeline writes) into `rgba`, straight alpha, top row first.
// False, with `rgba` empty, for any other file and for a damaged one: those are left to the
// general decoder, which says what is wrong in its own words. Safe on any thread.
[[nodiscard]] bool decodePictureDirectly(const std::string& absolutePath, std::vector<std::uint8_t>& rgba,
                                         int& width, int& height);

}  // namespace platform::detail
