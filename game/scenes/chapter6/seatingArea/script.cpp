// Chapter 6's seating area: the toy piano and what it hides are scene data and puzzles; the
// scene has a script of its own all the same, with nothing to do.

#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class SeatingAreaScript : public vantor::Script {};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter6/seatingArea", SeatingAreaScript)

}  // namespace lidomere
