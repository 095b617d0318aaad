/*
 * Keeps the player's chapter index and runs the title card that goes with it. next and goTo move
 * the index and then call _show, which fills in the texts and starts a chain of fades: title,
 * quote, author, then _authorShown, which enters the pending scene and fades the texts out, and
 * last _hide, which calls the stored callback. Each step is started by the end of the tween before
 * it. The index must be changed before _show, because titleFor reads it.
 */
#include "vantor/game/Chapters.h"

#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "vantor/core/Vantor.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

std::string textOr(const Json& entry, const char* key, std::string fallback) {
    if (!entry.is_object()) return fallback;
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

}  // namespace

Chapters::Chapters() {
    _card = platform::Group::create();
    _card->name = "chapterCard";
    _card->x = platform::Window::contentCentreX();
    _card->y = platform::Window::contentCentreY();
    _card->isVisible = false;

    _background = platform::RectNode::create(1.5f * platform::Window::visibleContentWidth(),
                                             1.5f * platform::Window::visibleContentHeight());
    _background->setFillColour({0, 0, 0, 1});
    _card->insert(_background);

    _title = _text(kTitleFont, kTitleSize, 0);
    _quote = _text(kQuoteFont, kQuoteSize, 0.85f * platform::Window::contentWidth());
    _author = _text(kQuoteFont, kAuthorSize, 0);
    if (_title) {
        // Measured with a sample text, since the title is still empty here. A height of 48 gives
        // _titleY = -36, and each later title starts from this same place.
        _title->setText("Chapter 1");
        _titleY = -0.75f * _title->height();
        _title->y = _titleY;
        _title->setText("");
    }
    _placeholder = platform::Group::create();
    for (const auto& node : {_title, _quote, _author})
        if (node) _card->insert(node);
    _card->insert(_placeholder);
    platform::Stage::root()->insert(_card);
}

Chapters::~Chapters() {
    destroy();
}

std::shared_ptr<platform::TextNode> Chapters::_text(const char* font, float size, float width) {
    platform::TextNode::Params params;
    params.font = font;
    params.fontSize = size;
    params.width = width;
    params.align = platform::TextAlign::Center;
    return platform::TextNode::create(params);
}

std::shared_ptr<platform::Node> Chapters::_target(const std::shared_ptr<platform::TextNode>& node) const {
    if (node) return node;
    return _placeholder;
}

void Chapters::postInit() {
    _readEntries();
}

void Chapters::_readEntries() {
    // Set before reading, so a missing or broken file is not tried again at each card; the entries
    // then stay an empty array.
    _read = true;
    _entries = Json::array();
    auto decoded = Utils::decodeJsonFile(kChaptersFile, platform::Directory::Resource);
    if (!decoded) return;
    if (!decoded->is_array()) {
        platform::log("File error: \"" + std::string(kChaptersFile) + "\" is not an array of chapters");
        return;
    }
    _entries = std::move(*decoded);
}

std::string Chapters::titleFor(int position) const {
    const Json entry = position >= 1 && static_cast<std::size_t>(position) <= _entries.size()
                           ? _entries[position - 1]
                           : Json();
    std::string title;
    // The last position is tested first, so it is the epilogue whatever the index. With 12
    // entries, position 12 falls back to "Epilogue", and position 4 at index 4 to "Chapter 3". A
    // "title" text in the entry wins over these.
    if (position >= 1 && static_cast<std::size_t>(position) == _entries.size())
        title = "Epilogue";
    else if (_index == 0)
        title = "Prologue";
    else
        title = "Chapter " + std::to_string(_index - 1);
    return textOr(entry, "title", title);
}

void Chapters::next(std::function<void()> onComplete) {
    ++_index;
    _show(_index + 1, std::move(onComplete));
}

void Chapters::goTo(std::optional<int> index, std::function<void()> onComplete) {
    // An absent index does nothing at all: onComplete is not called either.
    if (!index) return;
    if (*index > _index) {
        _index = *index;
        _show(*index, std::move(onComplete));
        return;
    }
    _enterNextScene();
    if (onComplete) onComplete();
}

void Chapters::_enterNextScene() {
    if (!_nextScene) return;
    // Copied and cleared before the scene change, so a name set while the scene is being entered
    // is kept for the next card.
    const std::string name = *_nextScene;
    _nextScene.reset();
    auto& app = Vantor::instance();
    app.goToScene(name, false, false);
}

void Chapters::_show(int position, std::function<void()> onComplete) {
    if (_destroyed) return;
    if (!_read) _readEntries();
    if (_showing) {
        // A card asked for while one is up takes over the screen; the earlier caller still
        // hears of the end.
        for (const auto& node : {_target(_title), _target(_quote), _target(_author)})
            platform::Tween::cancelAll(node.get());
        auto earlier = std::move(_onComplete);
        // Either callback may be empty, and a third card wraps this pair again, so callers are
        // told in the order they asked.
        _onComplete = [earlier = std::move(earlier), later = std::move(onComplete)] {
            if (earlier) earlier();
            if (later) later();
        };
    } else {
        _onComplete = std::move(onComplete);
    }
    _showing = true;
    _card->isVisible = true;

    const Json entry = position >= 1 && static_cast<std::size_t>(position) <= _entries.size()
                           ? _entries[position - 1]
                           : Json();
    if (_title) _title->setText(titleFor(position));
    if (_quote) _quote->setText(textOr(entry, "quote", ""));
    if (_author) _author->setText(textOr(entry, "author", ""));

    const float titleHeight = _title ? _title->height() : 0;
    const float quoteHeight = _quote ? _quote->height() : 0;
    const float authorHeight = _author ? _author->height() : 0;
    if (_title) _title->y = _titleY;
    // With heights 48, 40 and 16 and _titleY = -36, the quote lands at -36 + 36 + 20 = 20 and the
    // author at 20 + 30 + 8 = 58. A missing text counts as height 0.
    if (_quote) _quote->y = _titleY + 0.75f * titleHeight + quoteHeight / 2;
    if (_author && _quote) _author->y = _quote->y + 0.75f * quoteHeight + authorHeight / 2;

    for (const auto& node : {_target(_title), _target(_quote), _target(_author)}) node->alpha = kFadedAlpha;

    // Each fade has 500 ms of delay and 1500 ms of change, so the author is fully shown about six
    // seconds after the start.
    _fadeIn(_title, [this] { _fadeIn(_quote, [this] { _fadeIn(_author, [this] { _authorShown(); }); }); });
}

void Chapters::_fadeIn(const std::shared_ptr<platform::TextNode>& node, std::function<void()> then) {
    // The placeholder times every missing text, so it must start each fade from faded.
    auto target = _target(node);
    target->alpha = kFadedAlpha;
    platform::Tween::to(target, {.alpha = 1.0f}, kFadeInTime, kFadeInDelay, platform::Easing::Linear,
                        std::move(then));
}

void Chapters::_authorShown() {
    // Entered behind the card, which still covers it for two seconds.
    _enterNextScene();
    // _target gives the placeholder for a missing title, so this fade can carry the call to _hide
    // even when no text could be made.
    const std::shared_ptr<platform::Node> title = _target(_title);
    for (const auto& node : {_quote, _author})
        if (node) platform::Tween::to(node, {.alpha = kFadedAlpha}, kFadeOutTime, kFadeOutDelay);
    platform::Tween::to(title, {.alpha = kFadedAlpha}, kFadeOutTime, kFadeOutDelay, platform::Easing::Linear,
                        [this] { _hide(); });
}

void Chapters::_hide() {
    _card->isVisible = false;
    _showing = false;
    // Moved out and cleared before the call, with _showing already false, so a callback that asks
    // for another card does not have its own callback wiped.
    auto done = std::move(_onComplete);
    _onComplete = nullptr;
    if (done) done();
}

void Chapters::import(const std::optional<Json>& data) {
    // Anything but a plausible whole index reads as no saved value.
    if (data && data->is_number()) {
        // The range is checked as a double before the cast, which is undefined for values an int
        // cannot hold. 3.0 gives 3; 2.5, -2 and 1001 give -1.
        const double value = data->get<double>();
        if (std::isfinite(value) && value >= -1 && value <= kMaxIndex && value == std::floor(value)) {
            _index = static_cast<int>(value);
            return;
        }
    }
    _index = -1;
}

void Chapters::destroy() {
    if (_destroyed) return;
    // The tween callbacks capture this, so they are cancelled before the object goes. The flag
    // lets the destructor call destroy a second time without effect.
    _destroyed = true;
    for (const auto& node : {_target(_title), _target(_quote), _target(_author)})
        platform::Tween::cancelAll(node.get());
    _onComplete = nullptr;
    _showing = false;
    if (_card) _card->removeSelf();
}

}  // namespace vantor
