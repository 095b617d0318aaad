#pragma once
// Widget types by the name createWidget takes. The table naming each one sits with them, in
// widgets/WidgetRegistry.cpp, so the base never includes the widgets built on it.

#include <memory>
#include <string>

#include "vantor/frontend/Widget.h"

namespace vantor {

class WidgetRegistry {
public:
    // Null for an unknown type.
    [[nodiscard]] static std::unique_ptr<Widget> create(const std::string& type, WidgetParams params);
};

}  // namespace vantor
