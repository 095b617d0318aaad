#pragma once
// A test card of everything the display layer draws: shapes, a gradient, texts, an image made
// at run time, a sprite, a masked node, a blurred snapshot, a custom kernel effect and a tween.
// Needs an initialised runtime (it renders and saves a few pictures of its own).

#include <memory>
#include <string>

#include "platform/display/Node.h"

namespace platform {

// Fills `parent` (content coordinates) with the card, laid out over the content area.
// `fontPath` is a font in the resource directory; empty picks the first one found.
void buildTestCard(const std::shared_ptr<Group>& parent, const std::string& fontPath = {});

}  // namespace platform
