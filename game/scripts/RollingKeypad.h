#pragma once
// A keypad close-up whose code lives in a flag as a rolling buffer of the last N keys: one
// hotspot per key ("button" and its number), each showing its pressed image (alpha 1 pressed,
// 0.01 at rest), and a text "output" that mirrors the buffer. A full buffer that solves
// nothing is wiped after a while, and keys enter nothing until it is. The puzzle watching the
// flag decides when the code is right; onSolved says what the door does then.
//
// A scene script derives from it, passes its Options and may override onSolved.

#include <cstddef>
#include <optional>
#include <string>

#include "vantor/game/content/Script.h"

namespace lidomere {

class RollingKeypad : public vantor::Script {
public:
    enum class Layout {
        // "button1" to "button9": I V X / L C D / DEL M ENT.
        Letters,
        // "button0" to "button9": the key's digit.
        Digits,
    };

    struct Options {
        Layout layout = Layout::Digits;
        std::string bufferFlag;
        std::size_t length = 6;
        std::string puzzle;
        // A release clicks as the press does.
        bool clickOnRelease = true;
        // The release beeps before a solved puzzle ends the entry, so keys still beep once the
        // door is open.
        bool beepWhenSolved = false;
        // Once solved, a press neither lights the key nor clicks.
        bool animateWhenSolved = true;
        // Once solved, a release only speaks this.
        std::optional<std::string> solvedRemark;
    };

    static constexpr const char* kDisplay = "output";
    static constexpr float kKeyUp = 0.01f;
    static constexpr float kKeyDown = 1.0f;
    // Seconds after a full buffer that solves nothing: the buzz, "NOPE", then the wipe.
    static constexpr double kLongDeniedAt = 0.25;
    static constexpr double kLongNopeAt = 0.5;
    static constexpr double kLongWipeAt = 1.5;
    // The same for "ENT", which buzzes at once.
    static constexpr double kShortNopeAt = 0.25;
    static constexpr double kShortWipeAt = 1;
    // Seconds after the solve: the lock, then the door and the way back.
    static constexpr double kUnlockAt = 0.5;
    static constexpr double kOpenAt = 1;

    explicit RollingKeypad(Options options);

    void onLoad() override;
    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>& itemId) override;
    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>& itemId) override;
    void onPuzzleSolved(const std::string& puzzle) override;

    // The legend of a key id in a layout: "I", "DEL", "7"; nothing for an id that is no key.
    [[nodiscard]] static std::optional<std::string> legendFor(Layout layout, const std::string& hotspotId);
    // The buffer after typing `legend`: appended, then cut to the last `length` characters.
    [[nodiscard]] static std::string roll(const std::string& buffer, const std::string& legend,
                                          std::size_t length);

    [[nodiscard]] const Options& options() const { return _options; }
    [[nodiscard]] bool resetPending() const { return _resetPending; }

protected:
    // The puzzle has been solved while the scene is shown (whichever puzzle it was): granted,
    // "OPEN", the lock, the door, and back to the scene before.
    virtual void onSolved();
    // "accessGranted" and "OPEN" on the display.
    void grantAccess();

    [[nodiscard]] bool solved() const;
    // The keypad's scene is the current one: a scene being left still runs while it fades out.
    [[nodiscard]] bool shown() const;
    // The buffer flag's text; empty when unset or not a text.
    [[nodiscard]] std::string buffer() const;
    void setBuffer(const std::string& text);
    void showOnDisplay(const std::string& text);
    static void playSound(const std::string& id, double volume = 1);

private:
    void _setKey(const std::string& hotspotId, float alpha);
    void _clear();
    void _endReset();
    // "ENT": buzz now, "NOPE", wipe.
    void _shortReset();
    // A full buffer: buzz, "NOPE", wipe.
    void _longReset();

    Options _options;
    bool _resetPending = false;
};

}  // namespace lidomere
