#pragma once
// One caption line on screen: a wrapped text over a dark strip at the top of the safe area.
// It fades in (unless instant), holds for max(words, 4) x 500 ms, fades out and then calls its
// on-complete function.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Timer.h"
#include "platform/display/Node.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "vantor/game/Captions.h"

namespace vantor {

class Caption : public CaptionLine {
public:
    static constexpr const char* kFont = "vantor/fonts/Comfortaa-Regular.otf";
    static constexpr float kFontSize = 18;
    static constexpr float kFadedAlpha = 0.01f;
    static constexpr double kFadeInTime = 100;
    static constexpr double kFadeOutTime = 250;
    static constexpr double kHoldPerWord = 500;
    static constexpr int kMinimumWords = 4;

    // `text` is shown as given (the caller removes the marks).
    Caption(const std::shared_ptr<platform::Group>& parent, std::string text,
            std::function<void()> onComplete, bool instant);
    ~Caption() override;
    Caption(const Caption&) = delete;
    Caption& operator=(const Caption&) = delete;

    [[nodiscard]] const std::string& getText() const override { return _text; }
    void toFront();
    // Cancels the animation and removes the nodes; the on-complete function is not called.
    void destroy() override;

    // How long the line stays at full alpha, in milliseconds.
    [[nodiscard]] static double holdTime(const std::string& text);

    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }
    [[nodiscard]] const std::shared_ptr<platform::TextNode>& textNode() const { return _textNode; }
    [[nodiscard]] const std::shared_ptr<platform::RectNode>& backing() const { return _backing; }

private:
    void _hold();
    void _fadeOut();

    std::string _text;
    std::function<void()> _onComplete;
    std::shared_ptr<platform::Group> _group;
    std::shared_ptr<platform::TextNode> _textNode;
    std::shared_ptr<platform::RectNode> _backing;
    platform::TweenId _tween = 0;
    bool _destroyed = false;
};

}  // namespace vantor
