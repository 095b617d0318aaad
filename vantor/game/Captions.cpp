/*
 * Keeps the single caption on screen and a short log of what was spoken. Text reaches speak from
 * callers or from an "itemAdded" event, loses its marks, and goes to the line maker, which returns
 * the view this class then owns. The caption ends when it fades out, when another replaces it, or
 * through stopTalking, which the "." button and a scene change trigger.
 */
#include "vantor/game/Captions.h"

#include "platform/core/Window.h"
#include "platform/display/Node.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/ItemDefinition.h"
#include "vantor/lib/input/Mouse.h"

namespace vantor {

Captions::Captions(LineMaker makeLine) : _makeLine(std::move(makeLine)) {
    _group = platform::Group::create();
    _group->name = "captions";
    _group->x = platform::Window::contentCentreX();
    _group->y = platform::Window::contentCentreY();
    platform::Stage::root()->insert(_group);

    EventBus::addListener("input", this, [this](Event& e) { return _input(e); });
    EventBus::addListener("scene", this, [this](Event& e) {
        if (e.phase == "changed") stopTalking();
        return false;
    });
    EventBus::addListener("inventory", this, [this](Event& e) { return _inventory(e); });
}

Captions::~Captions() {
    destroy();
}

// Runs once, though the destructor calls it again. The flag is set first, so speak refuses new
// lines from here on.
void Captions::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    EventBus::removeAll(this);
    stopTalking();
    if (_group) _group->removeSelf();
}

std::string Captions::stripMarks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '|') out.push_back(c);
    return out;
}

std::string Captions::pickupLine(const std::string& name, const std::optional<std::string>& prefix) {
    if (prefix) return std::string(kPickupPrefix) + *prefix + " " + name + ".";
    return std::string(kPickupArticle) + name + ".";
}

std::optional<std::string> Captions::currentText() const {
    if (!_current) return std::nullopt;
    return _current->getText();
}

void Captions::speak(const std::optional<std::string>& text, std::function<void()> onComplete) {
    if (!text || _destroyed) return;
    // Marks go before the comparison, so "|Hi|" counts as a repeat of "Hi" on screen.
    std::string line = stripMarks(*text);
    // The same line again neither restarts nor extends it.
    if (_current && _current->getText() == line) return;
    bool instant = false;
    if (_current) {
        _current->destroy();
        _current.reset();
        instant = true;
    }
    // A line of only whitespace still replaces the caption but stays out of the log.
    if (line.find_first_not_of(" \t\r\n") != std::string::npos) {
        _log.push_back(line);
        // The 51st entry pushes out the oldest, keeping 50.
        if (_log.size() > kLogSize) _log.pop_front();
    }
    // The callback must know its own line, which does not exist until the maker returns; this
    // shared slot is filled afterwards. Comparing it with the current line keeps a late completion
    // from removing a newer caption.
    auto finished = std::make_shared<CaptionLine*>(nullptr);
    _current = _makeLine(
        _group, std::move(line),
        [this, finished, onComplete = std::move(onComplete)] {
            if (_current && _current.get() == *finished) {
                _current->destroy();
                _current.reset();
            }
            if (onComplete) onComplete();
        },
        instant);
    *finished = _current.get();
}

void Captions::stopTalking() {
    if (!_current) return;
    // Moved out first, so isTalking is already false should anything ask during removal.
    auto caption = std::move(_current);
    caption->destroy();
}

bool Captions::_input(const Event& event) {
    if (event.phase != "buttonStateChange" || Vantor::instance().inputBlocked()) return false;
    if (event.text("button") == "." && event.text("state") == Mouse::ButtonState::JustReleased) stopTalking();
    return false;
}

bool Captions::_inventory(const Event& event) {
    if (event.phase != "itemAdded") return false;
    // Only a boolean true silences the pickup; a missing or differently typed field still lets it
    // speak.
    if (auto silent = event.fields.find("silent");
        silent != event.fields.end() && silent->is_boolean() && silent->get<bool>())
        return false;
    if (const ItemDefinition* item = event.ref<ItemDefinition>("item"))
        speak(pickupLine(item->name, item->prefix));
    return false;
}

}  // namespace vantor
