#pragma once
// The runtime's side of Http.

namespace platform::detail {

// Abandons every transfer without calling back (downloads leave no partial file) and
// releases curl.
void httpShutdown();

}  // namespace platform::detail
