#pragma once
// libcurl, opened when the first transfer needs it rather than bound at launch: it pulls some
// two dozen libraries (TLS, Kerberos, LDAP...) into every start, before the first frame, though
// no transfer is made before the frame loop runs.

#include <curl/curl.h>

#include <string>
#include <vector>

namespace platform::detail {

struct CurlLibrary {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_global_cleanup) globalCleanup = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_multi_poll) multiPoll = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

// Opens the library and looks up every function the client calls; blocks, and may run on any
// thread. Loads once: later calls return the same table. Null, with `error` saying what is
// missing, when the library cannot be loaded (a later call tries again).
const CurlLibrary* loadCurlLibrary(std::string* error);

// The file names tried, in order; an empty list restores the system's (tests: a library that
// is not there). Forgets the table loaded before, so the next load opens these.
void useCurlLibraryNames(std::vector<std::string> names);

}  // namespace platform::detail
