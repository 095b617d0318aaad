#pragma once
// A system library opened when it is first needed instead of being bound before main(): each
// library bound at launch, with every library it pulls in, costs the loader time on every start,
// and widens the scope the GL driver's own symbols are looked up in when it is loaded.

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class SharedLibrary {
public:
    // Opens the first of `names` that loads, with its own symbols kept out of the global scope.
    // On failure `error` gives the loader's reason for each library tried. An opened library is
    // never closed: its threads and exit handlers may outlive any owner.
    bool open(const std::vector<std::string>& names, std::string* error);
    [[nodiscard]] bool isOpen() const { return _handle != nullptr; }
    // The library actually opened.
    [[nodiscard]] const std::string& name() const { return _name; }

    // Looks `symbol` up into `slot`; false (with `error` naming it) when the library lacks it.
    template <typename Function>
    bool bind(Function& slot, const char* symbol, std::string* error) {
        slot = reinterpret_cast<Function>(_lookUp(symbol, error));
        return slot != nullptr;
    }

private:
    void* _lookUp(const char* symbol, std::string* error) const;

    void* _handle = nullptr;
    std::string _name;
};

// A library's table of functions (a struct of pointers), filled once for the whole run.
template <typename Table>
class LibraryTable {
public:
    // `what` names the library in messages ("the HTTP library"); `bind` fills a table from the
    // opened library, false (with the reason) when a function is missing.
    using Binder = std::function<bool(SharedLibrary&, Table&, std::string*)>;
    LibraryTable(std::string what, std::vector<std::string> systemNames, Binder bind)
        : _what(std::move(what)), _systemNames(std::move(systemNames)), _bind(std::move(bind)) {}

    // Blocks; safe from any thread. Null, with `error` saying why, when the library cannot be
    // loaded or lacks a function (a later call tries again).
    const Table* load(std::string* error) {
        std::lock_guard lock(_mutex);
        if (_current) return _current;
        auto library = std::make_unique<SharedLibrary>();
        std::string why;
        if (!library->open(_names.empty() ? _systemNames : _names, &why)) {
            if (error) *error = _what + " cannot be loaded (" + why + ")";
            return nullptr;
        }
        auto table = std::make_unique<Table>();
        const bool complete = _bind(*library, *table, &why);
        _opened.push_back(std::move(library));
        if (!complete) {
            if (error) *error = _what + " is too old: " + why;
            return nullptr;
        }
        _current = table.get();
        _tables.push_back(std::move(table));
        return _current;
    }

    // The file names tried, in order; an empty list restores the system's. Forgets the table
    // loaded before (which stays valid), so the next load opens these.
    void useNames(std::vector<std::string> names) {
        std::lock_guard lock(_mutex);
        _names = std::move(names);
        _current = nullptr;
    }

private:
    std::mutex _mutex;
    std::string _what;
    std::vector<std::string> _systemNames, _names;
    Binder _bind;
    const Table* _current = nullptr;
    // Every library opened stays open and every table made is kept, so a table handed out
    // stays valid for the whole run.
    std::vector<std::unique_ptr<SharedLibrary>> _opened;
    std::vector<std::unique_ptr<Table>> _tables;
};

}  // namespace platform
