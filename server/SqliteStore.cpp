/*
 * Keeps saves and reports in one SQLite file, reached through a pool of handles that each have
 * their own prepared statements. find and expire borrow a handle directly, while inserts are
 * grouped. A caller queues a PendingInsert, and one that finds no writer active becomes the
 * writer: it commits all that is queued in one transaction, wakes the others and repeats until the
 * queue is empty. The grouped callers thus share the cost of one commit.
 */
#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace lidomere::cloud {

namespace {

const char* tableOf(Kind kind) {
    return kind == Kind::Save ? "saves" : "reports";
}

}  // namespace

// One open database handle with its statements prepared once.
struct SqliteStore::Connection {
    sqlite3* db = nullptr;
    // Indexed by indexOf(). The entries start as null, which sqlite3_finalize ignores, so a
    // connection whose setup failed half-way can still be destroyed.
    std::array<sqlite3_stmt*, 2> insert{}, find{}, expire{};

    ~Connection() {
        // Statements go before the handle, because sqlite3_close refuses to close while one is
        // still unfinalised.
        for (auto* list : {&insert, &find, &expire})
            for (sqlite3_stmt* statement : *list) sqlite3_finalize(statement);
        if (db) sqlite3_close(db);
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw StoreError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    }

    void exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // SQLite allocates the message, so it is copied and freed before the throw.
            std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            throw StoreError(std::string("SQLite: ") + text);
        }
    }

    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            fail("SQLite cannot prepare a statement");
        return statement;
    }
};

namespace {

// Resets a statement when it goes out of scope, whatever happened to it.
struct Reset {
    sqlite3_stmt* statement;
    ~Reset() {
        // An unfinished SELECT would hold its read transaction open, and the bindings still point
        // at the caller's strings; neither may remain when the handle is lent out again.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

int indexOf(Kind kind) {
    return kind == Kind::Save ? 0 : 1;
}

}  // namespace

SqliteStore::SqliteStore(const std::string& file, int connections, bool syncEveryCommit) : _file(file) {
    if (file.empty()) throw StoreError("the SQLite database needs a file name (sqlite:FILE)");
    for (int n = 0; n < std::max(1, connections); ++n) {
        auto connection = std::make_unique<Connection>();
        // NOMUTEX drops SQLite's own locking of the handle, which works because the pool lends a
        // handle to one thread at a time.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(file.c_str(), &connection->db, flags, nullptr) != SQLITE_OK)
            connection->fail("cannot open the SQLite database \"" + file + "\"");
        // Writers queue behind each other instead of failing at once.
        sqlite3_busy_timeout(connection->db, 10000);
        // The journal mode and the tables are stored in the file, so the first handle sets them up
        // for the rest. This has to precede the prepare calls, which fail on a missing table.
        if (n == 0) {
            connection->exec("PRAGMA journal_mode=WAL");
            for (Kind kind : {Kind::Save, Kind::Report}) {
                const std::string table = tableOf(kind);
                connection->exec(("CREATE TABLE IF NOT EXISTS " + table +
                                  " (id TEXT PRIMARY KEY, body TEXT NOT NULL, created INTEGER NOT NULL)")
                                     .c_str());
                connection->exec(
                    ("CREATE INDEX IF NOT EXISTS " + table + "_created ON " + table + " (created)").c_str());
            }
        }
        // FULL: an acknowledged upload survives a crash of the machine; NORMAL (WAL) only one of
        // the process, without a sync per commit.
        connection->exec(syncEveryCommit ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        for (Kind kind : {Kind::Save, Kind::Report}) {
            const std::string table = tableOf(kind);
            const int i = indexOf(kind);
            connection->insert[i] = connection->prepare("INSERT INTO " + table +
                                                        " (id, body, created) VALUES (?1, ?2, ?3)"
                                                        " ON CONFLICT (id) DO NOTHING");
            connection->find[i] =
                connection->prepare("SELECT body FROM " + table + " WHERE id = ?1 AND created >= ?2");
            connection->expire[i] = connection->prepare("DELETE FROM " + table + " WHERE created < ?1");
        }
        _pool.add(std::move(connection));
    }
}

SqliteStore::~SqliteStore() = default;

// One caller's insert while it waits. It refers to the caller's strings without copying them,
// which holds because insert() stays blocked until `done`. Once done, an empty `error` with
// `inserted` false means that the ID was taken.
struct SqliteStore::PendingInsert {
    Kind kind;
    const std::string& id;
    const std::string& body;
    std::int64_t now;
    bool done = false;
    bool inserted = false;
    std::string error;
};

bool SqliteStore::insert(Kind kind, const std::string& id, const std::string& body, std::int64_t now) {
    PendingInsert pending{kind, id, body, now};
    std::unique_lock lock(_queueMutex);
    _queue.push_back(&pending);
    // If A is committing when B and C arrive, both queue up and wait; A's next round then stores
    // them in a single transaction. A woken caller checks its own entry again, since the wake-up
    // may have been for another batch.
    while (!pending.done) {
        if (_writing) {
            _committed.wait(lock);
            continue;
        }
        _writing = true;
        while (!_queue.empty()) {
            std::vector<PendingInsert*> batch;
            batch.swap(_queue);
            // The lock is released during the disk work so that new callers can queue for the next
            // round.
            lock.unlock();
            _commit(batch);
            lock.lock();
            _committed.notify_all();
        }
        _writing = false;
        _committed.notify_all();
    }
    if (!pending.error.empty()) throw StoreError(pending.error);
    return pending.inserted;
}

void SqliteStore::_commit(const std::vector<PendingInsert*>& batch) {
    // A failed transaction keeps none of its rows, so the whole batch gets the error, including
    // entries whose own step had succeeded. insert() then throws it in each caller's thread.
    auto fail = [&](const std::string& error) {
        for (auto* pending : batch) {
            pending->inserted = false;
            pending->error = error;
            pending->done = true;
        }
    };
    try {
        auto connection = _pool.borrow();
        // IMMEDIATE takes the write lock at once, so any wait for another writer happens here,
        // under the busy timeout.
        connection->exec("BEGIN IMMEDIATE");
        for (auto* pending : batch) {
            sqlite3_stmt* statement = connection->insert[indexOf(pending->kind)];
            Reset reset{statement};
            sqlite3_bind_text(statement, 1, pending->id.data(), static_cast<int>(pending->id.size()), SQLITE_STATIC);
            sqlite3_bind_text(statement, 2, pending->body.data(), static_cast<int>(pending->body.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int64(statement, 3, pending->now);
            // A taken ID also ends in SQLITE_DONE but changes no row, so the count tells the two
            // apart. An error here marks only this entry, and the loop goes on with the others.
            if (sqlite3_step(statement) == SQLITE_DONE)
                pending->inserted = sqlite3_changes(connection->db) == 1;
            else
                pending->error = std::string("SQLite cannot store: ") + sqlite3_errmsg(connection->db);
        }
        try {
            // A COMMIT that fails can leave the transaction open; without the rollback the next
            // BEGIN on this pooled handle would fail.
            connection->exec("COMMIT");
        } catch (const StoreError& e) {
            (void)sqlite3_exec(connection->db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        for (auto* pending : batch) pending->done = true;
    } catch (const StoreError& e) {
        fail(e.what());
    }
}

std::optional<std::string> SqliteStore::find(Kind kind, const std::string& id, std::int64_t notBefore) {
    auto connection = _pool.borrow();
    sqlite3_stmt* statement = connection->find[indexOf(kind)];
    // Declared after `connection`, so it is destroyed first and the statement is reset before the
    // handle returns to the pool.
    Reset reset{statement};
    sqlite3_bind_text(statement, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    sqlite3_bind_int64(statement, 2, notBefore);
    const int rc = sqlite3_step(statement);
    // No row means that the ID is unknown or that its row is older than `notBefore`.
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) connection->fail("SQLite cannot read");
    // The text is fetched before its size, so that the byte count is that of the UTF-8 form. The
    // pointer is valid only until the reset, hence the copy.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    const int size = sqlite3_column_bytes(statement, 0);
    return std::string(text ? text : "", static_cast<std::size_t>(size));
}

std::int64_t SqliteStore::expire(std::int64_t before) {
    auto connection = _pool.borrow();
    std::int64_t removed = 0;
    // Each DELETE commits on its own, so rows removed from saves stay removed even if the one on
    // reports fails.
    for (Kind kind : {Kind::Save, Kind::Report}) {
        sqlite3_stmt* statement = connection->expire[indexOf(kind)];
        Reset reset{statement};
        sqlite3_bind_int64(statement, 1, before);
        if (sqlite3_step(statement) != SQLITE_DONE) connection->fail("SQLite cannot expire");
        removed += sqlite3_changes(connection->db);
    }
    return removed;
}

}  // namespace lidomere::cloud
