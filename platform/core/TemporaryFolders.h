#pragma once
// The run's own temporary folder ("lidomere-XXXXXX" under /tmp) and the clean-up of those that
// runs killed before their end left behind.

#include <string>

namespace platform::detail {

// The file in each temporary folder that holds its run's process id.
inline constexpr const char* kTemporaryOwnerFile = ".owner";

// Removes the "lidomere-XXXXXX" folders in `parent` that belong to this user and whose run is
// over: its owner file names a process that no longer exists, or (a folder of an older build,
// without one) it has not changed for a day. Folders of running games are kept.
void removeLeftoverTemporaryFolders(const std::string& parent);

// Writes this process's id into `folder`'s owner file.
void claimTemporaryFolder(const std::string& folder);

}  // namespace platform::detail
