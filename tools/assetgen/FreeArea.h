#pragma once
// The part of the screen that the caption band and the inventory bar never cover, in scene
// units (origin at the centre, y down). The content area is at least 480 by 320: on the
// flattest screens a line of caption takes the top 32 units and the open bar the bottom 54
// (53 and its rim). Every clue and control of a close-up is drawn inside it; the generator
// refuses a layer marked "clue" that leaves it, and the game tests hold each close-up's
// hotspots to it.

namespace assetgen::freearea {

inline constexpr double kLeft = -240;
inline constexpr double kRight = 240;
inline constexpr double kTop = -128;
inline constexpr double kBottom = 106;

}  // namespace assetgen::freearea
