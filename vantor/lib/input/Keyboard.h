#pragma once
// Keyboard input. Platform key events record a raw phase per lower-cased key name; each frame
// update turns phases into states, tells the listeners and dispatches one "input" event per
// state set. A key is forgotten once it is released.

#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"
#include "vantor/core/Manager.h"
#include "vantor/lib/input/Mouse.h"

namespace vantor {

class Keyboard : public Manager {
public:
    // The same four states as Mouse::ButtonState.
    using State = Mouse::ButtonState;
    using Phase = Mouse::ButtonPhase;

    // Told of every key state change, before the "input" event goes out.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void keyStateChanged(const std::string& key, std::string_view state) = 0;
    };

    // Listens for platform key events from the start.
    Keyboard();
    ~Keyboard() override;
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    void update(int dt) override;
    // Stops listening and forgets every key and listener.
    void destroy() override;

    // Key arguments are lower-cased, so "Z" and "z" are the same key.
    [[nodiscard]] bool isKeyDown(std::string_view key) const;
    [[nodiscard]] bool isKeyUp(std::string_view key) const;
    // "released" for a key never seen.
    [[nodiscard]] std::string_view getState(std::string_view key) const;
    [[nodiscard]] bool isKeyInState(std::string_view key, std::string_view state) const;
    // Exactly "pressed" (not "justPressed"), unlike Mouse::isButtonPressed.
    [[nodiscard]] bool isKeyPressed(std::string_view key) const;
    // Exactly "released".
    [[nodiscard]] bool isKeyReleased(std::string_view key) const;
    [[nodiscard]] bool wasKeyJustPressed(std::string_view key) const;
    [[nodiscard]] bool wasKeyJustReleased(std::string_view key) const;
    [[nodiscard]] bool isAnyKeyPressed() const;
    [[nodiscard]] bool wasAnyKeyJustPressed() const;
    [[nodiscard]] bool wasAnyKeyJustReleased() const;
    // By raw phase; an empty list gives false and true respectively.
    [[nodiscard]] bool isAnyKeyDown(const std::vector<std::string>& keys) const;
    [[nodiscard]] bool areAllKeysDown(const std::vector<std::string>& keys) const;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    // Forgets every phase and state; listeners stay.
    void clear();

    // The platform event handler (public so tests can drive it without the event pump).
    void onKeyEvent(const platform::KeyEvent& event);

private:
    struct KeyRecord {
        std::string name;
        std::string_view phase;
        std::string_view state;  // empty: none yet
        // Went down since the last update, so a tap between two frames is still a press.
        bool wentDown = false;
    };

    KeyRecord* _find(const std::string& name);
    [[nodiscard]] const KeyRecord* _find(std::string_view key) const;
    void _setState(const std::string& key, std::string_view state);
    // Sets "released" and forgets the key unless it is down again.
    void _releaseAndForget(const std::string& key);
    [[nodiscard]] bool _anyInState(std::string_view state) const;

    // In the order keys were first seen, so one frame's events go out in that order.
    std::vector<KeyRecord> _keys;
    std::vector<Listener*> _listeners;
    platform::InputListenerId _keyListener = 0;
};

}  // namespace vantor
