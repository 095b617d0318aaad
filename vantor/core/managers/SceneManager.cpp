/*
 * Runs the scenes of the game: one is current, a second may still be fading out, and both hang in
 * one layer under the manager's own group. Button events choose a hotspot and press or release it,
 * and a "released" event runs the rules that use the selected item or else perform actions, speak,
 * pick up an item and follow a link into goToScene. A change keeps _changing set until a fade or
 * an instant build ends it, and no hotspot can be pressed meanwhile. Replaced scenes are destroyed
 * at once but freed only in the next update, so code of theirs still on the stack stays valid.
 * postInit must run before the first import or reset, since both use the initial scene it reads.
 */
#include "vantor/core/managers/SceneManager.h"

#include <algorithm>
#include <ctime>

#include "platform/core/Prefetch.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "vantor/core/FrameStats.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/game/Access.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/Utils.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/shaders/Filters.h"

namespace vantor {

namespace {

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. It must never become empty: _releaseRules draws an index from 0 to size - 1, here 0 to 32
// for 33 lines.
const std::vector<std::string>& SceneManager::itemWorkedLines() {
    static const std::vector<std::string> lines = {
        "|That's a bingo!|",
        "|Nice.|",
        "|Was that just a lucky guess?|",
        "|Bullseye.|",
        "|Look at you, solving problems.|",
        "|That did the trick.|",
        "|Right on the money.|",
        "|You love to see it.|",
        "|Smooth move.|",
        "|Oh, that’s clever.|",
        "|Well played.|",
        "|Exactly what I was thinking.|",
        "|Problem? What problem?|",
        "|Textbook execution.|",
        "|Like a key in a lock.|",
        "|Boom. Progress.|",
        "|You’ve got the touch.|",
        "|That’s how it’s done.|",
        "|No hesitation. I respect that.|",
        "|One step closer.|",
        "|That worked better than expected.|",
        "|You’re on a roll.|",
        "|I pretend to be surprised.|",
        "|Science! Or luck. Probably science.|",
        "|That clicked into place nicely.|",
        "|Can’t argue with results.|",
        "|You make it look easy.|",
        "|Flawless victory.|",
        "|The gears are turning.|",
        "|Yes! Forward momentum!|",
        "|That solved more than one problem.|",
        "|Efficiency at its finest.|",
        "|Nailed it.|",
    };
    return lines;
}

// Drawn from in the same way when a use fails and the script gives no caption of its own; 35
// lines, so indices 0 to 34. Lines may be added or removed freely as long as one remains.
const std::vector<std::string>& SceneManager::itemFailedLines() {
    static const std::vector<std::string> lines = {
        "|Well, that didn't work.|",
        "|Nice idea, but no.|",
        "|That's not going to work.|",
        "|I could have told you that wasn't right.|",
        "|Are you just trying this stuff at random?|",
        "|Nope.|",
        "|That’s a swing and a miss.|",
        "|Bold. Incorrect, but bold.|",
        "|That’s not it.|",
        "|Creative. Wrong, though.|",
        "|I admire the optimism.|",
        "|That’s not how that works.|",
        "|We both knew that wouldn’t work.|",
        "|Points for effort.|",
        "|Not even close.|",
        "|Let’s maybe not do that.|",
        "|That solves zero problems.|",
        "|I don’t think so.|",
        "|You’re experimenting. I respect it.|",
        "|Incorrect. Confidently so.|",
        "|That made things… no better.|",
        "|Still no.|",
        "|Try again, but differently.|",
        "|That’s not the interaction you’re looking for.|",
        "|Interesting theory. Flawed execution.|",
        "|Physics says no.|",
        "|The universe rejects this.|",
        "|That changes absolutely nothing.|",
        "|I feel like we’ve learned something. Not sure what.|",
        "|That’s a negative.|",
        "|You can’t just force it.|",
        "|I’m going to pretend I didn’t see that.|",
        "|That’s not even remotely helpful.|",
        "|We may need a new plan.|",
        "|Let’s put that back in our pocket.|",
    };
    return lines;
}

SceneManager::SceneManager(CursorMaker makeCursor, HudMaker makeHud)
    : _makeCursor(std::move(makeCursor)), _makeHud(std::move(makeHud)) {
    // Scene files may name the screen filters on their snapshot elements.
    Filters::define(Filters::crt());
    Filters::define(Filters::tv());
    // The group's origin is the centre of the content area, so everything inserted under it is
    // placed relative to the centre. flashScreen has to convert its position for that reason.
    _visual = platform::Group::create();
    _visual->name = "sceneManager";
    _visual->x = platform::Window::contentCentreX();
    _visual->y = platform::Window::contentCentreY();
    // Two handles for one place: scenes are inserted into _sceneLayer, while _snapshot is the node
    // that is named and put on the stage. Without snapshots both are the same plain group.
    if (Vantor::disableSnapshots) {
        _sceneLayer = platform::Group::create();
        _snapshot = _sceneLayer;
    } else {
        auto snapshot = platform::SnapshotNode::create(Vantor::snapshotWidth, Vantor::snapshotHeight);
        // It only gathers the scenes (each its own snapshot), so it costs a pass of its own only
        // while an effect is on it.
        snapshot->drawsThroughWhenPlain = true;
        _sceneLayer = snapshot->group();
        _snapshot = snapshot;
    }
    _snapshot->name = "sceneLayer";
    _visual->insert(_snapshot);
    platform::Stage::root()->insert(_visual);

    // Each listener is registered under this object, which lets destroy take them all away with
    // one removeAll(this). The lambdas capture this, so none may outlive the manager.
    EventBus::addListener("input", this, [this](Event& e) { return _input(e); });
    EventBus::addListener("hotspot", this, [this](Event& e) { return _hotspot(e); });
    EventBus::addListener("hud", this, [this](Event& e) {
        if (e.phase == "buttonPressed" && e.text("button") == "back") goToPreviousScene();
        return false;
    });
    EventBus::addListener("camera", this, [this](Event& e) { return _camera(e); });
    EventBus::addListener("inventory", this, [](Event&) { return false; });
    EventBus::addListener("puzzle", this, [this](Event& e) { return _puzzle(e); });
}

SceneManager::~SceneManager() {
    // Harmless after an explicit destroy, which returns at once the second time.
    destroy();
}

void SceneManager::postInit() {
    _config = Utils::decodeJsonFile(kScenesFile, platform::Directory::Resource);
    // A missing name is only logged here. import can still start from the scene in a save; without
    // one it logs again and builds nothing.
    _initialScene = _config ? Utils::textOf(*_config, "initialScene") : std::nullopt;
    if (!_initialScene)
        platform::log("File error: \"" + std::string(kScenesFile) + "\" names no \"initialScene\"");
    // Either maker may be empty, so _cursor and _hud can stay null for the manager's whole life
    // and every use of them tests first.
    if (_makeCursor) _cursor = _makeCursor(_visual);
    if (_makeHud) _hud = _makeHud(_visual);
}

bool SceneManager::titleCardShown() {
    auto& app = Vantor::instance();
    return app.Chapters && app.Chapters->beingShown();
}

bool SceneManager::frontendOpen() {
    return Vantor::instance().menuLayerOpen();
}

std::optional<std::string> SceneManager::getCurrentSceneName() const {
    // There is also no current scene for a moment during a change with snapshots disabled, between
    // the old scene's end and the delayed build.
    if (!_currentScene) return std::nullopt;
    return _currentScene->getName();
}

Hotspot* SceneManager::getHotspotAt(float x, float y) const {
    // Looks at the scene alone. _pickAt is the variant that also respects the inventory, the HUD
    // and the photo album lying over it.
    return _currentScene ? _currentScene->getHotspotAt(x, y) : nullptr;
}

void SceneManager::invalidate() {
    // With snapshots disabled the node is a plain group, the cast gives null and there is nothing
    // to redraw.
    if (auto snapshot = std::dynamic_pointer_cast<platform::SnapshotNode>(_snapshot)) snapshot->invalidate();
}

void SceneManager::hudToFront() {
    if (_hud) _hud->toFront();
}

// --- Scene changes ---

void SceneManager::_destroyScene(std::unique_ptr<Scene>& scene) {
    // Ends a scene without freeing it. The caller is often a script or hotspot of that very scene,
    // so the object moves to _retired and lives until the next update. The move leaves the passed
    // pointer empty, which makes a second call do nothing.
    if (!scene) return;
    // Must come before destroy, while the hotspot can still be asked for its scene; otherwise
    // _primary would go on pointing into a scene that is gone.
    if (_primary && _primary->scene == scene.get()) _primary = nullptr;
    scene->destroy();
    _retired.push_back(std::move(scene));
}

// Forgetting the hotspot as well makes the next pick start fresh in the new scene, instead of
// keeping one chosen before the change.
void SceneManager::_endChange() {
    _changing = false;
    _primary = nullptr;
}

// Makes the named scene current. The old one becomes _previousScene and either fades out, is
// replaced by a picture of itself, or goes at once when instant is set. Calling it during a
// running change is allowed: the pending build is cancelled, the scene still fading is dropped,
// and the new change takes over.
void SceneManager::goToScene(const std::string& name, bool instant, bool dontIncludeInHistory) {
    if (_destroyed) return;
    FrameStats::note("scene " + name);
    _changing = true;
    _visited.insert(name);
    // A build still waiting for its frame (snapshots disabled) belongs to a change now overtaken.
    if (_pendingBuild) platform::Timer::cancel(_pendingBuild);
    _pendingBuild = 0;

    // A scene still fading out from an earlier change goes at once: never more than two.
    _destroyScene(_previousScene);
    std::optional<std::string> from;
    if (_currentScene) {
        // The name is copied before the scene is moved away, because the history, the "changed"
        // event and the delayed build all need it later.
        from = _currentScene->getName();
        _previousSceneID = from;
        // History holds the scenes left behind, oldest first. Going from A to B to C gives [A, B];
        // the scene on screen is not in it.
        if (!dontIncludeInHistory) _sceneHistory.push_back(*from);
        _previousScene = std::move(_currentScene);
    }

    // The old scene is destroyed before the new one is built, and with no fade to wait for, the
    // change ends right here, before listeners hear of it.
    if (instant) {
        _destroyScene(_previousScene);
        _buildScene(name, false, nullptr, false);
        _endChange();
        _announceChange(name, from);
        return;
    }

    // Reading ahead waits for the fade: its decodes and uploads would take cores and main-thread
    // time from the fade's frames, and no hotspot can be picked before the fade is over.
    platform::Prefetch::holdFor(kCrossFadeTime);
    std::shared_ptr<platform::ImageNode> capture;
    if (_previousScene) {
        if (Vantor::disableSnapshots) {
            // The new scene's picture of the old one stands in for the fade-out.
            capture = Scene::captureScreen();
            _destroyScene(_previousScene);
        } else {
            Scene* leaving = _previousScene.get();
            leaving->fadeOut(kCrossFadeTime, [this, leaving] {
                // Another change may have dropped this scene before its fade ended, and then that
                // change must not be ended from here. The pointer is only compared, not followed,
                // so it does no harm if the scene has been freed since.
                if (_previousScene.get() != leaving) return;
                _destroyScene(_previousScene);
                _endChange();
            });
        }
    }
    // With nothing fading out, the end of the fade-in ends the change; otherwise the flag
    // would stay set and no hotspot could be picked again.
    const bool fadeInEndsChange = !_previousScene;
    if (Vantor::disableSnapshots) {
        // The lambda holds copies of everything, as goToScene has returned long before it runs.
        // The timer's handle is kept so that a newer change, reset or destroy can cancel the
        // build; it is cleared first thing, since a timer that has fired needs no cancelling.
        _pendingBuild = platform::Timer::after(1, [this, name, from, capture, fadeInEndsChange] {
            _pendingBuild = 0;
            _buildScene(name, true, capture, fadeInEndsChange);
            _announceChange(name, from);
        });
        return;
    }
    _buildScene(name, true, nullptr, fadeInEndsChange);
    _announceChange(name, from);
}

void SceneManager::_buildScene(const std::string& name, bool fadeIn,
                               std::shared_ptr<platform::ImageNode> capture, bool fadeInEndsChange) {
    // The scene is made current before load, so that a script calling goToScene from onLoad finds
    // this scene as the one to leave. Anything the prefetcher has for the name is handed over to
    // it.
    _currentScene = std::make_unique<Scene>(name, _sceneLayer, _prefetcher.take(name));
    Scene* scene = _currentScene.get();
    scene->load();
    // onLoad may itself have moved on to another scene.
    if (_currentScene.get() != scene) return;
    // Where the player may go next (and back), read while they look around.
    auto next = ScenePrefetcher::linksOf(scene->config());
    // Asked like any other script function: what it throws is reported and the change goes on.
    std::vector<std::string> named;
    // The names land in a vector outside the call, so when the script throws before answering it
    // simply stays empty.
    scene->callScriptFunction("scenesAhead", [&named](Script& script) { named = script.scenesAhead(); });
    // Order is kept and doubles are skipped. Links [A, B], script names [B, C] and a last history
    // entry of A give [A, B, C].
    for (auto& ahead : named)
        if (std::find(next.begin(), next.end(), ahead) == next.end()) next.push_back(std::move(ahead));
    if (!_sceneHistory.empty() &&
        std::find(next.begin(), next.end(), _sceneHistory.back()) == next.end())
        next.push_back(_sceneHistory.back());
    // A scene may link to itself or be the last in the history; it is already loaded, so it is
    // taken out of the list.
    std::erase(next, name);
    _prefetcher.prefetch(next);
    // Prefetching above is done for instant changes too; only the fade is left out.
    if (!fadeIn) return;
    scene->fadeIn(
        kCrossFadeTime,
        [this, scene, fadeInEndsChange] {
            // Ends the change only if nothing has overtaken it. When this scene has itself been
            // left in the meantime, the newer change is still running and will clear the flag on
            // its own.
            if (fadeInEndsChange && _currentScene.get() == scene && !_previousScene) _endChange();
        },
        std::move(capture));
}

void SceneManager::_announceChange(const std::string& name, const std::optional<std::string>& from) {
    Event event("scene", "changed", {{"scene", name}});
    // The field is left out when there was no scene to leave, as at the first scene and after a
    // reset, which destroys the old scene beforehand. Listeners must not count on it.
    if (from) event.fields["previousScene"] = *from;
    EventBus::dispatch(event);
}

// Goes one step back without recording the scene it leaves. With history [A, B] and C on screen, B
// is popped and shown and the history is [A]; the next call leads to A. Were C recorded, going
// back twice would only swing between B and C.
void SceneManager::goToPreviousScene() {
    if (_sceneHistory.empty()) return;
    _playSound("hud-goBack", 0.25);
    // A copy, because pop_back destroys the entry it came from.
    std::string name = _sceneHistory.back();
    _sceneHistory.pop_back();
    goToScene(name, false, true);
}

void SceneManager::reloadCurrentScene() {
    if (!_currentScene) return;
    // Copied since goToScene destroys the scene that owns the name. The change is instant and
    // leaves the history alone, and its "changed" event carries the same name as scene and
    // previousScene.
    const std::string name = _currentScene->getName();
    goToScene(name, true, true);
}

// --- Frames and input ---

Hotspot* SceneManager::_pickAt(float x, float y) const {
    // Gives no hotspot where the interface covers the scene, so a tap on the inventory or the HUD
    // does not reach what lies behind it.
    Hotspot* found = _currentScene ? _currentScene->getHotspotAt(x, y) : nullptr;
    return _pointOverInterface(x, y) ? nullptr : found;
}

void SceneManager::update(int dt) {
    if (_destroyed) return;
    // Nothing of these is on the stack any more.
    _retired.clear();

    // Both pointers are taken before any scene runs, because a script called from an update may
    // change scenes and move or empty the members.
    Scene* current = _currentScene.get();
    Scene* previous = _previousScene.get();
    if (current) current->update(dt);
    // If the current scene's update started a change, the old previous scene has been destroyed
    // and the member no longer matches, so it is not updated any more. A scene that has just
    // become the previous one is not updated twice in a frame either.
    if (previous && previous == _previousScene.get() && previous != current) previous->update(dt);

    auto& app = Vantor::instance();
    const bool pointerDevice = app.Device && (app.Device->isDesktop() || app.Device->isWeb());
    // With a pointer the hotspot is picked anew each frame, so it can be highlighted before a
    // press. Touch devices have no hovering and pick in _primaryButton. During a change nothing is
    // picked at all.
    if (pointerDevice && app.Mouse && !_changing) {
        const platform::Point p = app.Mouse->getPosition();
        Hotspot* candidate = _currentScene ? _currentScene->getHotspotAt(p.x, p.y) : nullptr;
        // A pressed hotspot keeps the pointer while it is dragged off it.
        if (_primary && _primary->isPressed()) candidate = _primary;
        _primary = candidate;
        // Tested last, so the interface wins over whatever the scene offers at this point.
        if (_pointOverInterface(p.x, p.y)) _primary = nullptr;
        if (_primary && _primary->isPressed() && app.Mouse->isButtonPressed(Mouse::Button::Primary))
            _primary->onHold();
    }

    // The "pencil" state belongs to whoever set it and is left alone; any other state is
    // overwritten every frame.
    if (_cursor && _cursor->getState() != "pencil") _cursor->setState(_primary ? "highlight" : "default");
    if (_cursor) _cursor->update(dt);
    if (_hud) _hud->update(dt);
}

bool SceneManager::_input(const Event& event) {
    // While input is blocked every button event is dropped here, releases included.
    if (_destroyed || event.phase != "buttonStateChange" || inputBlocked()) return false;
    const std::string button = event.text("button");
    const std::string state = event.text("state");
    // The primary button is passed on in all its states, since pressing, holding and releasing a
    // hotspot differ. The other buttons act on release only, so holding one down does not repeat
    // its action.
    if (button == Mouse::Button::Primary) {
        _primaryButton(state);
    } else if (state == Mouse::ButtonState::JustReleased) {
        if (button == Mouse::Button::Secondary || button == "deleteback")
            goToPreviousScene();
        else if (button == "r")
            reloadCurrentScene();
        else if (button == "s")
            takeScreenshot();
    }
    return false;
}

// Decides first which hotspot the event belongs to, then presses or releases it. The hotspot stays
// in _primary from press to release, so a finger that has slid off still releases the one it
// pressed.
void SceneManager::_primaryButton(const std::string& state) {
    auto& app = Vantor::instance();
    const bool down = state == Mouse::ButtonState::JustPressed || state == Mouse::ButtonState::Pressed;
    // On touch screens the hotspot is the one under the finger when it went down.
    if (app.Device && app.Device->isMobile() && !_primary && down && app.Mouse) {
        const platform::Point p = app.Mouse->getPosition();
        _primary = _pickAt(p.x, p.y);
    } else if (state == Mouse::ButtonState::JustPressed && app.Mouse && !_changing &&
               !(_primary && _primary->isPressed())) {
        // With a pointer, the press belongs to the hotspot under it now: it may have jumped
        // there in this very frame (a click that comes with its move), after the last pick.
        const platform::Point p = app.Mouse->getPosition();
        _primary = _pickAt(p.x, p.y);
    }
    if (!_primary) return;

    Hotspot* hotspot = _primary;
    // A hotspot without an ID reaches the scripts as empty text.
    const std::string id = hotspot->getID().value_or(std::string());
    // A Pressed event also counts as the press when the hotspot has not had one yet, for example
    // when it was picked after the button went down. Once pressed, further Pressed events do
    // nothing here.
    if ((state == Mouse::ButtonState::JustPressed ||
         (state == Mouse::ButtonState::Pressed && !hotspot->isPressed())) &&
        !_changing) {
        // Read before onPress, which may lead to a scene change. The scene object stays allocated
        // until the next update, so asking it afterwards whether it is destroyed is valid.
        Scene* scene = hotspot->scene;
        hotspot->onPress();
        if (scene && !scene->isDestroyed()) {
            auto item = _selectedItemID();
            scene->callScriptFunction("onHotspotPress", [&](Script& s) { s.onHotspotPress(id, item); });
        }
    } else if (state == Mouse::ButtonState::JustReleased) {
        // Taken before the script runs, so the script is told what was selected at the moment of
        // release, whatever it does to the selection.
        auto item = _selectedItemID();
        if (_currentScene)
            _currentScene->callScriptFunction("onHotspotRelease",
                                              [&](Script& s) { s.onHotspotRelease(id, item); });
        // Still valid if the script has moved on: scenes let go of their hotspots only later.
        hotspot->onRelease();
        // Lets a touch device pick afresh at the next touch, where a hotspot is sought only while
        // _primary is null.
        _primary = nullptr;
    }
}

bool SceneManager::_camera(const Event& event) {
    // Cursor and HUD are drawn over the scene and would end up in the photo. Each "prePhoto" needs
    // its "postPhoto", or they stay hidden.
    if (event.phase == "prePhoto") {
        if (_cursor) _cursor->hide();
        if (_hud) _hud->hide();
    } else if (event.phase == "postPhoto") {
        if (_cursor) _cursor->show();
        if (_hud) _hud->show();
    }
    return false;
}

bool SceneManager::_puzzle(const Event& event) {
    if (event.phase != "solved") return false;
    auto actions = event.fields.find("actions");
    if (actions == event.fields.end() || !actions->is_array()) return false;
    // A copy, so the loop does not depend on the event's fields staying as they are while actions
    // run. Entries that are not text are passed over by performAction.
    const Json list = *actions;
    for (const auto& action : list) performAction(action);
    return false;
}

// --- Release rules ---

bool SceneManager::_hotspot(const Event& event) {
    if (event.phase != "released") return false;
    if (Hotspot* hotspot = event.ref<Hotspot>("hotspot")) _releaseRules(*hotspot);
    return false;
}

// What a released hotspot does. A selected item comes first: if the inventory gives a verdict, a
// line is spoken and nothing else happens. Otherwise the entry's actions, description, pick-up and
// link follow in that order. A hotspot with a link ignores the selected item, so a way out still
// works with something in hand.
void SceneManager::_releaseRules(Hotspot& hotspot) {
    // A copy: the actions below may rebuild the scene that owns the entry.
    const Json params = hotspot.params;
    const std::string id = hotspot.getID().value_or(std::string());
    // The test for the key has to come first: reading a missing key of a const Json is undefined.
    // A link of null counts as no link.
    const bool hasLink = params.contains("scene") && !params["scene"].is_null();

    auto item = _selectedItemID();
    if (item && !hasLink) {
        // Three outcomes: true for worked, false for failed, and no value when the use does not
        // apply, which falls through to the ordinary release below.
        if (auto solved = _useSelectedItem(hotspot)) {
            bool worked = *solved;
            std::optional<std::string> caption;
            // The script is asked only about a use that failed. It can turn it into a success,
            // bring its own caption, or both; an answer of worked without a caption gets a random
            // line from the success list.
            if (!worked && _currentScene) {
                std::optional<Script::ItemUse> answer;
                _currentScene->callScriptFunction("onItemUse",
                                                  [&](Script& s) { answer = s.onItemUse(*item, id, false); });
                if (answer) {
                    worked = answer->worked;
                    caption = answer->caption;
                }
            }
            if (!caption) {
                const auto& lines = worked ? itemWorkedLines() : itemFailedLines();
                caption = lines[static_cast<std::size_t>(
                    platform::Random::uniformInt(0, static_cast<std::int64_t>(lines.size()) - 1))];
            }
            _speak(*caption);
            return;
        }
    }

    // An action may change the scene, which is why the steps after it work on the copied entry and
    // check the scene again before touching it.
    if (auto actions = params.find("onRelease"); actions != params.end() && actions->is_array())
        for (const auto& action : *actions) performAction(action);
    if (auto description = Utils::textOf(params, "description")) _speak(*description);
    if (auto pickUp = Utils::textOf(params, "item")) {
        _addItem(*pickUp);
        // The hotspot and the scene's objects sharing its ID disappear together. The ID is tested
        // because a hotspot may have none, and empty text should not be used to look for objects.
        if (Scene* scene = hotspot.scene; scene && !scene->isDestroyed()) {
            hotspot.hide();
            if (!id.empty()) scene->hideObjects(id);
        }
    }
    // Last, since it replaces the scene that everything above still works with.
    if (hasLink) _followLink(params["scene"]);
}

// Accepts "cellar" or ["cellar", true]. The second value must be a real boolean to make the change
// instant: ["cellar"] and ["cellar", 1] both fade. Either form records the scene being left in the
// history.
void SceneManager::_followLink(const Json& link) {
    if (link.is_string()) {
        goToScene(link.get<std::string>(), false, false);
        return;
    }
    if (link.is_array() && !link.empty() && link[0].is_string()) {
        const bool instant = link.size() > 1 && link[1].is_boolean() && link[1].get<bool>();
        goToScene(link[0].get<std::string>(), instant, false);
        return;
    }
    platform::log("Scene error: \"scene\" link " + link.dump() +
                  " is neither a scene name nor [name, instant]");
}

// --- Action language ---

std::optional<SceneManager::Action> SceneManager::decodeAction(const std::string& text) {
    // The text is a command followed by arguments, parted by "~". "flashScreen~[1,0,0]~true" gives
    // the command flashScreen with an array and a boolean.
    auto fields = Utils::splitString(text, '~');
    if (fields.empty()) return std::nullopt;
    Action action;
    action.command = fields.front();
    for (std::size_t i = 1; i < fields.size(); ++i) {
        auto value = Utils::jsonDecode(fields[i]);
        // An argument that is not JSON is kept as plain text, so playSound~door needs no quotes;
        // the word null stays text as well. Text that happens to be JSON changes type:
        // playSound~12 yields a number, which performAction does not play.
        action.arguments.push_back(value && !value->is_null() ? std::move(*value) : Json(fields[i]));
    }
    return action;
}

void SceneManager::performAction(const Json& text) {
    if (!text.is_string()) return;
    auto action = decodeAction(text.get<std::string>());
    if (!action) return;
    // An argument that was not given reads as null, so each command can test for it without
    // knowing how many there were.
    auto argument = [&](std::size_t i) {
        return i < action->arguments.size() ? action->arguments[i] : Json();
    };
    if (action->command == "playSound") {
        if (argument(0).is_string()) _playSound(argument(0).get<std::string>());
    } else if (action->command == "flashScreen") {
        flashScreen(argument(0), argument(1));
    } else if (action->command == "goToChapter") {
        _goToChapter(argument(0), argument(1));
    } else {
        // An unknown command is reported and skipped, so the remaining actions of a list still
        // run.
        platform::log("Scene error: unknown action \"" + action->command + "\"");
    }
}

// Text must be one of the five names, each at three quarters opacity; any other text gives no
// colour and flashScreen logs it. Values that are not text go to the parser used for objects.
std::optional<platform::Colour> SceneManager::flashColour(const Json& colour) {
    if (colour.is_string()) {
        const std::string name = colour.get<std::string>();
        if (name == "red") return platform::Colour{1, 0, 0, 0.75f};
        if (name == "green") return platform::Colour{0, 1, 0, 0.75f};
        if (name == "blue") return platform::Colour{0, 0, 1, 0.75f};
        if (name == "white") return platform::Colour{1, 1, 1, 0.75f};
        if (name == "black") return platform::Colour{0, 0, 0, 0.75f};
        return std::nullopt;
    }
    return Object::parseColour(colour);
}

void SceneManager::flashScreen(const Json& colour, const Json& vignette) {
    // A flashScreen action without arguments arrives here as null and is ignored without a
    // message.
    if (colour.is_null() || _destroyed) return;
    auto fill = flashColour(colour);
    if (!fill) {
        platform::log("Scene error: flash colour " + colour.dump() + " is not a colour");
        return;
    }
    // There is one flash at most. The old tween is cancelled before its node is removed, so it
    // does not go on fading a node no longer shown.
    if (_flash) {
        if (_flashTween) platform::Tween::cancel(_flashTween);
        _flash->removeSelf();
    }
    const float width = platform::Window::visibleContentWidth();
    const float height = platform::Window::visibleContentHeight();
    // Reduced flashes: the colour at a third of its strength, gone in under half the time.
    const bool reduced = Access::reducedFlashes();
    if (reduced) fill->a *= Access::kFlashStrength;
    auto rect = platform::RectNode::create(width, height);
    rect->setFillColour(*fill);
    _flash = rect;
    if (vignette.is_boolean() && vignette.get<bool>()) {
        // The platform puts fill effects on textures only, so the rectangle is drawn through a
        // snapshot that carries the vignette.
        auto snapshot = platform::SnapshotNode::create(width, height);
        snapshot->group()->insert(rect);
        snapshot->setEffect("filter.vignetteMask");
        // One of 0.1, 0.2 or 0.3, drawn anew for each flash.
        snapshot->setEffectParam("innerRadius",
                                 0.1f * static_cast<float>(platform::Random::uniformInt(1, 3)));
        // The snapshot now stands for the whole flash: moving, fading or removing it takes the
        // rectangle inside along.
        _flash = snapshot;
    }
    // Centre of the visible area (bars included), in the layer's centred coordinates.
    _flash->x = platform::Window::visibleOriginX() + width / 2 - platform::Window::contentCentreX();
    // With a content height of 320 and bars of 20 above and below, the origin is -20, the height
    // 360 and the centre 160: -20 + 180 - 160 = 0, the middle. Unequal bars give an offset
    // instead.
    _flash->y = platform::Window::visibleOriginY() + height / 2 - platform::Window::contentCentreY();
    // It goes into the manager's group and not the scene layer, so a change of scene does not take
    // it away.
    _visual->insert(_flash);
    // It stays, nearly transparent, until the next flash replaces it.
    const double time = reduced ? Access::kFlashTime : 1.0;
    // Delay and duration are scaled by the same factor, so a reduced flash keeps its shape in time
    // and is merely shorter.
    _flashTween = platform::Tween::to(_flash, {.alpha = Scene::kFadedAlpha}, kFlashFadeTime * time, kFlashDelay * time);
}

std::optional<std::string> SceneManager::takeScreenshot() {
    if (_destroyed) return std::nullopt;
    auto& app = Vantor::instance();
    const float scale = app.Device && app.Device->isWeb() ? 0.25f : 1.0f;
    // On the web the picture is taken at a quarter of the size in each direction, a sixteenth of
    // the pixels.
    _visual->xScale = _visual->yScale = scale;
    const std::string name = std::to_string(static_cast<long long>(std::time(nullptr))) + ".jpg";
    platform::Capture::SaveOptions options;
    options.format = platform::Capture::Format::Jpeg;
    options.transparentBackground = true;
    const bool saved = platform::Capture::save(_visual, name, platform::Directory::Documents, options);
    // Put back before the result is looked at, so a failed save does not leave the game shrunk.
    _visual->xScale = _visual->yScale = 1;
    if (!saved) return std::nullopt;
    platform::log("Screenshot saved as \"" + name + "\"");
    return name;
}

// --- Save hooks ---

Json SceneManager::exportData() const {
    // The counterpart of import, which must know every key written here. "current" is left out
    // when there is no scene, and import then starts from the initial one. Visited scenes are
    // stored as an object of name to true, such as {"hall": true}.
    Json data = Json::object();
    data["sceneHistory"] = _sceneHistory;
    if (_currentScene) data["current"] = _currentScene->getName();
    Json visited = Json::object();
    for (const auto& name : _visited) visited[name] = true;
    data["visited"] = visited;
    return data;
}

// Takes over whatever is usable and treats the rest as missing: entries of the history that are
// not text are dropped, and a visited name counts only with the value true. No data at all gives
// an empty history and the initial scene.
void SceneManager::import(const std::optional<Json>& data) {
    const Json saved = data && data->is_object() ? *data : Json::object();
    _sceneHistory.clear();
    if (auto it = saved.find("sceneHistory"); it != saved.end() && it->is_array())
        for (const auto& name : *it)
            if (name.is_string()) _sceneHistory.push_back(name.get<std::string>());
    _visited.clear();
    if (auto it = saved.find("visited"); it != saved.end() && it->is_object())
        for (auto entry = it->begin(); entry != it->end(); ++entry)
            if (entry->is_boolean() && entry->get<bool>()) _visited.insert(entry.key());

    // A save without a current scene starts at the initial one. goToScene adds the target to the
    // visited names itself, so a save that lacks it there is completed.
    auto target = Utils::textOf(saved, "current");
    if (!target) target = _initialScene;
    if (!target) {
        platform::log("Scene error: no scene to start with (\"" + std::string(kScenesFile) +
                      "\" has no \"initialScene\")");
        return;
    }
    // A scene current now (an import during play) goes onto the imported history.
    goToScene(*target, true, false);
}

void SceneManager::reset() {
    _sceneHistory.clear();
    if (_pendingBuild) platform::Timer::cancel(_pendingBuild);
    _pendingBuild = 0;
    // Both scenes go before goToScene is called, so it finds no scene to leave: nothing is pushed
    // onto the emptied history, and the "changed" event names no previous scene.
    _destroyScene(_previousScene);
    _destroyScene(_currentScene);
    // Without an initial scene no new change would follow to clear the flag, so it is cleared
    // here.
    _endChange();
    if (_initialScene)
        goToScene(*_initialScene, true, false);
    else
        platform::log("Scene error: no scene to start a new game with");
}

void SceneManager::destroy() {
    if (_destroyed) return;
    // Set before anything is taken down, so that a call coming back from a dying scene finds
    // update, goToScene and flashScreen doing nothing.
    _destroyed = true;
    EventBus::removeAll(this);
    // The waiting build captures this and would otherwise create a scene in a manager already
    // taken down.
    if (_pendingBuild) platform::Timer::cancel(_pendingBuild);
    _pendingBuild = 0;
    // These scenes are freed with the manager itself, since update no longer empties _retired.
    _destroyScene(_previousScene);
    _destroyScene(_currentScene);
    _prefetcher.clear();
    if (_flashTween) platform::Tween::cancel(_flashTween);
    _flashTween = 0;
    if (_cursor) _cursor->destroy();
    if (_hud) _hud->destroy();
    if (_visual) _visual->removeSelf();
}

// --- Managers of later steps ---

std::optional<std::string> SceneManager::_selectedItemID() const {
    auto& app = Vantor::instance();
    if (app.Inventory) return app.Inventory->getSelectedItemID();
    return std::nullopt;
}

std::optional<bool> SceneManager::_useSelectedItem(Hotspot& hotspot) {
    auto& app = Vantor::instance();
    // No inventory reads the same as a use that does not apply: the release goes on with its
    // ordinary steps.
    if (!app.Inventory) return std::nullopt;
    return app.Inventory->useSelectedItem(&hotspot);
}

void SceneManager::_addItem(const std::string& itemId) {
    auto& app = Vantor::instance();
    if (app.Inventory) app.Inventory->addItem(itemId);
}

void SceneManager::_speak(const std::string& text) {
    auto& app = Vantor::instance();
    if (app.Captions) app.Captions->speak(text);
}

bool SceneManager::_pointOverInterface(float x, float y) const {
    auto& app = Vantor::instance();
    // Each part of the interface may be absent and then covers nothing.
    if (app.Inventory && app.Inventory->positionInBounds(x, y)) return true;
    if (_hud && _hud->positionInBounds(x, y)) return true;
    return app.PhotoAlbum && app.PhotoAlbum->positionInBounds(x, y);
}

void SceneManager::_goToChapter(const Json& index, const Json& scene) {
    if (!index.is_number()) {
        platform::log("Scene error: \"goToChapter\" needs a chapter number, got " + index.dump());
        return;
    }
    const double chapter = index.get<double>();
    // Out of int's range the conversion would be undefined; no chapter is that far anyway.
    if (!(chapter >= -1 && chapter <= 1e6)) return;
    auto& app = Vantor::instance();
    if (!app.Chapters) return;
    // The scene has to be set before goTo starts the chapter. Anything but text passes none.
    app.Chapters->setNextScene(scene.is_string() ? std::optional<std::string>(scene.get<std::string>())
                                                 : std::nullopt);
    // The fraction is cut off, so 2.9 goes to chapter 2.
    app.Chapters->goTo(static_cast<int>(chapter), [] {});
}

void SceneManager::_playSound(const std::string& id, double volume) {
    AudioManager::play(id, volume);
}

}  // namespace vantor
