/*
 * Reveals a message in a scene's label through a chain of delayed callbacks, each adding one byte
 * and booking the next. type() keeps the message and both callbacks in the object because the
 * chain outlasts the call, so the object must outlast the chain. It also measures the finished
 * text first, which lets _setText() hold the top edge still. showAll() uses no delays and returns
 * the label to the y in its data.
 */
#include "game/scripts/Typewriter.h"

#include <utility>

#include "platform/core/Random.h"
#include "platform/display/Node.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/game/content/Scene.h"

namespace lidomere {

Typewriter::Typewriter(vantor::Scene& scene, std::string labelId) : _scene(scene), _labelId(std::move(labelId)) {}

double Typewriter::volumeFor(char byte) {
    if (byte == ' ' || byte == '\n' || byte == '\r') return 0;
    return static_cast<double>(platform::Random::uniformInt(50, 100)) / 100.0;
}

double Typewriter::nextStep() { return static_cast<double>(platform::Random::uniformInt(1, 3)) / 10.0; }

void Typewriter::showAll(const std::string& message) {
    _typing = false;
    _shown = message;
    auto* label = _scene.getObject(_labelId);
    if (!label) return;
    label->setText(message);
    if (auto node = label->getVisual()) node->y = vantor::Object::number(label->params, "y").value_or(0);
}

void Typewriter::type(const std::string& message, std::function<void()> afterFirstByte, std::function<void()> done) {
    _message = message;
    _afterFirst = std::move(afterFirstByte);
    _done = std::move(done);
    _shown.clear();
    _typing = true;
    // Measured once with the whole message, so the top edge stays put while it grows.
    if (auto* label = _scene.getObject(_labelId); label && label->getVisual()) {
        label->setText(message);
        const float y = vantor::Object::number(label->params, "y").value_or(0);
        _top = y - label->getVisual()->height() / 2;
    }
    _setText("");
    // _typeByte() reads its byte without a bounds check, so an empty message must not reach it.
    // Both callbacks still run.
    if (_message.empty()) {
        _typing = false;
        if (_afterFirst) _afterFirst();
        _scene.performAfterDelay(kPauseAfterLastByte, [this] {
            if (_done) _done();
        });
        return;
    }
    _typeByte(0);
}

void Typewriter::_typeByte(std::size_t index) {
    const char byte = _message[index];
    vantor::AudioManager::play(kSound, volumeFor(byte));
    _shown.push_back(byte);
    _setText(_shown);
    if (index == 0 && _afterFirst) _afterFirst();
    if (index + 1 < _message.size()) {
        _scene.performAfterDelay(nextStep(), [this, index] { _typeByte(index + 1); });
        return;
    }
    // isTyping() turns false with the last byte, half a second before the done callback.
    _typing = false;
    _scene.performAfterDelay(kPauseAfterLastByte, [this] {
        if (_done) _done();
    });
}

void Typewriter::_setText(const std::string& text) {
    auto* label = _scene.getObject(_labelId);
    if (!label) return;
    label->setText(text);
    // The height is read after the text is set, because it depends on the new text.
    if (auto node = label->getVisual()) node->y = _top + node->height() / 2;
}

}  // namespace lidomere
