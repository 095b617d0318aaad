#pragma once
// One item of "game/data/inventory.json". There is exactly one record per item id for the
// whole run: events, queries and the selected item all hand out that same record, so the
// inventory bar may compare items by address.

#include <optional>
#include <string>

namespace vantor {

struct ItemDefinition {
    std::string id;
    // As written in the data: it may carry caption marks ("|"), which every display removes.
    std::string name;
    // Put before the name in the pick-up line instead of the article "a".
    std::optional<std::string> prefix;
    // The icon's frame in the first icon sheet, 1 to 20.
    int frame = 1;
};

}  // namespace vantor
