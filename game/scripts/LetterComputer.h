#pragma once
// The old computer of chapter 3's seating area: three letter tiles "e", "n", "t" in three
// slots (the positions the scene file gives them, in that order), the items it has made and a
// blinking cursor. The close-up and the far view of its screen both draw it this way.

#include <array>
#include <map>
#include <string>

namespace vantor {
class Scene;
}

namespace lidomere {

inline constexpr std::array<const char*, 3> kComputerLetters = {"e", "n", "t"};
inline constexpr std::array<const char*, 2> kComputerWords = {"net", "ten"};
inline constexpr const char* kComputerOrderFlag = "chapter3-computerOrder";
inline constexpr float kComputerLetterDim = 0.2f;

// Letter -> slot 1 to 3, from the flag; e, n, t in order when unset or not a permutation.
[[nodiscard]] std::map<std::string, int> storedComputerOrder();
void storeComputerOrder(const std::map<std::string, int>& order);
// The letters read slot by slot: "ent" at the start.
[[nodiscard]] std::string computerWord(const std::map<std::string, int>& order);

class ComputerScreen {
public:
    // Reads the slots from the letters' positions, hides what is not to be seen, shows the
    // made items not yet taken, starts the cursor and puts the letters in their slots.
    void load(vantor::Scene& scene);
    void placeLetters(const std::map<std::string, int>& order);
    [[nodiscard]] const std::map<std::string, int>& order() const { return _order; }
    void setOrder(std::map<std::string, int> order) { _order = std::move(order); }

private:
    void _blink(bool show);

    vantor::Scene* _scene = nullptr;
    std::array<float, 3> _slotX{};
    std::map<std::string, int> _order;
};

}  // namespace lidomere
