/*
 * Refills an address's bucket from the time passed since its last request, with no timer, then
 * spends a token if a whole one is there.
 */
#include "server/RateLimiter.h"

#include <algorithm>

namespace lidomere::cloud {

namespace {
// Beyond this many addresses, full buckets are forgotten: they carry no information.
constexpr std::size_t kPruneAbove = 50000;
}  // namespace

bool RateLimiter::allow(const std::string& address, double nowSeconds) {
    if (_perSecond <= 0) return true;
    std::lock_guard lock(_mutex);
    if (_buckets.size() > kPruneAbove) {
        std::erase_if(_buckets, [&](const auto& entry) {
            return entry.second.tokens + (nowSeconds - entry.second.last) * _perSecond >= _burst;
        });
    }
    auto [it, fresh] = _buckets.try_emplace(address, Bucket{_burst, nowSeconds});
    Bucket& bucket = it->second;
    // At 60 a minute, a bucket holding 0.4 is refused 0.5 s later (0.9) and admitted 0.2 s after
    // that (1.1, leaving 0.1).
    bucket.tokens = std::min(_burst, bucket.tokens + (nowSeconds - bucket.last) * _perSecond);
    bucket.last = nowSeconds;
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

}  // namespace lidomere::cloud
