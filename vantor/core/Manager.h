#pragma once
// What every manager of the application object offers. `update` receives dt = 1 (one frame).
// Managers with saved state add `import` and `exportData` (`export` is taken by C++).

#include <nlohmann/json.hpp>

namespace vantor {

class Manager {
public:
    virtual ~Manager() = default;
    virtual void postInit() {}
    virtual void update(int dt) {}
    virtual void destroy() {}
};

}  // namespace vantor
