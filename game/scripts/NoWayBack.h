#pragma once
// A cut-scene that runs by itself keeps the player in it: with the history emptied, neither the
// back key nor the (hidden) back button can leave it halfway.

namespace lidomere {

void forgetTheWayBack();

}  // namespace lidomere
