#pragma once
// The game's own pointer: a small image that follows the mouse and shows what lies under it.
// The scene manager and the menu layer each make one inside their own group and call its
// `update` every frame they are active; its position is the in-game interface's pointer.
// "Hidden" is alpha 0.01, so a hidden cursor keeps its place and `getPosition` still works.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "platform/input/Input.h"
#include "vantor/core/managers/SceneManager.h"

namespace vantor {

class Device;

class Cursor : public SceneCursor {
public:
    static constexpr float kSize = 20;
    static constexpr float kHiddenAlpha = 0.01f;

    // Builds the three states in a new group inside `parent`, selects "default", takes over the
    // system pointer (not on Windows), listens for mouse movement on a desktop, and starts
    // hidden.
    explicit Cursor(const std::shared_ptr<platform::Group>& parent);
    // The cursor the application made for the scene manager, or null.
    [[nodiscard]] static Cursor* of(const SceneManager& scenes) { return dynamic_cast<Cursor*>(scenes.getCursor()); }
    ~Cursor() override;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // "default", "highlight" or "pencil"; any other name changes nothing and gives false.
    bool setState(const std::string& name) override;
    [[nodiscard]] const std::string& getState() const override { return _state; }

    // Follows the pointer (centred coordinates) and applies the device's visibility rules.
    void update(int dt) override;
    // The cursor's point: the pointer position plus the current state's offset, as of the last
    // update. Nothing after destroy.
    [[nodiscard]] std::optional<platform::Point> getPosition() const;

    void hide() override;
    void show() override;
    void toFront();
    // Removes the group and stops listening for mouse movement.
    void destroy() override;

    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }
    // The image of a state (nothing for an unknown state or an image that failed to load).
    [[nodiscard]] std::shared_ptr<platform::ImageNode> image(const std::string& state) const;

    // Whether the splash screen is running; while it is, the system pointer stays as the
    // splash wants it. The splash installs this; without it the splash counts as not running.
    static void setSplashActiveQuery(std::function<bool()> query);

private:
    struct State {
        std::string name;
        std::string file;
        bool tipAtBottom;  // the pencil's tip is its bottom-left corner
        platform::Point offset;
        std::shared_ptr<platform::ImageNode> image;
    };

    [[nodiscard]] const State* _find(const std::string& name) const;
    [[nodiscard]] static const Device& _device();
    void _onMouse(const platform::MouseEvent& event);

    std::shared_ptr<platform::Group> _group;
    std::vector<State> _states;
    std::string _state;
    bool _moved = false;
    std::optional<platform::Point> _lastMouse;
    platform::InputListenerId _mouseListener = 0;
    bool _destroyed = false;
};

}  // namespace vantor
