#pragma once
// The player's aids, each an opt-in setting that is off by default: the hotspot reveal, the
// hint ladder, the caption log, larger captions with a chosen backing, reduced flashes, keyboard
// play and captions read aloud (those two run in vantor/aids).
// Readers ask here, so every aid falls back to the game's own behaviour when its setting is
// missing, of the wrong type or out of range.

#include <string>

namespace vantor {

class Access {
public:
    static constexpr const char* kReveal = "access-reveal";
    static constexpr const char* kHints = "access-hints";
    static constexpr const char* kCaptionLog = "access-captionLog";
    static constexpr const char* kCaptionSize = "access-captionSize";
    static constexpr const char* kCaptionBackground = "access-captionBackground";
    static constexpr const char* kReducedFlashes = "access-reducedFlashes";
    static constexpr const char* kKeyboardPlay = "access-keyboardPlay";
    static constexpr const char* kReadAloud = "access-readAloud";

    // The caption sizes offered, in selector order, and the font scale of each.
    struct Size {
        const char* value;
        const char* name;
        float scale;
    };
    static constexpr Size kSizes[] = {{"normal", "Normal", 1.0f}, {"large", "Large", 4.0f / 3}, {"larger", "Larger", 5.0f / 3}};
    // The caption strip's own opacity, used when none is chosen.
    static constexpr float kCaptionBackgroundDefault = 0.75f;
    // How much of a screen flash or the camera flash is left, in strength and in time, when
    // flashes are reduced.
    static constexpr float kFlashStrength = 0.35f;
    static constexpr float kFlashTime = 0.4f;

    [[nodiscard]] static bool reveal() { return isOn(kReveal); }
    [[nodiscard]] static bool hints() { return isOn(kHints); }
    [[nodiscard]] static bool captionLog() { return isOn(kCaptionLog); }
    [[nodiscard]] static bool reducedFlashes() { return isOn(kReducedFlashes); }
    // "normal", "large" or "larger"; anything else reads as "normal".
    [[nodiscard]] static std::string captionSize();
    [[nodiscard]] static float captionScale();
    // 0 to 1; the strip's own 0.75 when unset or not a number.
    [[nodiscard]] static float captionBackground();

    // True only for a stored true.
    [[nodiscard]] static bool isOn(const std::string& key);
};

}  // namespace vantor
