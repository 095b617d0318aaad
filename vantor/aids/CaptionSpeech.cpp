#include "vantor/aids/CaptionSpeech.h"

#include "platform/native/Speech.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Settings.h"
#include "vantor/lib/input/Mouse.h"

namespace vantor {

CaptionSpeech::CaptionSpeech() {
    EventBus::addListener("scene", this, [this](Event& e) {
        if (e.phase == "changed") _silence();
        return false;
    });
    EventBus::addListener("input", this, [this](Event& e) {
        // The skip key, under the same rule as the captions' own.
        if (e.phase == "buttonStateChange" && e.text("button") == "." &&
            e.text("state") == Mouse::ButtonState::JustReleased && !SceneManager::inputBlocked())
            _silence();
        return false;
    });
}

CaptionSpeech::~CaptionSpeech() {
    destroy();
}

void CaptionSpeech::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    EventBus::removeAll(this);
    _silence();
}

bool CaptionSpeech::enabled() {
    auto& app = Vantor::instance();
    auto value = app.Settings ? app.Settings->get(kSetting) : std::nullopt;
    return value && value->is_boolean() && value->get<bool>();
}

void CaptionSpeech::update(int) {
    auto& app = Vantor::instance();
    if (_destroyed || !app.Captions) return;
    const void* current = app.Captions->current();
    std::optional<std::string> text = app.Captions->currentText();
    // A caption is a new line when it is another object or shows another text (a new caption
    // may take the memory of the one it replaced).
    if (current == _seen && text == _seenText) return;
    _seen = current;
    _seenText = text;
    if (!current || !text || !enabled()) return;
    platform::Speech::say(*text);
    _speaking = true;
}

void CaptionSpeech::_silence() {
    if (!_speaking) return;
    _speaking = false;
    platform::Speech::cancel();
}

}  // namespace vantor
