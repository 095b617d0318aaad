#pragma once
// The embedded store: one SQLite file in WAL mode, so readers never wait for the writer, with
// every commit synced before it is acknowledged.

#include <condition_variable>
#include <mutex>
#include <vector>
#include <string>

#include "server/Pool.h"
#include "server/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lidomere::cloud {

class SqliteStore : public Store {
public:
    // Throws StoreError when the file cannot be opened or set up.
    SqliteStore(const std::string& file, int connections, bool syncEveryCommit = true);
    ~SqliteStore() override;

    bool insert(Kind kind, const std::string& id, const std::string& body, std::int64_t now) override;
    [[nodiscard]] std::optional<std::string> find(Kind kind, const std::string& id,
                                                  std::int64_t notBefore) override;
    std::int64_t expire(std::int64_t before) override;
    [[nodiscard]] std::string describe() const override { return "sqlite:" + _file; }

    struct Connection;

private:
    std::string _file;
    Pool<Connection> _pool;
    // Group commit: uploads arriving together share one transaction and so one sync to disk;
    // the first to come writes the batch while the others wait for its commit.
    struct PendingInsert;
    void _commit(const std::vector<PendingInsert*>& batch);
    std::mutex _queueMutex;
    std::condition_variable _committed;
    std::vector<PendingInsert*> _queue;
    bool _writing = false;
};

}  // namespace lidomere::cloud
