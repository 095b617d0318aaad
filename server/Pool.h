#pragma once
// A fixed set of database connections shared by the request threads: a thread borrows one for
// one operation and gives it back, waiting while all are lent out.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace lidomere::cloud {

template <class Connection>
class Pool {
public:
    class Lease {
    public:
        Lease(Pool& pool, std::unique_ptr<Connection> connection)
            : _pool(pool), _connection(std::move(connection)) {}
        ~Lease() { _pool._giveBack(std::move(_connection)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() { return *_connection; }
        Connection* operator->() { return _connection.get(); }

    private:
        Pool& _pool;
        std::unique_ptr<Connection> _connection;
    };

    void add(std::unique_ptr<Connection> connection) {
        std::lock_guard lock(_mutex);
        _free.push_back(std::move(connection));
    }

    [[nodiscard]] Lease borrow() {
        std::unique_lock lock(_mutex);
        _available.wait(lock, [this] { return !_free.empty(); });
        auto connection = std::move(_free.back());
        _free.pop_back();
        return Lease(*this, std::move(connection));
    }

private:
    void _giveBack(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard lock(_mutex);
            _free.push_back(std::move(connection));
        }
        _available.notify_one();
    }

    std::mutex _mutex;
    std::condition_variable _available;
    std::vector<std::unique_ptr<Connection>> _free;
};

}  // namespace lidomere::cloud
