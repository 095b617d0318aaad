#pragma once
// What every fuzz target shares: one headless runtime for the whole run, on folders of its own
// (documents, and resources holding copies of the game's data files, which a target may
// overwrite), and a console that stays quiet, since every mangled input is meant to be said.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzworld {

// Starts the runtime once; later calls do nothing.
void start();
// The folders of this run.
const std::string& documents();
const std::string& resources();
// Writes `size` bytes to a file below `folder` (creating its parents).
void writeFile(const std::string& folder, const std::string& relative, const std::uint8_t* data, std::size_t size);

}  // namespace fuzzworld
