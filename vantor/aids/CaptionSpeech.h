#pragma once
// Captions read aloud, an opt-in aid (setting "access-readAloud", off unless stored true):
// each new line on screen is handed to the desktop's speech service, cutting off the line
// before it; a scene change or the skip key silences it, as they remove the caption. Without
// the option, or where the service is missing, nothing is said and nothing else changes.

#include <optional>
#include <string>

#include "vantor/core/EventBus.h"
#include "vantor/core/Manager.h"
#include "vantor/game/Access.h"

namespace vantor {

class CaptionSpeech : public Manager {
public:
    static constexpr const char* kSetting = Access::kReadAloud;

    // Listens for "scene" and "input".
    CaptionSpeech();
    ~CaptionSpeech() override;
    CaptionSpeech(const CaptionSpeech&) = delete;
    CaptionSpeech& operator=(const CaptionSpeech&) = delete;

    // Speaks the caption that has appeared since the last frame, if any.
    void update(int dt) override;
    void destroy() override;

    [[nodiscard]] static bool enabled();

private:
    void _silence();

    // The caption last seen on screen, so each line is said once.
    const void* _seen = nullptr;
    std::optional<std::string> _seenText;
    bool _speaking = false;
    bool _destroyed = false;
};

}  // namespace vantor
