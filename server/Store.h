#pragma once
// Where the cloud service keeps saved games and error reports. The service speaks to this
// interface only; the embedded SQLite file serves one process, PostgreSQL many processes behind
// a load balancer. Every method may be called from many threads at once.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace lidomere::cloud {

enum class Kind { Save, Report };

// A failure of the database itself (not an unknown ID); the service answers it as "not taken".
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Store {
public:
    virtual ~Store() = default;

    // Stores `body` under `id` unless that ID is taken. True when stored, false on a collision.
    // Returns only once the row is durable. Throws StoreError.
    virtual bool insert(Kind kind, const std::string& id, const std::string& body, std::int64_t now) = 0;
    // The body stored under `id` at or after `notBefore`, or nothing. Throws StoreError.
    [[nodiscard]] virtual std::optional<std::string> find(Kind kind, const std::string& id,
                                                          std::int64_t notBefore) = 0;
    // Deletes everything stored before `before`; how many rows went. Throws StoreError.
    virtual std::int64_t expire(std::int64_t before) = 0;
    // "sqlite" or "postgresql", for the log.
    [[nodiscard]] virtual std::string describe() const = 0;
};

// Opens the store a database setting names: "sqlite:FILE" or a "postgresql://" (or
// "postgres://") connection URL. `connections` is the size of the connection pool. SQLite
// syncs every commit to disk unless `syncEveryCommit` is false, when a commit survives the
// process being killed but not the machine losing power. Throws StoreError with a message for
// the operator.
[[nodiscard]] std::unique_ptr<Store> openStore(const std::string& database, int connections,
                                               bool syncEveryCommit = true);

}  // namespace lidomere::cloud
