/*
 * Turns key events into states that advance at most one step per update. onKeyEvent only notes
 * whether a key is physically down and whether a press has begun; update then moves the state
 * through just pressed, pressed, just released and released, after which an idle record is
 * dropped. _setState tells the listeners of each step and then the event bus. The queries about
 * down and up read the physical phase at once, so between updates they can differ from the queries
 * that read the state.
 */
#include "vantor/lib/input/Keyboard.h"

#include <algorithm>
#include <cctype>

#include "vantor/core/EventBus.h"

namespace vantor {

namespace {

// Key names are stored and looked up in lower case, so callers may write them in either case.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

Keyboard::Keyboard() {
    _keyListener = platform::Input::addKeyListener([this](const platform::KeyEvent& e) { onKeyEvent(e); });
}

Keyboard::~Keyboard() {
    destroy();
}

// A listener id of 0 means none is registered, so a repeated call removes nothing. The key
// callback captures this and must be gone before the object is.
void Keyboard::destroy() {
    if (_keyListener != 0) platform::Input::removeListener(_keyListener);
    _keyListener = 0;
    _keys.clear();
    _listeners.clear();
}

void Keyboard::onKeyEvent(const platform::KeyEvent& event) {
    if (event.name.empty()) return;
    std::string name = lower(event.name);
    std::string_view phase = event.down ? Phase::Down : Phase::Up;
    const bool down = phase == Phase::Down;
    if (auto* key = _find(name)) {
        // Only a change from up to down counts as a press, so repeated down events of a held key
        // do not look like new ones.
        if (down && key->phase != Phase::Down) key->wentDown = true;
        key->phase = phase;
    } else {
        // The state stays empty until the next update, which treats it like released.
        _keys.push_back({std::move(name), phase, {}, down});
    }
}

void Keyboard::update(int) {
    // Names first: listeners may clear() or press keys while we go.
    std::vector<std::string> names;
    names.reserve(_keys.size());
    for (auto& key : _keys) names.push_back(key.name);
    for (auto& name : names) {
        // Looked up afresh by name each time, since a listener of an earlier key may have removed
        // or moved the record.
        KeyRecord* key = _find(name);
        if (!key) continue;
        // Everything needed is read out before _setState runs, because a listener can change _keys
        // and leave this pointer dangling.
        const std::string_view state = key->state;
        const bool down = key->phase == Phase::Down;
        const bool pressedSince = key->wentDown;
        // A press is remembered until it shows, or while it is held together with the one
        // showing; one that came and went meanwhile shows after the current release.
        const bool releasedState = state.empty() || state == State::Released;
        // A second tap that begins and ends while "justPressed" shows keeps its mark: the next
        // updates give just released, released, and then just pressed again. For a key that is
        // down in "justPressed" or "pressed", the mark is dropped and the two presses count as
        // one.
        if (releasedState || (down && state != State::JustReleased)) key->wentDown = false;
        // A tap that starts and ends between two updates runs through just pressed, just released
        // and released over three updates.
        if (releasedState) {
            // Also a tap that is already over: it still shows, one update at a time.
            if (down || pressedSince)
                _setState(name, State::JustPressed);
            else
                _releaseAndForget(name);
        } else if (state == State::JustPressed) {
            // Also after a single frame down: "justReleased" is what keys act on.
            _setState(name, down ? State::Pressed : State::JustReleased);
        } else if (state == State::Pressed) {
            // Nothing is sent while the key stays held, so "pressed" is announced once per press.
            if (!down) _setState(name, State::JustReleased);
        } else {
            // "justReleased" lasts one update even when the key is down again already: the new
            // press shows next.
            _releaseAndForget(name);
        }
    }
}

void Keyboard::_releaseAndForget(const std::string& name) {
    // The release is announced before the record goes, and the record is searched for afterwards
    // because listeners may have changed the list. Once it is erased, getState still answers
    // released.
    _setState(name, State::Released);
    auto it = std::find_if(_keys.begin(), _keys.end(), [&](const KeyRecord& k) { return k.name == name; });
    // Unless it was pressed again meanwhile.
    if (it != _keys.end() && it->state == State::Released && it->phase == Phase::Up && !it->wentDown)
        _keys.erase(it);
}

void Keyboard::_setState(const std::string& key, std::string_view state) {
    // Stored before anyone is told, so a listener that queries the key sees the new state.
    if (auto* record = _find(key)) record->state = state;
    // Works on a copy so that listeners may add or remove others. The search in the live list
    // skips one removed earlier in this round, whose pointer may no longer be valid.
    std::vector<Listener*> listeners = _listeners;
    for (Listener* listener : listeners)
        if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end())
            listener->keyStateChanged(key, state);
    EventBus::dispatch(Event("input", "buttonStateChange",
                             {{"type", "keyboard"}, {"button", key}, {"state", std::string(state)}}));
}

// Expects a name already in lower case. The pointer holds only until _keys next changes.
Keyboard::KeyRecord* Keyboard::_find(const std::string& name) {
    for (auto& key : _keys)
        if (key.name == name) return &key;
    return nullptr;
}

const Keyboard::KeyRecord* Keyboard::_find(std::string_view key) const {
    std::string name = lower(key);
    for (auto& record : _keys)
        if (record.name == name) return &record;
    return nullptr;
}

bool Keyboard::isKeyDown(std::string_view key) const {
    // Reads the phase, so it answers true as soon as the down event arrives, before an update has
    // shown the press.
    auto* record = _find(key);
    return record && record->phase == Phase::Down;
}

bool Keyboard::isKeyUp(std::string_view key) const {
    return !isKeyDown(key);
}

std::string_view Keyboard::getState(std::string_view key) const {
    // A key without a record, or one no update has handled yet, reads as released.
    auto* record = _find(key);
    return record && !record->state.empty() ? record->state : State::Released;
}

bool Keyboard::isKeyInState(std::string_view key, std::string_view state) const {
    return getState(key) == state;
}
bool Keyboard::isKeyPressed(std::string_view key) const {
    return getState(key) == State::Pressed;
}
bool Keyboard::isKeyReleased(std::string_view key) const {
    return getState(key) == State::Released;
}
bool Keyboard::wasKeyJustPressed(std::string_view key) const {
    return getState(key) == State::JustPressed;
}
bool Keyboard::wasKeyJustReleased(std::string_view key) const {
    return getState(key) == State::JustReleased;
}

bool Keyboard::_anyInState(std::string_view state) const {
    return std::any_of(_keys.begin(), _keys.end(), [&](const KeyRecord& k) { return k.state == state; });
}

bool Keyboard::isAnyKeyPressed() const {
    return _anyInState(State::Pressed);
}
bool Keyboard::wasAnyKeyJustPressed() const {
    return _anyInState(State::JustPressed);
}
bool Keyboard::wasAnyKeyJustReleased() const {
    return _anyInState(State::JustReleased);
}

// An empty list gives false here, but true in areAllKeysDown.
bool Keyboard::isAnyKeyDown(const std::vector<std::string>& keys) const {
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return isKeyDown(k); });
}

bool Keyboard::areAllKeysDown(const std::vector<std::string>& keys) const {
    return std::all_of(keys.begin(), keys.end(), [&](const std::string& k) { return isKeyDown(k); });
}

// Null and repeated pointers are ignored, so a listener is told once per change. The pointer is
// only borrowed: a listener must be removed before it is destroyed.
void Keyboard::addListener(Listener* listener) {
    if (listener && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
        _listeners.push_back(listener);
}

void Keyboard::removeListener(Listener* listener) {
    _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener), _listeners.end());
}

// No release is announced for the dropped keys. One still held reads as up until its next down
// event, which then counts as a new press.
void Keyboard::clear() {
    _keys.clear();
}

}  // namespace vantor
