#pragma once
// The runtime's side of Http.

#include <string>
#include <vector>

namespace platform::detail {

// Abandons every transfer without calling back (downloads leave no partial file) and
// releases curl.
void httpShutdown();

// Http::poll for the frame loop. With `waitForLibrary` (offscreen runs on the virtual clock,
// which does not wait for a worker) a request waiting for the HTTP library to load waits for it
// here, so automated play sees its transfers start at the same frame each run.
void httpPoll(bool waitForLibrary);

// Tests: shuts the client down and has it load the HTTP library from these file names (an
// empty list: the system's) when it next needs it.
void httpUseLibraries(std::vector<std::string> names);

}  // namespace platform::detail
