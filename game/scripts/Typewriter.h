#pragma once
// Types a message into a scene's text element one byte at a time, with a key sound per byte
// (silent for spaces and line breaks) and a random 0.1, 0.2 or 0.3 s between bytes, counted in
// scene time. The text grows downwards from where the finished message's top edge will be, so
// the lines do not climb the screen as they are added.

#include <functional>
#include <string>

namespace vantor {
class Scene;
}

namespace lidomere {

class Typewriter {
public:
    static constexpr const char* kSound = "intro-computerType";
    static constexpr double kPauseAfterLastByte = 0.5;

    Typewriter(vantor::Scene& scene, std::string labelId);

    // `afterFirstByte` runs right after the first byte is shown; `done` 0.5 s after the last.
    void type(const std::string& message, std::function<void()> afterFirstByte, std::function<void()> done);
    // The whole message at once, where the data places it.
    void showAll(const std::string& message);

    [[nodiscard]] bool isTyping() const { return _typing; }
    [[nodiscard]] const std::string& shown() const { return _shown; }

    // Volume of a byte's key sound: 0 for a space or a line break, else 0.50 to 1.00 in steps of 0.01.
    [[nodiscard]] static double volumeFor(char byte);
    // Seconds until the next byte: 0.1, 0.2 or 0.3.
    [[nodiscard]] static double nextStep();

private:
    void _typeByte(std::size_t index);
    void _setText(const std::string& text);

    vantor::Scene& _scene;
    std::string _labelId;
    std::string _message, _shown;
    std::function<void()> _afterFirst, _done;
    float _top = 0;
    bool _typing = false;
};

}  // namespace lidomere
