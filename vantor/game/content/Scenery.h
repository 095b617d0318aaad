#pragma once
// A non-interactive element of a scene: the background, pictures, shapes and texts.

#include "vantor/game/content/Object.h"

namespace vantor {

class Scenery : public Object {
public:
    using Object::Object;
};

}  // namespace vantor
