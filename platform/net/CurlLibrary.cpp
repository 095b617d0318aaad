#include "platform/net/CurlLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace platform::detail {

namespace {

bool bindCurl(SharedLibrary& library, CurlLibrary& t, std::string* error) {
    // curl_multi_poll, the newest of these, came with 7.66.
    return library.bind(t.globalInit, "curl_global_init", error) &&
           library.bind(t.globalCleanup, "curl_global_cleanup", error) &&
           library.bind(t.multiInit, "curl_multi_init", error) &&
           library.bind(t.multiCleanup, "curl_multi_cleanup", error) &&
           library.bind(t.multiAddHandle, "curl_multi_add_handle", error) &&
           library.bind(t.multiRemoveHandle, "curl_multi_remove_handle", error) &&
           library.bind(t.multiPerform, "curl_multi_perform", error) &&
           library.bind(t.multiInfoRead, "curl_multi_info_read", error) &&
           library.bind(t.multiPoll, "curl_multi_poll", error) &&
           library.bind(t.easyInit, "curl_easy_init", error) &&
           library.bind(t.easyCleanup, "curl_easy_cleanup", error) &&
           library.bind(t.easySetopt, "curl_easy_setopt", error) &&
           library.bind(t.easyGetinfo, "curl_easy_getinfo", error) &&
           library.bind(t.easyStrerror, "curl_easy_strerror", error) &&
           library.bind(t.slistAppend, "curl_slist_append", error) &&
           library.bind(t.slistFreeAll, "curl_slist_free_all", error);
}

LibraryTable<CurlLibrary>& table() {
    // The soname of every libcurl since 7.16; Debian also ships a build against GnuTLS under a
    // name of its own. Never destroyed: a transfer may end during exit.
    static auto* t = new LibraryTable<CurlLibrary>("the HTTP library", {"libcurl.so.4", "libcurl-gnutls.so.4"}, bindCurl);
    return *t;
}

}  // namespace

const CurlLibrary* loadCurlLibrary(std::string* error) {
    return table().load(error);
}

void useCurlLibraryNames(std::vector<std::string> names) {
    table().useNames(std::move(names));
}

}  // namespace platform::detail
