#pragma once
// A button that does something only when held: from its press the script's update counts the
// scene's frames, and a hold of three seconds of scene time (the frame rate x 3 frames) is
// long enough. The release reads the hold and starts over. Frames are scene frames, so a hold
// does not grow while the menu is open.

namespace lidomere {

class HeldButton {
public:
    static constexpr int kHoldSeconds = 3;

    void press() { _counting = true, _frames = 0; }
    // From the script's update, every scene frame.
    void count() {
        if (_counting) ++_frames;
    }
    // Whether the hold was long enough; the count starts over either way.
    bool release() {
        const bool held = _counting && _frames >= threshold();
        _counting = false, _frames = 0;
        return held;
    }
    [[nodiscard]] bool counting() const { return _counting; }
    [[nodiscard]] int frames() const { return _frames; }
    // Frames of a long enough hold at the running frame rate.
    [[nodiscard]] static int threshold();

private:
    bool _counting = false;
    int _frames = 0;
};

}  // namespace lidomere
