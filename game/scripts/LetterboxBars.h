#pragma once
// The black bars that frame a cut-scene: "blackBarTop" and "blackBarBottom" of the scene, and in
// the dunes also "blackBarLeft" and "blackBarRight". Shown, the top bar sits flush with the top of
// the screen and the bottom one mostly on screen; out, both wait just beyond the design area.

#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Timer.h"

namespace vantor {
class Scene;
}

namespace lidomere {

class LetterboxBars {
public:
    static constexpr double kMoveTime = 1000;
    static constexpr float kIntroBottomFactor = 0.4f;
    static constexpr float kBottomFactor = 0.5f;

    // `bottomFactor`: how far the bottom bar's centre sits above the screen's bottom edge, in
    // bar heights.
    LetterboxBars(vantor::Scene& scene, float bottomFactor);
    ~LetterboxBars();
    LetterboxBars(const LetterboxBars&) = delete;
    LetterboxBars& operator=(const LetterboxBars&) = delete;

    struct Positions {
        float topY = 0, bottomY = 0, leftX = 0, rightX = 0;
    };
    // Where the bars go, for the screen as it is now.
    [[nodiscard]] Positions shownPositions() const;
    [[nodiscard]] Positions outPositions() const;

    // Both move together; `onComplete` rides on the top bar's animation (at once when jumping).
    void moveIn(bool animate, std::function<void()> onComplete = {});
    void moveOut(bool animate, std::function<void()> onComplete = {});

    void showTopAndBottom();
    void hideTopAndBottom();
    void showSides();
    void hideSides();

    // Stops a running move without calling its completion.
    void cancel();

private:
    void _move(const Positions& to, bool sides, bool animate, std::function<void()> onComplete);
    [[nodiscard]] float _height(const char* id) const;

    vantor::Scene& _scene;
    float _bottomFactor;
    platform::TweenId _top = 0, _bottom = 0, _left = 0, _right = 0;
    // The completion of a move may come after this object is gone; it checks this first.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace lidomere
