#pragma once
// The window system's side of Input: the runtime hands every SDL event here except quit and
// window events.

union SDL_Event;

namespace platform::detail {

void handleSdlEvent(const SDL_Event& event);

}  // namespace platform::detail
