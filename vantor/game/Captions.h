#pragma once
// The spoken lines: one caption at a time across the top of the screen, no queue. A new line
// replaces the one on screen at once (and skips its fade-in); the same line again is ignored.
// A line calls its on-complete function only when it has faded out on its own.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/Node.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Manager.h"

namespace vantor {

// A line on screen as the captions see it. The view implements it, and the application hands
// the captions the function that makes one, so the model never names its view.
class CaptionLine {
public:
    virtual ~CaptionLine() = default;
    [[nodiscard]] virtual const std::string& getText() const = 0;
    // Cancels the line's animation and removes it; its on-complete function is not called.
    virtual void destroy() = 0;
};

class Captions : public Manager {
public:
    // Makes a line under `parent` showing `text` as given, calling `onComplete` once it has faded
    // out on its own; `instant` skips the fade-in.
    using LineMaker = std::function<std::unique_ptr<CaptionLine>(
        const std::shared_ptr<platform::Group>& parent, std::string text,
        std::function<void()> onComplete, bool instant)>;

    static constexpr const char* kPickupPrefix = "|I picked up |";
    static constexpr const char* kPickupArticle = "|I picked up a |";
    // How many spoken lines the caption log keeps.
    static constexpr std::size_t kLogSize = 50;

    // Creates the captions' group (centred on the screen, over the scene manager's layer);
    // listens for "input", "scene" and "inventory".
    explicit Captions(LineMaker makeLine);
    ~Captions() override;
    Captions(const Captions&) = delete;
    Captions& operator=(const Captions&) = delete;

    void destroy() override;

    void speak(const std::optional<std::string>& text, std::function<void()> onComplete = {});
    // Removes the current line at once; its on-complete function is not called.
    void stopTalking();
    // From speak until the line has faded out or been removed.
    [[nodiscard]] bool isTalking() const { return _current != nullptr; }
    // The text on screen (marks removed), or none.
    [[nodiscard]] std::optional<std::string> currentText() const;
    [[nodiscard]] CaptionLine* current() const { return _current.get(); }
    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }
    // The last lines shown in this run, oldest first (marks removed, empty lines left out); a
    // line repeated while it is still on screen counts once.
    [[nodiscard]] const std::deque<std::string>& log() const { return _log; }

    // Every "|" removed.
    [[nodiscard]] static std::string stripMarks(const std::string& text);
    // "|I picked up |<prefix> <name>." or "|I picked up a |<name>.".
    [[nodiscard]] static std::string pickupLine(const std::string& name,
                                                const std::optional<std::string>& prefix);

private:
    bool _input(const Event& event);
    bool _inventory(const Event& event);

    std::shared_ptr<platform::Group> _group;
    LineMaker _makeLine;
    std::unique_ptr<CaptionLine> _current;
    std::deque<std::string> _log;
    bool _destroyed = false;
};

}  // namespace vantor
