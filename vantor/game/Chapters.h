#pragma once
// The chapter the player has reached, and the title card that opens a new one: a black screen
// on which the title, a quote and its author fade in one after the other. The scene that follows
// the card is entered behind it once the author is shown; while the card is up, in-game input
// is ignored (beingShown). Index -1 is a new game, 0 the prologue, k >= 2 chapter k - 1.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Timer.h"
#include "platform/display/Node.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "vantor/core/Manager.h"

namespace vantor {

using Json = nlohmann::json;

class Chapters : public Manager {
public:
    static constexpr const char* kChaptersFile = "game/data/chapters.json";
    static constexpr const char* kTitleFont = "vantor/fonts/LTAfficherNeue-Display.otf";
    static constexpr const char* kQuoteFont = "vantor/fonts/LTAfficherNeue-Subhead.otf";
    static constexpr float kTitleSize = 40;
    static constexpr float kQuoteSize = 16;
    static constexpr float kAuthorSize = 13.6f;
    static constexpr float kFadedAlpha = 0.01f;
    static constexpr double kFadeInDelay = 500, kFadeInTime = 1500;
    static constexpr double kFadeOutDelay = 1000, kFadeOutTime = 1000;
    static constexpr int kMaxIndex = 1000;

    // Builds the hidden card (over the captions, under the menu layer); index -1.
    Chapters();
    ~Chapters() override;
    Chapters(const Chapters&) = delete;
    Chapters& operator=(const Chapters&) = delete;

    // Reads "game/data/chapters.json".
    void postInit() override;
    void destroy() override;

    [[nodiscard]] int getCurrent() const { return _index; }
    // One chapter on: the card for entry index + 1.
    void next(std::function<void()> onComplete = {});
    // A higher index becomes current and shows its card (entry `index`); otherwise no card: the
    // pending scene, if any, is entered at once and onComplete is called.
    void goTo(std::optional<int> index, std::function<void()> onComplete = {});
    // The scene to enter once the card is fully shown (or at once by a goTo without a card).
    void setNextScene(const std::optional<std::string>& name) { _nextScene = name; }
    [[nodiscard]] const std::optional<std::string>& getNextScene() const { return _nextScene; }
    // From the start of a card until it is hidden.
    [[nodiscard]] bool beingShown() const { return _showing; }

    // The saved index (a whole number); -1 when none or not a number.
    void import(const std::optional<Json>& data);
    [[nodiscard]] Json exportData() const { return _index; }
    void reset() { _index = -1; }

    // The card's title for entry position p (from 1) at the current index.
    [[nodiscard]] std::string titleFor(int position) const;
    [[nodiscard]] const Json& entries() const { return _entries; }
    [[nodiscard]] const std::shared_ptr<platform::Group>& card() const { return _card; }
    [[nodiscard]] const std::shared_ptr<platform::TextNode>& titleNode() const { return _title; }
    [[nodiscard]] const std::shared_ptr<platform::TextNode>& quoteNode() const { return _quote; }
    [[nodiscard]] const std::shared_ptr<platform::TextNode>& authorNode() const { return _author; }

private:
    void _readEntries();
    void _show(int position, std::function<void()> onComplete);
    void _fadeIn(const std::shared_ptr<platform::TextNode>& node, std::function<void()> then);
    [[nodiscard]] std::shared_ptr<platform::Node> _target(
        const std::shared_ptr<platform::TextNode>& node) const;
    void _authorShown();
    void _hide();
    void _enterNextScene();
    [[nodiscard]] static std::shared_ptr<platform::TextNode> _text(const char* font, float size, float width);

    int _index = -1;
    std::optional<std::string> _nextScene;
    Json _entries = Json::array();
    bool _read = false;
    bool _showing = false;
    std::function<void()> _onComplete;

    std::shared_ptr<platform::Group> _card;
    std::shared_ptr<platform::RectNode> _background;
    std::shared_ptr<platform::TextNode> _title, _quote, _author;
    // Stands in for a text whose font could not be loaded, so the card still keeps its timeline.
    std::shared_ptr<platform::Group> _placeholder;
    float _titleY = 0;
    bool _destroyed = false;
};

}  // namespace vantor
