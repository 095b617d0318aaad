/*
 * Turns a name into a new screen or popup by way of two fixed tables of factory functions. A
 * create call looks the name up and runs the maker it finds, so each call yields a separate object
 * that the caller owns; an unknown name gives a null pointer, which the caller has to check. The
 * name lists are read from the same tables, so an entry added to a table is creatable and listed
 * at once.
 */
#include "vantor/frontend/ScreenRegistry.h"

#include <functional>
#include <map>

#include "vantor/frontend/popups/CaptionLog.h"
#include "vantor/frontend/popups/ConfirmQuit.h"
#include "vantor/frontend/popups/ConfirmReset.h"
#include "vantor/frontend/popups/ErrorPopup.h"
#include "vantor/frontend/popups/HintPopup.h"
#include "vantor/frontend/popups/ImportSave.h"
#include "vantor/frontend/popups/MessagePopup.h"
#include "vantor/frontend/popups/SaveExported.h"
#include "vantor/frontend/screens/AccessOptions.h"
#include "vantor/frontend/screens/Credits.h"
#include "vantor/frontend/screens/MainMenu.h"
#include "vantor/frontend/screens/Options.h"

namespace vantor {

namespace {

using ScreenMaker = std::function<std::unique_ptr<Screen>()>;
using PopupMaker = std::function<std::unique_ptr<Popup>(const std::string&, Json)>;

const std::map<std::string, ScreenMaker>& screens() {
    // Built on the first call and then kept, so it does not depend on the order in which statics
    // of other files are initialised, and the reference returned stays valid.
    static const std::map<std::string, ScreenMaker> table = {
        {"mainMenu", [] { return std::make_unique<MainMenu>(); }},
        {"credits", [] { return std::make_unique<Credits>(); }},
        {"options", [] { return std::make_unique<Options>(); }},
        {AccessOptions::kName, [] { return std::make_unique<AccessOptions>(); }},
    };
    return table;
}

// Makes the maker for a popup type that can be constructed from a name and options. The name
// arrives with the call instead of being fixed here, so the popup is told the key it was found
// under: "error" ends up as ErrorPopup("error", options).
template <class T>
PopupMaker popup() {
    return [](const std::string& name, Json options) { return std::make_unique<T>(name, std::move(options)); };
}

const std::map<std::string, PopupMaker>& popups() {
    static const std::map<std::string, PopupMaker> table = {
        {"confirmQuit", popup<ConfirmQuit>()},
        {CaptionLog::kName, popup<CaptionLog>()},
        {"confirmReset", popup<ConfirmReset>()},
        {"error", popup<ErrorPopup>()},
        {HintPopup::kName, popup<HintPopup>()},
        {"errorReportSent", popup<ErrorReportSent>()},
        {"errorReportNotSent", popup<ErrorReportNotSent>()},
        {"importSave", popup<ImportSave>()},
        {"saveExported", popup<SaveExported>()},
        {"saveNotExported", popup<SaveNotExported>()},
        {"saveImported", popup<SaveImported>()},
        {"saveNotImported", popup<SaveNotImported>()},
    };
    return table;
}

}  // namespace

std::unique_ptr<Screen> ScreenRegistry::createScreen(const std::string& name) {
    // The iterator may be compared with end() from a second screens() call because both calls
    // refer to the same static map.
    auto it = screens().find(name);
    return it == screens().end() ? nullptr : it->second();
}

std::unique_ptr<Popup> ScreenRegistry::createPopup(const std::string& name, Json options) {
    auto it = popups().find(name);
    return it == popups().end() ? nullptr : it->second(name, std::move(options));
}

std::vector<std::string> ScreenRegistry::screenNames() {
    std::vector<std::string> names;
    // A std::map is walked in key order, so the names come out sorted and not in the order of the
    // table: "credits" comes before "mainMenu".
    for (const auto& [name, maker] : screens()) names.push_back(name);
    return names;
}

std::vector<std::string> ScreenRegistry::popupNames() {
    std::vector<std::string> names;
    for (const auto& [name, maker] : popups()) names.push_back(name);
    return names;
}

}  // namespace vantor
