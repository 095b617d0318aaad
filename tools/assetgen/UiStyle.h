#pragma once
// The interface palette (see docs/art-style.md): dark teal glass panels with a pale rim, pale
// glyphs, and one warm accent for "over", "highlighted" and "lit".

#include "Colour.h"

namespace assetgen::ui {

inline const Colour kInk = Colour::hex(0x0c1f22);
inline const Colour kPanel = Colour::hex(0x173a3b, 0.86);
inline const Colour kPanelOver = Colour::hex(0x24585a, 0.92);
inline const Colour kRim = Colour::hex(0xb8e2d8, 0.55);
inline const Colour kIcon = Colour::hex(0xe9f2e8);
inline const Colour kAccent = Colour::hex(0xffcf5c);

}  // namespace assetgen::ui
