/*
 * Keeps saves and reports in two PostgreSQL tables through libpq. The constructor opens the
 * connections, creates the tables and indexes over the first one and hands each connection to the
 * pool; after that insert, find and expire each borrow one connection until they return. Their SQL
 * goes through Connection::run, which checks the result status and turns a failure into a
 * StoreError. Table names are joined into the SQL text, since a parameter can only stand for a
 * value; they are the fixed names from tableOf.
 */
#include "server/PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace lidomere::cloud {

namespace {

const char* tableOf(Kind kind) {
    return kind == Kind::Save ? "saves" : "reports";
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

}  // namespace

struct PostgresStore::Connection {
    PGconn* db = nullptr;

    explicit Connection(const std::string& url) {
        // PQconnectdb hands back an object even when connecting failed, so the status is tested as
        // well; a null pointer means that libpq ran out of memory.
        db = PQconnectdb(url.c_str());
        if (!db || PQstatus(db) != CONNECTION_OK) fail("cannot connect to PostgreSQL");
    }
    ~Connection() {
        if (db) PQfinish(db);
    }

    [[noreturn]] void fail(const std::string& what) const {
        std::string message = db ? PQerrorMessage(db) : "out of memory";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        throw StoreError(what + ": " + message);
    }

    // Runs one statement with text parameters; a connection lost since the last use is
    // re-established once before giving up.
    Result run(const std::string& sql, const std::vector<std::string>& values, ExecStatusType expected) {
        // These pointers lead into the strings of `values`, which outlive the loop below, so a
        // second attempt can send them again.
        std::vector<const char*> pointers;
        std::vector<int> lengths;
        for (const auto& value : values) {
            pointers.push_back(value.c_str());
            lengths.push_back(static_cast<int>(value.size()));
        }
        for (int attempt = 0;; ++attempt) {
            Result result(PQexecParams(db, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                       pointers.data(), lengths.data(), nullptr, 0),
                          &PQclear);
            // `expected` is PGRES_TUPLES_OK for statements that return rows and PGRES_COMMAND_OK
            // for the others. An SQL error leaves the connection itself good, so it skips the
            // reset and goes straight to fail().
            if (result && PQresultStatus(result.get()) == expected) return result;
            if (attempt == 0 && PQstatus(db) == CONNECTION_BAD) {
                PQreset(db);
                if (PQstatus(db) == CONNECTION_OK) continue;
            }
            fail("PostgreSQL");
        }
    }
};

PostgresStore::PostgresStore(const std::string& url, int connections) : _url(url) {
    // At least one connection is opened, even for a count of 0: borrowing from an empty pool would
    // wait for ever.
    for (int n = 0; n < std::max(1, connections); ++n) {
        auto connection = std::make_unique<Connection>(url);
        if (n == 0) {
            // Several service processes may start together; one at a time creates the tables.
            connection->run("SELECT pg_advisory_lock(7412001)", {}, PGRES_TUPLES_OK);
            try {
                for (Kind kind : {Kind::Save, Kind::Report}) {
                    const std::string table = tableOf(kind);
                    connection->run("CREATE TABLE IF NOT EXISTS " + table +
                                        " (id TEXT PRIMARY KEY, body TEXT NOT NULL, created BIGINT NOT NULL)",
                                    {}, PGRES_COMMAND_OK);
                    connection->run("CREATE INDEX IF NOT EXISTS " + table + "_created ON " + table + " (created)",
                                    {}, PGRES_COMMAND_OK);
                }
            } catch (...) {
                connection->run("SELECT pg_advisory_unlock(7412001)", {}, PGRES_TUPLES_OK);
                throw;
            }
            // An advisory lock belongs to the session, and this connection stays open in the pool,
            // so without the unlock other starting processes would keep waiting.
            connection->run("SELECT pg_advisory_unlock(7412001)", {}, PGRES_TUPLES_OK);
        }
        _pool.add(std::move(connection));
    }
}

PostgresStore::~PostgresStore() = default;

bool PostgresStore::insert(Kind kind, const std::string& id, const std::string& body, std::int64_t now) {
    auto connection = _pool.borrow();
    Result result = connection->run(std::string("INSERT INTO ") + tableOf(kind) +
                                        " (id, body, created) VALUES ($1, $2, $3) ON CONFLICT (id) DO NOTHING",
                                    {id, body, std::to_string(now)}, PGRES_COMMAND_OK);
    // PQcmdTuples gives the affected rows as text: "1" for a new row, "0" when the ID was taken,
    // which the conflict clause keeps from being an error.
    return std::string(PQcmdTuples(result.get())) == "1";
}

std::optional<std::string> PostgresStore::find(Kind kind, const std::string& id, std::int64_t notBefore) {
    auto connection = _pool.borrow();
    Result result = connection->run(std::string("SELECT body FROM ") + tableOf(kind) +
                                        " WHERE id = $1 AND created >= $2",
                                    {id, std::to_string(notBefore)}, PGRES_TUPLES_OK);
    if (PQntuples(result.get()) == 0) return std::nullopt;
    // The value's memory belongs to `result`, so it is copied out before that is cleared.
    return std::string(PQgetvalue(result.get(), 0, 0), static_cast<std::size_t>(PQgetlength(result.get(), 0, 0)));
}

// The bounds here and in find() meet without overlap: with 1000 for both, a row created at 999 is
// deleted and one created at 1000 is still found.
std::int64_t PostgresStore::expire(std::int64_t before) {
    auto connection = _pool.borrow();
    std::int64_t removed = 0;
    for (Kind kind : {Kind::Save, Kind::Report}) {
        Result result = connection->run(std::string("DELETE FROM ") + tableOf(kind) + " WHERE created < $1",
                                        {std::to_string(before)}, PGRES_COMMAND_OK);
        removed += std::stoll(PQcmdTuples(result.get()));
    }
    return removed;
}

}  // namespace lidomere::cloud
