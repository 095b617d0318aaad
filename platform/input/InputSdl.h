#pragma once
// The window system's side of Input: the runtime hands every SDL event here except quit and
// window events.

union SDL_Event;

namespace platform::detail {

void handleSdlEvent(const SDL_Event& event);
// Game controller support, stopped before SDL quits. The runtime starts it once the first frame
// is out (the device scan is no part of what that frame shows): gamepadsExpect at start-up says
// how, so that a virtual controller attached before then can start it at once.
void gamepadsExpect(bool headless);
void gamepadsInit(bool headless);
void gamepadsShutdown();

}  // namespace platform::detail
