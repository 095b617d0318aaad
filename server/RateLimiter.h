#pragma once
// Per-address token buckets: each address may make `perMinute` requests a minute on average,
// with bursts of up to `burst`. Lookups pass through one, so a client cannot walk the space of
// IDs.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lidomere::cloud {

class RateLimiter {
public:
    RateLimiter(double perMinute, double burst) : _perSecond(perMinute / 60.0), _burst(burst) {}

    // True when the address may go ahead now (and a token is spent); `nowSeconds` is a
    // monotonic clock. A rate of 0 or less lets everything through.
    bool allow(const std::string& address, double nowSeconds);

private:
    struct Bucket {
        double tokens;
        double last;
    };
    double _perSecond;
    double _burst;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace lidomere::cloud
