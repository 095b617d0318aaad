#pragma once
// The runtime's side of Audio: opening and closing the device.

#include <string>
#include <vector>

namespace platform::detail {

// Opens the mixer (44100 Hz stereo, 32 channels, OGG and MP3 decoders). False when no device
// could be opened, with the reason in `error`; audio then runs without a device and every
// sound completes at the next poll. Calling it again while open does nothing.
bool audioInit(std::string* error);
// Whether the last audioInit failed because the mixer library itself could not be loaded.
[[nodiscard]] bool audioLibraryMissing();
// Stops everything without notifications, frees the decoded sounds and closes the device.
void audioShutdown();

// Tests: has the next audioInit load the mixer from these file names (an empty list: the
// system's). Only while the device is closed.
void audioUseLibraries(std::vector<std::string> names);

}  // namespace platform::detail
