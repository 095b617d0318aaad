#pragma once
// A room's little display that mirrors a keypad's code buffer (a text flag), or says "OPEN" once
// the keypad's puzzle is solved. The buffer changes on the keypad's own scene, so rooms refresh
// it every frame; the text node is only touched when what it shows changes.

#include <optional>
#include <string>

namespace vantor {
class Scene;
}

namespace lidomere {

class BufferDisplay {
public:
    // Without a puzzle the display always shows the buffer.
    BufferDisplay(std::string bufferFlag, std::optional<std::string> puzzle, std::string elementId = "output");

    // What the display should show now: "OPEN", the buffer, or "" (unset or not a text).
    [[nodiscard]] std::string text() const;
    void refresh(vantor::Scene& scene);

private:
    std::string _flag;
    std::optional<std::string> _puzzle;
    std::string _elementId;
    std::optional<std::string> _shown;
};

}  // namespace lidomere
