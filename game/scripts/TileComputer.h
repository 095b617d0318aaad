#pragma once
// A computer whose letter tiles stand in fixed places: tap one tile, then another, and their
// letters change places. The word lives in a text flag in tile order, and every tile shows the
// picture of its letter ("<folder><letter>.png"). The close-up and the far view of the screen
// both draw it this way; the close-up also swaps and checks (TileComputerScript).

#include <optional>
#include <string>

#include "platform/display/Colour.h"
#include "vantor/game/content/Script.h"

namespace vantor {
class Scene;
}

namespace lidomere {

struct TileWord {
    std::string flag;
    // The letters at the start; a stored word is only taken when it holds exactly these.
    std::string start;
    // Where the letters' pictures are, ending in "/".
    std::string folder;
    float alpha = 0.2f;

    // The stored word, or the start word when unset or not a rearrangement of it.
    [[nodiscard]] std::string stored() const;
    // Stores the start word when the flag holds no usable word; the word in use.
    std::string ensureStored() const;
    // "tile1" to "tileN" take the pictures of the word's letters at the word's alpha.
    void show(vantor::Scene& scene, const std::string& word) const;
    // The tile id of a position from 1.
    [[nodiscard]] static std::string tileId(std::size_t position);
    // The position of "tileK" (1 to 9); nothing for any other id.
    [[nodiscard]] static std::optional<std::size_t> tilePosition(const std::string& hotspotId);
};

// The cursor on a computer's screen: "dots" shown and hidden every half second for as long as
// the scene lasts.
void blinkDots(vantor::Scene& scene, const std::string& id = "dots");

// Sets the alpha of every element with the id and tints its picture.
void tintTile(vantor::Scene& scene, const std::string& id, float alpha, platform::Colour colour);

class TileComputerScript : public vantor::Script {
public:
    static constexpr platform::Colour kWhite{1, 1, 1, 1};
    static constexpr platform::Colour kGreen{0.35f, 1, 0.4f, 1};
    static constexpr platform::Colour kRed{1, 0.3f, 0.25f, 1};
    // The tiles stay green or red this long, and take no taps meanwhile.
    static constexpr double kCheckTime = 0.5;

    explicit TileComputerScript(TileWord word) : _word(std::move(word)) {}

    // Stores the start word when needed, shows the word and starts the cursor.
    void onLoad() override;
    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>& itemId) override;

    [[nodiscard]] const TileWord& tileWord() const { return _word; }
    [[nodiscard]] bool checking() const { return _checking; }

protected:
    // The word just formed: true when it is right (green), false for red. Its effects happen here.
    virtual bool onWord(const std::string& word) = 0;

private:
    void _check(const std::string& word);

    TileWord _word;
    std::optional<std::size_t> _selected;
    bool _checking = false;
};

}  // namespace lidomere
