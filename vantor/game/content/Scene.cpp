/*
 * Builds one location of the game from its JSON file, runs it frame by frame and takes it apart
 * again. The constructor makes the display node and the elements; load() then attaches the script
 * and the listeners, and update() drives timers, elements and script in that order. Elements go
 * into _content, while fades, blur and removal act on _visual, which is either the snapshot around
 * _content or the same group. Script callbacks and timers may destroy the scene they run in, so
 * _destroyed is tested again after such calls, and destroy() keeps elements and script allocated
 * until the scene is deleted.
 */
#include "vantor/game/content/Scene.h"

#include <algorithm>
#include <exception>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Image.h"
#include "platform/display/Snapshot.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/content/ScriptRegistry.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

// Errors the scene does not report itself (delayed functions, a script's destroy) go the way
// of every error the platform catches, and the frame goes on.
void reportUnhandled(const std::exception_ptr& error) {
    // This text stays for a thrown value that is not a std::exception, since such a value has no
    // what() to read.
    std::string message = "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    platform::Runtime::reportUnhandled(message, platform::Runtime::stackTrace());
}

}  // namespace

Scene::Scene(std::string name, std::shared_ptr<platform::Group> layer, std::optional<Json> config)
    : _name(std::move(name)) {
    // folder() reads _name, which the initialiser list has already filled. A `config` that is
    // given but is not an object falls through to the file as well.
    const std::string file = folder() + "scene.json";
    // A missing or invalid file is an empty object: the scene has its background only.
    if (config && config->is_object()) {
        _config = std::move(*config);
    } else if (platform::Storage::isFile(file, platform::Directory::Resource)) {
        auto decoded = Utils::decodeJsonFile(file, platform::Directory::Resource);
        if (decoded && decoded->is_object())
            _config = std::move(*decoded);
        else if (decoded)
            platform::log("File error: \"" + file + "\" is not a JSON object");
    } else {
        platform::log("File error: scene \"" + _name + "\" has no \"" + file + "\"");
    }

    // Without snapshots both pointers name one plain group. With them _content is the group inside
    // the snapshot, so inserting into _visual instead would miss the picture the snapshot renders.
    if (Vantor::disableSnapshots) {
        _content = platform::Group::create();
        _visual = _content;
    } else {
        auto snapshot = platform::SnapshotNode::create(Vantor::snapshotWidth, Vantor::snapshotHeight);
        _content = snapshot->group();
        _visual = snapshot;
    }
    _visual->name = "scene " + _name;
    if (!layer) layer = Vantor::instance().sceneLayer();
    if (layer) layer->insert(_visual);

    // The pictures are made into nodes one by one below; decoding them side by side first
    // spares the wait for each in turn.
    platform::ImageNode::decodeSoon(imagesOf(_name, _config));
    // The background skips _createElements, so its folder is added here. It goes in first and so
    // lies beneath the elements placed in _content later.
    Json background = {
        {"path", folder() + Utils::textOf(_config, "background").value_or("back.jpg")}, {"x", 0}, {"y", 0}};
    _scenery.push_back(std::make_unique<Scenery>(std::move(background), this, _content));
    // Scenery comes before hotspots because a parent must already exist: a hotspot can sit inside
    // a piece of scenery, but scenery cannot name a hotspot as its parent.
    _createElements("scenery", _scenery);
    _createElements("hotspots", _hotspots);
    _hideCollectedItems();
}

// Does nothing more when destroy() was called earlier; the retired elements and script are then
// freed with the members.
Scene::~Scene() {
    destroy();
}

std::string Scene::folder() const {
    return "game/scenes/" + _name + "/";
}

// A missing key is normal and passes silently. A wrong type is logged and skipped, so one bad
// entry does not cost the scene its other elements.
template <class T>
void Scene::_createElements(const char* key, std::vector<std::unique_ptr<T>>& into) {
    auto it = _config.find(key);
    if (it == _config.end()) return;
    if (!it->is_array()) {
        platform::log("Scene error: \"" + std::string(key) + "\" of scene \"" + _name + "\" is not a list");
        return;
    }
    for (const auto& raw : *it) {
        if (!raw.is_object()) {
            platform::log("Scene error: an entry of \"" + std::string(key) + "\" in scene \"" + _name +
                          "\" is not an object");
            continue;
        }
        // Works on a copy, so config() keeps the paths as the file has them. In scene "hall" a
        // path "door.png" becomes "game/scenes/hall/door.png" in the copy only.
        Json entry = raw;
        if (auto path = Utils::textOf(entry, "path")) entry["path"] = folder() + *path;
        // Looked up before the entry is moved away on the next line, and before the element joins
        // its list, so an element cannot become its own parent.
        auto parent = _parentFor(entry);
        into.push_back(std::make_unique<T>(std::move(entry), this, parent));
    }
}

std::shared_ptr<platform::Group> Scene::_parentFor(const Json& entry) const {
    auto parentId = Utils::textOf(entry, "parent");
    if (!parentId) return _content;
    // Only elements created before can be parents, and only those with a node to hold children.
    for (Object* candidate : getObjects(*parentId)) {
        // An element without a node is passed over in favour of the next one with the same id. The
        // first that has a node settles the matter, whether or not it can hold children.
        if (!candidate->getVisual()) continue;
        if (auto group = candidate->childGroup()) return group;
        platform::log("Scene error: parent \"" + *parentId + "\" in scene \"" + _name +
                      "\" cannot hold children");
        return _content;
    }
    platform::log("Scene error: unknown parent \"" + *parentId + "\" in scene \"" + _name + "\"");
    return _content;
}

void Scene::load() {
    if (_loaded || _destroyed) return;
    // Set before the script runs, so a load() called from the script's constructor or onLoad
    // returns at once.
    _loaded = true;
    // A script whose constructor throws is a script error like any other: reported, and the
    // scene runs on without it.
    try {
        _script = ScriptRegistry::create(_name);
    } catch (const std::exception& e) {
        _reportScriptError("constructor", e.what());
    } catch (...) {
        _reportScriptError("constructor", "unknown error");
    }
    if (_destroyed) return;
    if (_script) {
        _script->scene = this;
        callScriptFunction("onLoad", [](Script& script) { script.onLoad(); });
    }
    // onLoad may have destroyed the scene. destroy() has then already removed its listeners and
    // will not do so twice, so any added now would be left behind with a pointer to this scene.
    if (_destroyed) return;
    // The inventory's changes need no reaction here; the registration keeps the scene's place
    // among the listeners.
    EventBus::addListener("inventory", this, [](Event&) { return false; });
    EventBus::addListener("puzzle", this, [this](Event& event) { return _puzzle(event); });
}

// Passes on the "solved" phase alone; other puzzle events leave the script untouched.
bool Scene::_puzzle(const Event& event) {
    if (event.phase != "solved") return false;
    const std::string puzzle = event.text("puzzle");
    callScriptFunction("onPuzzleSolved", [&](Script& script) { script.onPuzzleSolved(puzzle); });
    return false;
}

// A call that destroys the scene still returns true when it ends normally: destroy() moves the
// script to _retiredScript, so the reference in use here stays valid.
bool Scene::callScriptFunction(const std::string& functionName, const std::function<void(Script&)>& call) {
    if (!_script || _destroyed) return false;
    std::string message;
    try {
        call(*_script);
        return true;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "unknown error";
    }
    // Reported after the catch blocks have ended, so listeners do not run inside the handler. The
    // script stays in place: an update that throws is called again on the next frame.
    _reportScriptError(functionName, message);
    return false;
}

void Scene::_reportScriptError(const std::string& functionName, const std::string& message) {
    Event event("unhandledError", "",
                {{"functionName", functionName}, {"errorMessage", message}, {"stackTrace", ""}});
    // A failure while the scene is being built names the scene.
    if (functionName == "onLoad" || functionName == "constructor" || functionName == "scenesAhead")
        event.fields["scene"] = _name;
    EventBus::dispatch(event);
}

// The scene keeps ownership of what it returns. After destroy() both lists are empty and the
// result is null, although the old elements still exist until the scene is deleted.
Object* Scene::getObject(const std::string& id) const {
    for (const auto& h : _hotspots)
        if (h->hasID(id)) return h.get();
    for (const auto& s : _scenery)
        if (s->hasID(id)) return s.get();
    return nullptr;
}

std::vector<Object*> Scene::getObjects(const std::string& id) const {
    std::vector<Object*> found;
    for (const auto& h : _hotspots)
        if (h->hasID(id)) found.push_back(h.get());
    for (const auto& s : _scenery)
        if (s->hasID(id)) found.push_back(s.get());
    return found;
}

// An id may be shared by hotspots and scenery, and each element carrying it is changed, not just
// the first.
void Scene::setObjectVisibility(const std::string& id, bool visible) {
    setHotspotVisibility(id, visible);
    setSceneryVisibility(id, visible);
}

void Scene::setHotspotVisibility(const std::string& id, bool visible) {
    for (const auto& h : _hotspots)
        if (h->hasID(id)) h->setVisibility(visible);
}

void Scene::setSceneryVisibility(const std::string& id, bool visible) {
    for (const auto& s : _scenery)
        if (s->hasID(id)) s->setVisibility(visible);
}

// Searches from the back because later hotspots lie over earlier ones: where A and then B in the
// file overlap, B is returned. A hotspot that gives no answer about its visibility counts as
// hidden.
Hotspot* Scene::getHotspotAt(float x, float y) const {
    for (auto it = _hotspots.rbegin(); it != _hotspots.rend(); ++it) {
        Hotspot* h = it->get();
        if (h->isVisible().value_or(false) && h->isPositionInBounds(x, y)) return h;
    }
    return nullptr;
}

bool Scene::_itemCollected(const std::string& itemId) {
    return Vantor::instance().itemCollected(itemId);
}

void Scene::_hideCollectedItems() {
    for (const auto& h : _hotspots) {
        auto item = Utils::textOf(h->params, "item");
        if (!item || !_itemCollected(*item)) continue;
        // The hotspot is hidden directly because it may have no id. With an id, the scenery and
        // hotspots that share it disappear too, such as the picture of the item.
        h->hide();
        if (auto id = h->getID()) hideObjects(*id);
    }
}

// Both pointers are plain addresses and keep no node alive. Registering a group again replaces its
// snapshot.
void Scene::registerSnapshotGroup(const platform::Node* group, const platform::Node* snapshot) {
    _snapshotOwners[group] = snapshot;
}

const platform::Node* Scene::snapshotOwnerOf(const platform::Node* group) const {
    auto it = _snapshotOwners.find(group);
    return it == _snapshotOwners.end() ? nullptr : it->second;
}

// With snapshots disabled the cast gives null and there is nothing to render again.
void Scene::invalidate() {
    if (auto snapshot = std::dynamic_pointer_cast<platform::SnapshotNode>(_visual)) snapshot->invalidate();
}

void Scene::update(int dt) {
    // An open menu layer stops the frame count too, so delayed functions wait as long as it is
    // open and keep their remaining time.
    if (_destroyed || Vantor::instance().menuLayerOpen()) return;
    ++_frames;
    _runDelayedFunctions();
    // A delayed function may have destroyed the scene, which empties the lists walked below.
    if (_destroyed) return;
    for (const auto& h : _hotspots) h->update(dt);
    for (const auto& s : _scenery) s->update(dt);
    callScriptFunction("update", [dt](Script& script) { script.update(dt); });
    if (_destroyed) return;
    // Every frame, so a script cannot bring back an item that has been picked up.
    _hideCollectedItems();
    // Elements or the script may have inserted nodes during this frame; the covering picture is
    // raised over them first, and the HUD after it.
    if (_capture) {
        _capture->toFront();
        auto& app = Vantor::instance();
        app.hudToFront();
    }
}

// The due time is a frame number: at 60 frames per second, a delay of 0.5 asked for at frame 100
// gives start 130, and the callback runs in the update that raises _frames to 130. Before the
// runtime is initialised 60 is assumed.
std::string Scene::performAfterDelay(double delay, std::function<void()> callback) {
    const int fps = platform::Runtime::isInitialised() ? platform::Runtime::fps() : 60;
    DelayedFunction record;
    record.create = _frames;
    record.start = static_cast<double>(_frames) + fps * delay;
    record.callback = std::move(callback);
    record.serial = _nextSerial++;
    // Ids follow the queue's length, so they repeat once earlier records have fired.
    record.id = "timer" + std::to_string(_queue.size() + 1);
    _queue.push_back(std::move(record));
    return _queue.back().id;
}

// Searches from the back because ids can repeat. With "timer1" and "timer2" queued and the first
// one fired, the next record is "timer2" again, and that newer one is removed here.
void Scene::cancelTimer(const std::optional<std::string>& id) {
    if (!id) return;
    for (auto it = _queue.rbegin(); it != _queue.rend(); ++it) {
        if (it->id == *id) {
            // base() of a reverse iterator points one place past its element, so stepping on once
            // first gives the element itself. The erase invalidates the iterators, hence the
            // immediate return.
            _queue.erase(std::next(it).base());
            return;
        }
    }
}

void Scene::_runDelayedFunctions() {
    // Decide what is due before calling anything: records added by a callback wait for the
    // next update, and a record cancelled by an earlier callback of this pass does not fire.
    std::vector<std::uint64_t> due;
    // Walks from the back, so of several records due in the same frame the one added last fires
    // first. Serials are kept rather than positions, because callbacks may add or erase records
    // and shift the queue.
    for (auto it = _queue.rbegin(); it != _queue.rend(); ++it)
        if (it->start <= static_cast<double>(_frames)) due.push_back(it->serial);
    for (std::uint64_t serial : due) {
        if (_destroyed) return;
        auto it = std::find_if(_queue.begin(), _queue.end(),
                               [serial](const auto& r) { return r.serial == serial; });
        if (it == _queue.end()) continue;
        // Taken out and erased before the call: the callback may change the queue, or clear it by
        // destroying the scene, and must not be freed while it runs.
        auto callback = std::move(it->callback);
        _queue.erase(it);
        if (!callback) continue;
        try {
            callback();
        } catch (...) {
            reportUnhandled(std::current_exception());
        }
    }
}

// Zero stands for no running fade. The fade to black has an id of its own and is not affected.
void Scene::_cancelFade() {
    if (_fade) platform::Tween::cancel(_fade);
    _fade = 0;
}

// Needs no Scene, so it can be asked about a scene not yet built. Its paths must be formed as the
// constructor forms them, or the wrong files are decoded early. A config that is not an object
// still yields "back.jpg".
std::vector<std::string> Scene::imagesOf(const std::string& name, const Json& config) {
    const std::string folder = "game/scenes/" + name + "/";
    std::vector<std::string> paths;
    std::string background = "back.jpg";
    if (config.is_object()) {
        if (auto it = config.find("background"); it != config.end() && it->is_string())
            background = it->get<std::string>();
    }
    paths.push_back(folder + background);
    if (!config.is_object()) return paths;
    for (const char* key : {"scenery", "hotspots"}) {
        auto list = config.find(key);
        if (list == config.end() || !list->is_array()) continue;
        for (const auto& entry : *list) {
            if (!entry.is_object()) continue;
            auto path = entry.find("path");
            if (path != entry.end() && path->is_string()) {
                const std::string file = folder + path->get<std::string>();
                // A picture used by both a scenery entry and a hotspot is listed once, at its
                // first place.
                if (std::find(paths.begin(), paths.end(), file) == paths.end()) paths.push_back(file);
            }
        }
    }
    return paths;
}

std::shared_ptr<platform::ImageNode> Scene::captureScreen() {
    auto& app = Vantor::instance();
    const auto visual = app.gameLayer();
    if (!visual) return nullptr;
    EventBus::dispatch(Event("camera", "prePhoto"));
    auto image = platform::Capture::node(visual);
    // Sent before the result is checked, so whatever "prePhoto" hid can return even when the
    // capture failed.
    EventBus::dispatch(Event("camera", "postPhoto"));
    if (!image) return nullptr;
    // The capture is placed in content coordinates; scenes work in centred ones.
    image->x -= platform::Window::contentCentreX();
    image->y -= platform::Window::contentCentreY();
    return image;
}

void Scene::_removeCapture() {
    if (_captureFade) platform::Tween::cancel(_captureFade);
    _captureFade = 0;
    if (_capture) _capture->removeSelf();
    _capture = nullptr;
}

// The old picture goes even when the new one is null. The new one becomes a child of _content, so
// it shares the alpha of _visual.
void Scene::_setCapture(std::shared_ptr<platform::ImageNode> capture) {
    _removeCapture();
    if (!capture) return;
    _capture = std::move(capture);
    _content->insert(_capture);
}

void Scene::fadeIn(double time, std::function<void()> onComplete,
                   std::shared_ptr<platform::ImageNode> capture) {
    if (_destroyed) return;
    _cancelFade();
    if (Vantor::disableSnapshots) {
        // The picture of what was on screen covers the new scene, whole, for the length of the
        // fade; then it goes and the scene shows.
        _setCapture(capture ? std::move(capture) : captureScreen());
        _visual->alpha = 1;
        // Runs from 1 to 1, so nothing changes visibly: the tween only measures the time the
        // picture stays up.
        _fade = platform::Tween::to(_visual, {.alpha = 1.0f}, time, 0, platform::Easing::Linear,
                                    [this, onComplete = std::move(onComplete)] {
                                        _fade = 0;
                                        _visual->alpha = 1;
                                        _removeCapture();
                                        if (onComplete) onComplete();
                                    });
        return;
    }
    _visual->alpha = kFadedAlpha;
    _fade = platform::Tween::to(_visual, {.alpha = 1.0f}, time, 0, platform::Easing::Linear,
                                [this, onComplete = std::move(onComplete)] {
                                    // State is settled before onComplete, which comes last because
                                    // it may start another fade or destroy the scene. The lambda
                                    // holds a bare `this`; destroy() cancels the tween so that it
                                    // does not run afterwards.
                                    _fade = 0;
                                    _visual->alpha = 1;
                                    if (onComplete) onComplete();
                                });
}

// The node is left at kFadedAlpha; a later fadeIn() is what brings it back to 1. In the mode
// without snapshots a picture of the screen covers the scene and fades along with it.
void Scene::fadeOut(double time, std::function<void()> onComplete) {
    if (_destroyed) return;
    _cancelFade();
    if (Vantor::disableSnapshots) _setCapture(captureScreen());
    _fade = platform::Tween::to(_visual, {.alpha = kFadedAlpha}, time, 0, platform::Easing::Linear,
                                [this, onComplete = std::move(onComplete)] {
                                    _fade = 0;
                                    _removeCapture();
                                    if (onComplete) onComplete();
                                });
}

// Uses its own tween id, so fadeIn() and fadeOut() do not cancel it. A second call replaces the
// first, whose onComplete is then dropped.
void Scene::fadeToBlack(std::function<void()> onComplete) {
    if (_destroyed) return;
    if (_fadeToBlack) platform::Tween::cancel(_fadeToBlack);
    _fadeToBlack = platform::Tween::to(_visual, {.alpha = kFadedAlpha}, kFadeToBlackTime, 0,
                                       platform::Easing::Linear, [this, onComplete = std::move(onComplete)] {
                                           _fadeToBlack = 0;
                                           if (onComplete) onComplete();
                                       });
}

// A plain group gets no effect; only the flag changes, so isBlurred() answers alike in both modes.
void Scene::blur() {
    _blurred = true;
    if (auto snapshot = std::dynamic_pointer_cast<platform::SnapshotNode>(_visual)) {
        snapshot->setEffect("filter.blurGaussian");
        snapshot->setEffectParam("horizontal.blurSize", kBlurSize);
        snapshot->setEffectParam("horizontal.sigma", kBlurSigma);
        snapshot->setEffectParam("vertical.blurSize", kBlurSize);
        snapshot->setEffectParam("vertical.sigma", kBlurSigma);
    }
}

void Scene::unblur() {
    if (_blurred && _visual) _visual->clearEffect();
    _blurred = false;
}

void Scene::destroy() {
    if (_destroyed) return;
    // Set before anything is taken down, so a destroy() called again by an element or the script
    // returns at once.
    _destroyed = true;
    EventBus::removeAll(this);
    // Backwards, because a parent is always created before its children: within each list the
    // child goes first. The lists are still filled here, so getObject() works while elements are
    // being destroyed.
    for (auto it = _scenery.rbegin(); it != _scenery.rend(); ++it) (*it)->destroy();
    for (auto it = _hotspots.rbegin(); it != _hotspots.rend(); ++it) (*it)->destroy();
    for (auto& s : _scenery) _retiredElements.push_back(std::move(s));
    for (auto& h : _hotspots) _retiredElements.push_back(std::move(h));
    _scenery.clear();
    _hotspots.clear();
    _cancelFade();
    if (_fadeToBlack) platform::Tween::cancel(_fadeToBlack);
    _fadeToBlack = 0;
    // A delayed function that is running now was moved out of the queue beforehand and is not
    // freed by this.
    _queue.clear();
    if (_script) {
        _retiredScript = std::move(_script);
        try {
            // Called directly, since callScriptFunction() refuses once _destroyed is set. The
            // script has already been moved, so getScript() returns null while it cleans up.
            _retiredScript->destroy();
        } catch (...) {
            reportUnhandled(std::current_exception());
        }
    }
    _removeCapture();
    if (_visual) {
        _visual->removeSelf();
        // The elements and the script stay a frame longer (a callback of theirs may be what
        // is destroying the scene), but their pictures go now: the next scene is being built.
        platform::releasePictures(*_visual);
    }
    // The keys are addresses of nodes now being let go, so a later lookup must not find them.
    _snapshotOwners.clear();
}

}  // namespace vantor
