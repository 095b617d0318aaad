#pragma once
// The window system's side of Input: the runtime hands every SDL event here except quit and
// window events.

union SDL_Event;

namespace platform::detail {

void handleSdlEvent(const SDL_Event& event);
// Game controller support, started after the video subsystem and stopped before SDL quits.
void gamepadsInit(bool headless);
void gamepadsShutdown();

}  // namespace platform::detail
