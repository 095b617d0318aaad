// Under the water: ten pictures a quarter of a second apart, from the surface closing over to
// the floor's tiles spelling the word, then black, and the story has been seen to its end: the
// terminal in the room behind the door owns up to its typo.

#include <memory>
#include <string>

#include "game/scripts/LetterboxBars.h"
#include "game/scripts/NoWayBack.h"
#include "game/scripts/ScriptHelpers.h"
#include "platform/core/Timer.h"
#include "platform/display/Image.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr int kPictures = 10;
constexpr double kFrameTime = 0.25;
constexpr double kUncoverDelayMs = 250;
constexpr double kUncoverMs = 250;
constexpr double kLeaveDelay = 1;

class End10Script : public vantor::Script {
public:
    void onLoad() override {
        _bars = std::make_unique<LetterboxBars>(*scene, LetterboxBars::kBottomFactor);
        _bars->moveIn(false);
        forgetTheWayBack();
        _show(1);
        auto* black = scene->getObject("black");
        if (!black || !black->getVisual()) {
            _step();
            return;
        }
        _uncover = platform::Tween::to(black->getVisual(), {.alpha = 0.01f}, kUncoverMs, kUncoverDelayMs,
                                       platform::Easing::Linear, [this] {
                                           _uncover = 0;
                                           _step();
                                       });
    }

    void update(int) override { lockInput(); }

    void destroy() override {
        if (_uncover) platform::Tween::cancel(_uncover);
        _uncover = 0;
    }

    std::vector<std::string> scenesAhead() const override { return {"intro/inside/computer"}; }

private:
    void _step() {
        ++_picture;
        if (_picture <= kPictures) {
            _show(_picture);
            scene->performAfterDelay(kFrameTime, [this] { _step(); });
            return;
        }
        scene->fadeToBlack([this] {
            setFlag("endingJustSeen");
            scene->performAfterDelay(kLeaveDelay, [] { goToScene("intro/inside/computer"); });
        });
    }

    // "image" holds one picture at a time; the new one replaces the old.
    void _show(int number) {
        auto* image = scene->getObject("image");
        auto group = image ? image->childGroup() : nullptr;
        if (!group) return;
        auto picture = platform::ImageNode::create(scene->folder() + std::to_string(number) + ".jpg");
        if (!picture) return;
        group->removeAll();
        group->insert(picture);
    }

    std::unique_ptr<LetterboxBars> _bars;
    platform::TweenId _uncover = 0;
    int _picture = 1;  // shown from the start
};

}  // namespace

VANTOR_SCENE_SCRIPT("end/10", End10Script)

}  // namespace lidomere
