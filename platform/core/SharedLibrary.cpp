/*
 * Tries a list of library names with the dynamic loader until one opens, then resolves function
 * addresses by name from the handle it got.
 */
#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

bool SharedLibrary::open(const std::vector<std::string>& names, std::string* error) {
    // A later call keeps the library already open, whatever names it passes.
    if (_handle) return true;
    std::string reasons;
    for (const auto& name : names) {
        ::dlerror();
        // RTLD_NOW resolves undefined functions here, so an incomplete library fails at once and
        // the next name is tried.
        if ((_handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) != nullptr) {
            _name = name;
            return true;
        }
        const char* why = ::dlerror();
        if (!reasons.empty()) reasons += "; ";
        reasons += why ? why : name;
    }
    if (error) *error = reasons.empty() ? "no library named" : reasons;
    return false;
}

void* SharedLibrary::_lookUp(const char* symbol, std::string* error) const {
    void* address = _handle ? ::dlsym(_handle, symbol) : nullptr;
    if (!address && error) *error = _name + " has no function " + symbol;
    return address;
}

}  // namespace platform
