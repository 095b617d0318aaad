// Answers of the cloud service as a network may bring them: an upload's answer judged as a save
// ID or not, a download decoded with its nesting bound and, when it is an object, split into an
// error report and its save. Nothing may crash; an ID that passes is short and printable.

#include <cstdint>
#include <string>

#include "fuzz/FuzzWorld.h"
#include "vantor/core/Vantor.h"
#include "vantor/lib/Cloud.h"
#include "vantor/lib/Utils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (vantor::Cloud::isSaveId(200, text)) {
        const std::string id = vantor::Cloud::withoutWhitespace(text);
        for (unsigned char c : id)
            if (c < 0x20 || c == 0x7f) __builtin_trap();  // a control character taken for an ID
    }
    (void)vantor::Cloud::queryValue(text);
    if (auto value = vantor::Utils::jsonDecode(text); value && value->is_object())
        (void)vantor::Vantor::splitErrorReport(*value);
    return 0;
}
