/*
 * Picks the kind of store from the start of the database setting.
 */
#include "server/Store.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace lidomere::cloud {

std::unique_ptr<Store> openStore(const std::string& database, int connections, bool syncEveryCommit) {
    // Dropping the seven characters of the prefix leaves the file name: sqlite:games.db opens
    // games.db.
    if (database.rfind("sqlite:", 0) == 0)
        return std::make_unique<SqliteStore>(database.substr(7), connections, syncEveryCommit);
    // The URL is passed on whole.
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
        return std::make_unique<PostgresStore>(database, connections);
    throw StoreError("unknown database \"" + database + "\": use sqlite:FILE or a postgresql:// URL");
}

}  // namespace lidomere::cloud
