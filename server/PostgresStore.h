#pragma once
// The shared store for many service processes: a PostgreSQL database reached by a connection
// URL. Every statement is sent with its values as parameters.

#include <string>

#include "server/Pool.h"
#include "server/Store.h"

namespace lidomere::cloud {

class PostgresStore : public Store {
public:
    // Throws StoreError when the database cannot be reached or set up.
    PostgresStore(const std::string& url, int connections);
    ~PostgresStore() override;

    bool insert(Kind kind, const std::string& id, const std::string& body, std::int64_t now) override;
    [[nodiscard]] std::optional<std::string> find(Kind kind, const std::string& id,
                                                  std::int64_t notBefore) override;
    std::int64_t expire(std::int64_t before) override;
    [[nodiscard]] std::string describe() const override { return "postgresql"; }

    struct Connection;

private:
    std::string _url;
    Pool<Connection> _pool;
};

}  // namespace lidomere::cloud
