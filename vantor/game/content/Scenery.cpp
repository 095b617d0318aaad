#include "vantor/game/content/Scenery.h"

// Scenery adds nothing to Object; the file pair keeps one class per file.
