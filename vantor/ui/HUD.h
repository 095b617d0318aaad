#pragma once
// The buttons drawn over the scene along the screen edges: menu, back, inventory, camera, the
// photo album and its page turners. Every frame it decides from the other managers which
// buttons are visible; a click on a visible button becomes one "hud" / "buttonPressed" event
// with the button's id. "Hidden" is alpha 0.01: the buttons keep their places and still take
// clicks. The "h" key force-hides it (also under the title card and the menu layer).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/Node.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/ui/HotspotReveal.h"
#include "vantor/ui/HudButton.h"
#include "vantor/ui/VisibleArea.h"

namespace vantor {

class HUD : public SceneHud {
public:
    static constexpr float kButtonScale = 0.6f;
    static constexpr float kHiddenAlpha = 0.01f;
    static constexpr const char* kToggleKey = "h";
    // Key and id of the hotspot reveal's button.
    static constexpr const char* kRevealButton = "reveal";

    // Builds the ten buttons in a new group inside `parent` (centred coordinates) and listens
    // for "input".
    explicit HUD(const std::shared_ptr<platform::Group>& parent);
    // The HUD the application made for the scene manager, or null.
    [[nodiscard]] static HUD* of(const SceneManager& scenes) { return dynamic_cast<HUD*>(scenes.getHUD()); }
    ~HUD() override;
    HUD(const HUD&) = delete;
    HUD& operator=(const HUD&) = delete;

    // The visibility rules, then the "h" key.
    void update(int dt) override;
    // Centred coordinates: inside a visible button, or inside any button at all while the HUD
    // is force-hidden and not hidden.
    [[nodiscard]] bool positionInBounds(float x, float y) const override;
    void hide() override;
    // Alpha 1, or 0.01 while force-hidden.
    void show() override;
    void toFront() override;
    void destroy() override;

    [[nodiscard]] bool isHidden() const { return _hidden; }
    [[nodiscard]] bool isForceHidden() const { return _forceHidden; }
    // By its key in the HUD ("inventory-open", "photoAlbum-closed", "menu", ...); null when unknown.
    [[nodiscard]] HudButton* getButton(const std::string& key) const;
    [[nodiscard]] const std::vector<std::pair<std::string, std::unique_ptr<HudButton>>>& buttons() const {
        return _buttons;
    }
    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }
    [[nodiscard]] HotspotReveal* getReveal() const { return _reveal.get(); }

private:
    bool _input(const Event& event);
    void _setVisible(const std::string& key, bool visible);

    // Questions for managers that may not exist yet; an absent one counts as closed or empty.
    [[nodiscard]] static bool _canGoBack();
    [[nodiscard]] static bool _isTalking();
    [[nodiscard]] static bool _inventoryOpen();
    [[nodiscard]] static bool _albumOpen();
    [[nodiscard]] static int _photoCount();
    [[nodiscard]] static int _albumPageCount();
    [[nodiscard]] static bool _overAlbum(float x, float y);
    [[nodiscard]] static bool _hKeyJustPressed();

    std::unique_ptr<HotspotReveal> _reveal;
    std::shared_ptr<platform::Group> _group;
    // In the order of the table of buttons; looked up by key.
    std::vector<std::pair<std::string, std::unique_ptr<HudButton>>> _buttons;
    VisibleArea _area;
    bool _hidden = false;
    bool _forceHidden = false;
    bool _destroyed = false;
};

}  // namespace vantor
