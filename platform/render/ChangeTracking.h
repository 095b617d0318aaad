#pragma once
// What a node looks like, reduced to one number. A node's signature covers every property that
// changes its pixels (position, scale, rotation, opacity, visibility, fill, stroke, effect and
// its parameters, mask, size, text, texture, sprite frame) and, for groups and snapshots, the
// signatures of their children in order. Two frames whose signatures agree draw the same
// pixels, so a snapshot is redrawn only when the signature of its contents has moved on since it
// was last drawn, and a frame whose whole stage is unchanged is not drawn at all.

#include <cstdint>

#include "platform/display/Node.h"

namespace platform::detail {

// Folds `value` into the running signature `into`.
[[nodiscard]] std::uint64_t mixSignature(std::uint64_t into, std::uint64_t value);
// Starts a new drawing pass: signatures computed earlier are computed again when next asked.
void beginSignaturePass();
// The node's signature in the current pass (computed once per pass and remembered).
[[nodiscard]] std::uint64_t signatureOf(const Node& node);
// Whether the node or something inside it uses a time-dependent effect (so it changes every
// frame); known after signatureOf has run on it in this pass.
[[nodiscard]] bool animatesOnItsOwn(const Node& node);

}  // namespace platform::detail
