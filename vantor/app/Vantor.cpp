/*
 * Brings the game up, drives it frame by frame and takes it down again. configure() prepares the
 * window, frame rate and error handler; postInit() then starts the game at once or when the splash
 * has gone. startGame() reads the data files, makes the library objects and builds the managers in
 * two passes, construction first and post-initialisation second, because loading the save already
 * needs the others to exist. From then on a frame listener calls update(), until destroy() lets
 * everything go in a set order. Managers may be absent, so the small forwarding methods check for
 * that and give an empty answer.
 */
#include "vantor/core/Vantor.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <type_traits>

#include "platform/core/Background.h"
#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/core/Window.h"
#include "platform/native/Native.h"
#include "platform/storage/Storage.h"
#include "vantor/core/EventBus.h"
#include "vantor/lib/Cloud.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/Error.h"
#include "vantor/lib/Maths.h"
#include "vantor/lib/Utils.h"
#include "vantor/lib/tumbler/Core.h"
#include "vantor/lib/input/Keyboard.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Hints.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/Settings.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/ScreenRegistry.h"
#include "vantor/aids/KeyboardPlay.h"
#include "vantor/aids/CaptionSpeech.h"
#include "vantor/lib/Clipboard.h"
#include "vantor/ui/Caption.h"
#include "vantor/ui/Cursor.h"
#include "vantor/ui/HUD.h"
#include "vantor/ui/InventoryView.h"
#include "vantor/ui/Photo.h"
#include "vantor/ui/PhotoAlbumView.h"

namespace vantor {

bool Vantor::disableSnapshots = false;
float Vantor::snapshotWidth = 480;
float Vantor::snapshotHeight = 320;
bool Vantor::_busyIndicatorEnabled = true;
int Vantor::_transfers = 0;
std::optional<std::string> Vantor::cloudHostOverride;
bool Vantor::showSplash = false;

namespace {

// Being local to the function, the slot is made on first use, whatever order the program's other
// statics are set up in.
std::unique_ptr<Vantor>& instanceSlot() {
    static std::unique_ptr<Vantor> slot;
    return slot;
}

// A member seen as a Manager, or null while it is absent (or is not a manager).
template <class T>
Manager* managerOf(const std::unique_ptr<T>& member) {
    // The branch not taken is discarded at compile time. With a plain if, a member type that is
    // not a Manager would fail to compile, as its pointer does not convert.
    if constexpr (std::is_base_of_v<Manager, T>)
        return member.get();
    else
        return nullptr;
}

template <class T>
void postInitOf(const std::unique_ptr<T>& member) {
    if (Manager* m = managerOf(member)) m->postInit();
}

template <class T>
void updateOf(const std::unique_ptr<T>& member) {
    // The step is 1 at any frame rate: it counts a frame, not a time.
    if (Manager* m = managerOf(member)) m->update(1);
}

template <class T>
void destroyOf(const std::unique_ptr<T>& member) {
    if (Manager* m = managerOf(member)) m->destroy();
}

// "game.json" and "build.json" are objects; anything else reads as absent, so readers of
// their fields never meet an array or a number.
std::optional<Json> readDataObject(const std::string& path) {
    auto value = Utils::decodeJsonFile(path, platform::Directory::Resource);
    if (value && !value->is_object()) {
        platform::log("File error: \"" + path + "\" is not a JSON object");
        return std::nullopt;
    }
    return value;
}

// Rounds up for a of 0 or more and b above 0, as in (7 + 3 - 1) / 3 = 3. Integer division cuts
// towards zero, so negative values would come out wrong; contentAreaFor() passes positive sizes
// only.
long long ceilDiv(long long a, long long b) {
    return (a + b - 1) / b;
}

}  // namespace

Vantor::Vantor() = default;

// An instance whose game never started has made no managers and has nothing to take down; one
// already destroyed is not taken down twice.
Vantor::~Vantor() {
    if (_started && !_destroyed) destroy();
}

// The constructor does no work of its own. The managers, which call instance() themselves, are
// made later in startGame(), when the slot is already filled.
Vantor& Vantor::instance() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_unique<Vantor>();
    return *slot;
}

// References got from instance() before this are no longer valid; the next call makes a new,
// unstarted instance.
void Vantor::resetInstance() {
    instanceSlot().reset();
}

StartupConfig Vantor::contentAreaFor(int pixelWidth, int pixelHeight) {
    StartupConfig config;
    if (pixelWidth <= 0 || pixelHeight <= 0) return config;  // r = 1.5: 480 by 320
    // r = long / short, in portrait. Integer arithmetic keeps exact ratios exact (4:3 must
    // give 360, not 361 from a rounded 480 / 1.333...).
    const long long longSide = std::max(pixelWidth, pixelHeight);
    // Sorting the sides first makes a screen that reports itself in portrait give the same area as
    // in landscape.
    const long long shortSide = std::min(pixelWidth, pixelHeight);
    // The area is at least 480 by 320, and one side grows to fit the screen's shape. 1920 by 1080
    // is longer than 3:2, so the short side stays 320 and the long one is 614400 / 1080, rounded
    // up to 569. 1024 by 768 is squarer, so the long side stays 480 and the short one becomes 360.
    // At exactly 3:2 both divisions give 480 and 320.
    const long long shortUnits = 2 * longSide > 3 * shortSide ? 320 : ceilDiv(480 * shortSide, longSide);
    const long long longUnits = 2 * longSide < 3 * shortSide ? 480 : ceilDiv(320 * longSide, shortSide);
    // Landscape: the long side runs horizontally.
    config.contentWidth = static_cast<float>(longUnits);
    config.contentHeight = static_cast<float>(shortUnits);
    return config;
}

// Accepts 30 or 60 and takes 60 for anything else. The rate is written back each time, so a
// missing or unreadable file is replaced by one that holds a valid value.
int Vantor::readFrameRateFile() {
    int rate = 60;
    if (platform::Storage::isFile("fps", platform::Directory::Documents)) {
        if (auto text = platform::Storage::read("fps", platform::Directory::Documents)) {
            const std::string trimmed = Utils::trimWhitespace(*text);
            double value = 0;
            // The number must use up the whole text: "30.0" is accepted, "60x" is not. Unlike the
            // stream functions, from_chars does not depend on the locale's decimal sign.
            auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
            if (error == std::errc() && end == trimmed.data() + trimmed.size() &&
                (value == 30 || value == 60))
                rate = static_cast<int>(value);
        }
    }
    // A failed write is reported by Storage; the rate still holds for this run.
    (void)platform::Storage::writeAtomically("fps", platform::Directory::Documents, std::to_string(rate));
    return rate;
}

StartupConfig Vantor::configure(std::optional<int> fpsOverride) {
    platform::Native::setStatusBarHidden(true);
    disableSnapshots = false;
    // The splash owns the screen until the game starts; transfers must not show a spinner.
    platform::Native::setBusyIndicator(false);
    // Stays off until postInit() switches it on again; until then setBusyIndicator() does nothing.
    _busyIndicatorEnabled = false;

    StartupConfig config =
        contentAreaFor(platform::Window::screenPixelWidth(), platform::Window::screenPixelHeight());
    platform::Window::setContentSize(config.contentWidth, config.contentHeight);
    // A valid override leaves the file alone, neither read nor written. Any other number is
    // ignored and the file decides.
    if (fpsOverride && (*fpsOverride == 30 || *fpsOverride == 60))
        config.fps = *fpsOverride;
    else
        config.fps = readFrameRateFile();
    platform::Runtime::setFps(config.fps);
    installUnhandledErrorHandler();
    return config;
}

// The handler captures nothing, so it does not depend on the instance and may stay installed after
// resetInstance().
void Vantor::installUnhandledErrorHandler() {
    platform::Runtime::setUnhandledErrorHandler(
        [](const std::string& message, const std::string& stackTrace) {
            Event event("unhandledError", "", {{"errorMessage", message}, {"stackTrace", stackTrace}});
            // Stays false when a listener throws, so the original error is still logged below,
            // after the one about reporting it.
            bool handled = false;
            try {
                handled = EventBus::dispatch(event);
            } catch (const std::exception& e) {
                // A failing error listener must not take the loop down with it.
                platform::log(std::string("Error while reporting an unhandled error: ") + e.what());
            } catch (...) {
                platform::log("Error while reporting an unhandled error");
            }
            if (!handled)
                platform::log("Unhandled error: " + message + (stackTrace.empty() ? "" : "\n" + stackTrace));
        });
}

// A call made while the indicator is disabled is dropped, not kept for later.
void Vantor::setBusyIndicator(bool shown) {
    if (_busyIndicatorEnabled) platform::Native::setBusyIndicator(shown);
}

// Counts transfers that overlap: of two at once, the first to start shows the indicator and the
// last to end hides it.
void Vantor::transferStarted() {
    if (_transfers++ == 0) setBusyIndicator(true);
}

void Vantor::transferEnded() {
    // An end without a start is ignored. A negative count would keep the next transfer from
    // showing the indicator, which needs the count to be exactly 0.
    if (_transfers == 0) return;
    if (--_transfers == 0) setBusyIndicator(false);
}

namespace {

// Where the authority of an address starts and ends (after "scheme://", before a path, query or
// fragment), and where its host starts (after a user name and password, if any).
struct Authority {
    // Offsets into the text, with end one past the last character. The part from host to end still
    // includes a port.
    std::size_t begin, end, host;
};
Authority authorityOf(const std::string& url) {
    const auto scheme = url.find("://");
    const std::size_t begin = scheme == std::string::npos ? 0 : scheme + 3;
    std::size_t end = url.find_first_of("/?#", begin);
    if (end == std::string::npos) end = url.size();
    // Searches backwards from the end of the authority, so an "@" inside a password does not cut
    // the host short and one in the path is not taken for it. The test for 0 keeps the unsigned
    // position from wrapping on empty text.
    const auto at = url.rfind('@', end == 0 ? 0 : end - 1);
    const std::size_t host = at != std::string::npos && at >= begin && at < end ? at + 1 : begin;
    return {begin, end, host};
}

// The address as it may be printed: a user name and password in it become "***".
std::string printable(const std::string& url) {
    const auto a = authorityOf(url);
    if (a.host == a.begin) return url;
    return url.substr(0, a.begin) + "***@" + url.substr(a.host);
}

}  // namespace

// Gives the base address that callers put their paths after, or nothing, which turns the cloud
// off. What comes back is https, or plain http to this machine only.
std::optional<std::string> Vantor::cloudBaseUrl(const std::string& host) {
    std::string url = Utils::trimWhitespace(host);
    if (url.empty()) return std::nullopt;
    // The cast matters: passing a negative char to isspace or iscntrl is undefined, and bytes
    // above 127 are negative where char is signed.
    if (std::any_of(url.begin(), url.end(), [](char c) {
            return std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c));
        })) {
        platform::log("Cloud: the host \"" + printable(url) + "\" contains white space; the cloud is off");
        return std::nullopt;
    }
    // The lower-case copy is for comparing only. The result is built from the address as given,
    // since the case of a path can matter.
    auto lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.rfind("http://", 0) == 0) {
        // The host itself: after any user name and password, up to the port or path ("[::1]"
        // keeps its brackets).
        const std::string rest = lower.substr(authorityOf(lower).host);
        // With the closing bracket missing, find gives npos, and npos + 1 wraps to 0. The name is
        // then empty, matches no loopback form and is refused.
        const std::string name = rest.rfind("[", 0) == 0 ? rest.substr(0, rest.find(']') + 1)
                                                         : rest.substr(0, rest.find_first_of(":/?#"));
        // The digits-and-dots test refuses a name that merely begins with "127.", which could
        // belong to another machine.
        const bool loopback = name == "localhost" || name == "[::1]" ||
                              (name.rfind("127.", 0) == 0 &&
                               name.find_first_not_of("0123456789.") == std::string::npos);
        if (!loopback) {
            platform::log("Cloud: \"" + printable(url) + "\" is plain http to another machine; use https (the cloud is off)");
            return std::nullopt;
        }
    } else if (lower.rfind("https://", 0) != 0) {
        if (lower.find("://") != std::string::npos) {
            platform::log("Cloud: the host \"" + printable(url) + "\" is neither http nor https; the cloud is off");
            return std::nullopt;
        }
        // A bare host name gets https, never plain http.
        url = "https://" + url;
    }
    while (!url.empty() && url.back() == '/') url.pop_back();
    // No slash is left at the end, because callers add paths that begin with one.
    return url;
}

// The first source that is set decides: the override, then the environment variable, then
// game.json. If its address is refused, the cloud is off and the next source is not tried. So an
// empty override switches the cloud off, while an empty environment variable counts as not set.
std::optional<std::string> Vantor::cloudBase() const {
    if (cloudHostOverride) return cloudBaseUrl(*cloudHostOverride);
    if (const char* env = std::getenv("LIDOMERE_CLOUD_HOST"); env && *env) return cloudBaseUrl(env);
    // Before the game starts (the splash) the file has not been read yet.
    const auto game = _started ? Game : readDataObject("game/data/game.json");
    if (game)
        if (auto it = game->find("cloudHost"); it != game->end() && it->is_string())
            return cloudBaseUrl(it->get<std::string>());
    return std::nullopt;
}

void Vantor::postInit() {
    // Without the splash, or in the simulator, the game starts within this call; otherwise it
    // starts later, from the splash's callback.
    if (!showSplash || platform::Native::systemInfo().environment == "simulator") {
        _busyIndicatorEnabled = true;
        startGame();
        return;
    }
    // The pointer is looked up at each query rather than captured, since the splash may not be
    // loaded yet or may be gone by then.
    vantor::Cursor::setSplashActiveQuery([] { return tumbler::Tumbler && tumbler::Tumbler->isActive(); });
    auto& splash = tumbler::load();
    // The splash runs before the game's data is read; its puzzle list comes from the same host.
    if (auto base = cloudBase()) splash.setDefaultPuzzleURL(*base + "/tumbler/puzzles.json");
    splash.build(std::nullopt, [this](const tumbler::Event& event) {
        // The callback hears the splash's other events too; only the end of hiding starts the
        // game.
        if (event.type != "hide" || event.phase != "did") return;
        _busyIndicatorEnabled = true;
        startGame();
    });
}

void Vantor::startGame() {
    // A second call does nothing, so a repeated hide event cannot build the managers twice.
    if (_started) return;
    _started = true;

    snapshotWidth = platform::Window::visibleContentWidth();
    snapshotHeight = platform::Window::visibleContentHeight();

    Utils = std::make_unique<vantor::Utils>();
    Game = readDataObject("game/data/game.json");
    Build = readDataObject("game/data/build.json");
    Device = std::make_unique<vantor::Device>();
    // Without a usable host the services still exist: transfers fail and say so, and errors
    // are still logged and shown.
    const auto base = cloudBase();
    const std::string host = base.value_or("");
    Cloud = std::make_unique<vantor::Cloud>(
        vantor::Cloud::ApiUrl{host + "/cloud/save/upload.php", host + "/cloud/save/download.php"});
    vantor::Error::Params errorParams;
    // Without a base, apiUrl is left as it was rather than set to addresses that lack a host.
    if (base) errorParams.apiUrl = vantor::Error::ApiUrl{host + "/cloud/error/log.php", host + "/cloud/error/download.php"};
    errorParams.onError = [this](const Json& event) { return onError(event); };
    errorParams.onPopup = [this](const std::string& type, const Json& record) {
        // The error service is made before the menu layer, so an error during start-up can arrive
        // here while there is no Frontend.
        if (!Frontend) return;
        // Until the menu layer has an error popup, opening one would leave the layer open over
        // nothing and stop the game.
        const auto names = ScreenRegistry::popupNames();
        if (std::find(names.begin(), names.end(), "error") == names.end()) return;
        Frontend->openPopup("error", Json{{"type", type}, {"error", record}});
    };
    errorParams.disableFileWriting = Device->isNintendoSwitch();
    Error = std::make_unique<vantor::Error>(std::move(errorParams));
    Clipboard = std::make_unique<vantor::Clipboard>();
    Maths = std::make_unique<vantor::Maths>();
    Mouse = std::make_unique<vantor::Mouse>();
    Keyboard = std::make_unique<vantor::Keyboard>();

    // Every manager exists before the first one is post-initialised, so they can reach one another
    // through the instance from that step on.
    createManagers(everyPart());
    // The save loads (and builds the first scene) inside SaveManager's post-initialisation,
    // before the managers after it.
    postInitManagers();

    // Registered after post-initialisation, so no update reaches a manager that is only half set
    // up.
    _frameListener = platform::Runtime::addFrameListener([this] { update(); });

    // Comes before the music starts, so the stored volumes and mutes already hold for its first
    // sound.
    _applySettings();
    startMusic();
    if (AudioManager) {
        _humTimer = platform::Timer::after(1, [this] {
            // A timer that has fired must not be cancelled later, so its id is forgotten before
            // anything else; 0 means none is waiting.
            _humTimer = 0;
            _playBackgroundHum();
        });
    }
    Frontend->showScreen("mainMenu");
}

// A new part has to be listed here as well as made in createManagers(), or startGame() will leave
// it out.
std::set<Vantor::Part> Vantor::everyPart() {
    return {Part::SaveManager, Part::Puzzles,    Part::SceneManager, Part::AudioManager,
            Part::Captions,    Part::Inventory,  Part::Flags,        Part::Settings,
            Part::Camera,      Part::PhotoAlbum, Part::Chapters,     Part::Frontend,
            Part::Hints, Part::KeyboardPlay, Part::CaptionSpeech};
}

// Members of parts not asked for stay null, which is why the rest of the class checks them before
// use. Smaller sets allow a setup with only some of the managers.
void Vantor::createManagers(const std::set<Part>& parts) {
    auto wanted = [&](Part part) { return parts.contains(part); };
    if (wanted(Part::SaveManager)) SaveManager = std::make_unique<vantor::SaveManager>();
    if (wanted(Part::Puzzles)) Puzzles = std::make_unique<vantor::Puzzles>();
    if (wanted(Part::SceneManager)) {
        // The makers return the interfaces SceneCursor and SceneHud, so the concrete cursor and
        // HUD are chosen here. Captions, Inventory and PhotoAlbum get theirs in the same way.
        SceneManager = std::make_unique<vantor::SceneManager>(
            [](const std::shared_ptr<platform::Group>& parent) -> std::unique_ptr<SceneCursor> {
                return std::make_unique<Cursor>(parent);
            },
            [](const std::shared_ptr<platform::Group>& parent) -> std::unique_ptr<SceneHud> {
                return std::make_unique<HUD>(parent);
            });
    }
    if (wanted(Part::AudioManager)) AudioManager = std::make_unique<vantor::AudioManager>();
    if (wanted(Part::Captions)) {
        Captions = std::make_unique<vantor::Captions>(
            [](const std::shared_ptr<platform::Group>& parent, std::string text,
               std::function<void()> onComplete, bool instant) -> std::unique_ptr<CaptionLine> {
                return std::make_unique<Caption>(parent, std::move(text), std::move(onComplete), instant);
            });
    }
    if (wanted(Part::Inventory)) {
        Inventory = std::make_unique<vantor::Inventory>(
            [](const std::shared_ptr<platform::Group>& parent) -> std::unique_ptr<InventoryBar> {
                return std::make_unique<InventoryView>(parent);
            });
    }
    if (wanted(Part::Flags)) Flags = std::make_unique<vantor::Flags>();
    if (wanted(Part::Settings)) Settings = std::make_unique<vantor::Settings>();
    // The Cursor class comes here in the order; it needs no making: the scene manager and the
    // frontend each make their own cursor.
    if (wanted(Part::Camera)) Camera = std::make_unique<vantor::Camera>();
    if (wanted(Part::PhotoAlbum)) {
        PhotoAlbum = std::make_unique<vantor::PhotoAlbum>(
            [](const std::shared_ptr<platform::Group>& parent) -> std::unique_ptr<AlbumPage> {
                return std::make_unique<PhotoAlbumView>(parent);
            },
            [](const std::shared_ptr<platform::Group>& parent, float width, float height, float x,
               float y) -> std::unique_ptr<AlbumPrint> {
                return std::make_unique<Photo>(parent, width, height, x, y);
            });
    }
    if (wanted(Part::Chapters)) Chapters = std::make_unique<vantor::Chapters>();
    if (wanted(Part::Frontend)) Frontend = std::make_unique<vantor::Frontend>();
    if (wanted(Part::Hints)) Hints = std::make_unique<vantor::Hints>();
    if (wanted(Part::KeyboardPlay)) KeyboardPlay = std::make_unique<vantor::KeyboardPlay>();
    if (wanted(Part::CaptionSpeech)) CaptionSpeech = std::make_unique<vantor::CaptionSpeech>();
}

// The order is not that of creation: SceneManager and Puzzles are ready before SaveManager, whose
// step loads the save and builds the first scene.
void Vantor::postInitManagers(bool openFirstScene) {
    postInitOf(SceneManager);
    postInitOf(Puzzles);
    postInitOf(SaveManager);
    // With no SaveManager nothing has opened a scene yet, so an import without saved data does it.
    // Callers that want no scene at all pass false.
    if (openFirstScene && !SaveManager && SceneManager) SceneManager->import(std::nullopt);
    postInitOf(AudioManager);
    postInitOf(Captions);
    postInitOf(Inventory);
    postInitOf(Flags);
    postInitOf(Settings);
    postInitOf(Mouse);
    postInitOf(Camera);
    postInitOf(PhotoAlbum);
    postInitOf(Chapters);
    postInitOf(Frontend);
    postInitOf(Hints);
}

std::optional<Json> Vantor::_setting(const std::string& name) const {
    if (Settings) return Settings->get(name);
    return std::nullopt;
}

namespace {
constexpr double kLargestWindowSide = 16384;
}  // namespace

// A value that is not an array gives nothing, and the caller leaves the window's size alone.
// Otherwise each side is judged by itself: [1280, -1] on a screen of 1920 by 1080 gives 1280 by
// 1080. A side that is missing or not a number also takes the screen's.
std::optional<std::pair<int, int>> Vantor::windowSizeFor(const Json& resolution, int screenWidth,
                                                         int screenHeight) {
    if (!resolution.is_array()) return std::nullopt;
    auto side = [&](std::size_t index, int screen) {
        if (index < resolution.size() && resolution[index].is_number()) {
            double value = resolution[index].get<double>();
            // -1 is the documented "screen size"; zero or negative sizes cannot be a window, and
            // no window is wider than kLargestWindowSide (nor would the conversion be defined).
            if (value > 0) return static_cast<int>(std::min(value, kLargestWindowSide));
        }
        return screen;
    };
    return std::pair{side(0, screenWidth), side(1, screenHeight)};
}

void Vantor::_applySettings() {
    auto fullscreen = _setting("display-fullscreen");
    // Only a stored true gives full screen; an unset or odd value gives a window.
    platform::Window::setFullscreen(fullscreen && fullscreen->is_boolean() && fullscreen->get<bool>());

    if (auto resolution = _setting("display-resolution")) {
        auto size = windowSizeFor(*resolution, platform::Window::screenPixelWidth(),
                                  platform::Window::screenPixelHeight());
        if (size) platform::Window::setSize(size->first, size->second);
    }

    if (!AudioManager) return;
    for (const char* category : {"master", "music", "sfx", "vo", "background"}) {
        auto volume = _setting(std::string("volume-") + category);
        // An unset volume is passed on as an empty value instead of being skipped, so AudioManager
        // hears about each category.
        AudioManager->setVolume(category, volume);
    }
    for (const char* category : {"master", "music", "sfx", "vo", "background"}) {
        // The key is built the other way round from the volume's: "music-muted", but
        // "volume-music". Changing either form would lose what players have stored.
        auto muted = _setting(std::string(category) + "-muted");
        AudioManager->setMuted(category, muted);
    }
}

// Stops, then sets the list, then plays, so a later call reads the file again and starts from the
// new list.
void Vantor::startMusic() {
    if (!AudioManager) return;
    AudioManager->stopMusic();
    AudioManager->setMusicPlaylist(Utils->decodeJsonFile("game/data/music.json"));
    AudioManager->playMusicPlaylist();
}

// Keeps the hum going by starting it again whenever it completes. The first start comes from the
// timer set in startGame().
void Vantor::_playBackgroundHum() {
    if (!AudioManager) return;
    vantor::AudioManager::PlayOptions options;
    options.onComplete = [this] { _playBackgroundHum(); };
    AudioManager->playBackgroundSound("background-hum", options);
}

void Vantor::update() {
    // Input first, so the frame's "input" events come before any manager acts on the frame.
    updateOf(Mouse);
    updateOf(Keyboard);
    updateOf(Captions);
    updateOf(Puzzles);
    updateOf(Inventory);
    updateOf(Flags);
    updateOf(Settings);
    updateOf(SaveManager);
    updateOf(AudioManager);
    updateOf(SceneManager);
    updateOf(Camera);
    updateOf(PhotoAlbum);
    updateOf(Chapters);
    updateOf(Frontend);
    // The two aids come after Captions, SceneManager and Frontend, so they work on the caption,
    // scene and menu of this frame and not of the last.
    updateOf(KeyboardPlay);
    updateOf(CaptionSpeech);
    // Whatever the frame's managers asked to be saved goes to the file once.
    if (SaveManager) SaveManager->endFrame();
}

// Tells the parts to let go, but frees none of the managers; they stay allocated until the
// instance itself goes, so pointers between them hold during the steps below.
void Vantor::destroy() {
    if (_destroyed) return;
    // Set before the work starts, so a call from within one of the steps, or from the destructor
    // later, returns at once.
    _destroyed = true;
    tumbler::unload();
    // Photos and notes still being written land first, so their records are saved with them.
    platform::Background::finishAll();
    // SaveManager goes first, while the managers whose state belongs in the save are still whole.
    destroyOf(SaveManager);
    destroyOf(SceneManager);
    destroyOf(Camera);
    destroyOf(Inventory);
    destroyOf(Flags);
    destroyOf(Settings);
    destroyOf(PhotoAlbum);
    destroyOf(AudioManager);
    destroyOf(Chapters);
    destroyOf(Frontend);
    destroyOf(KeyboardPlay);
    destroyOf(CaptionSpeech);
    // The listener and the timer both hold callbacks that capture this object, so they must not
    // outlive it. An id of 0 means there is nothing to remove.
    if (_frameListener != 0) platform::Runtime::removeFrameListener(_frameListener);
    _frameListener = 0;
    if (_humTimer != 0) platform::Timer::cancel(_humTimer);
    _humTimer = 0;
    // Input listeners hold these objects; release them too, so nothing reaches a freed one.
    destroyOf(Mouse);
    destroyOf(Keyboard);
}

bool Vantor::menuLayerOpen() const {
    return Frontend && Frontend->isOpen();
}

// A static query, so it can be asked without a SceneManager.
bool Vantor::inputBlocked() const {
    return vantor::SceneManager::inputBlocked();
}

// Like the forwarding methods after it, gives an empty answer when the manager is absent, so
// callers may ask before the game has started.
std::shared_ptr<platform::Group> Vantor::gameLayer() const {
    return SceneManager ? SceneManager->getVisual() : nullptr;
}

std::shared_ptr<platform::Group> Vantor::sceneLayer() const {
    return SceneManager ? SceneManager->sceneLayer() : nullptr;
}

void Vantor::performAction(const Json& action) {
    if (SceneManager) SceneManager->performAction(action);
}

void Vantor::hudToFront() {
    if (SceneManager) SceneManager->hudToFront();
}

vantor::Scene* Vantor::currentScene() const {
    return SceneManager ? SceneManager->getCurrentScene() : nullptr;
}

std::optional<std::string> Vantor::currentSceneName() const {
    return SceneManager ? SceneManager->getCurrentSceneName() : std::nullopt;
}

bool Vantor::sceneVisited(const std::string& name) const {
    return SceneManager && SceneManager->hasSceneBeenVisited(name);
}

void Vantor::goToScene(const std::string& name, bool instant, bool dontIncludeInHistory) {
    if (SceneManager) SceneManager->goToScene(name, instant, dontIncludeInHistory);
}

vantor::Cursor* Vantor::cursor() const {
    return SceneManager ? Cursor::of(*SceneManager) : nullptr;
}

std::optional<platform::Point> Vantor::cursorPosition() const {
    const vantor::Cursor* at = cursor();
    // Empty both when there is no cursor and when the cursor has no position to give.
    return at ? at->getPosition() : std::nullopt;
}

void Vantor::save() {
    if (SaveManager) SaveManager->save();
}

std::optional<int> Vantor::playSound(const std::string& id, double volume) {
    return vantor::AudioManager::play(id, volume);
}

bool Vantor::itemCollected(const std::string& id) const {
    return Inventory && Inventory->hasItemBeenCollected(id);
}

// Supplies what the error service adds to an error. Each field goes in only when it is known,
// since an error can come before the scene, the build data or the save exists; whoever reads a
// report must expect gaps.
Json Vantor::onError(const Json&) const {
    Json extra = Json::object();
    if (SceneManager)
        if (auto scene = SceneManager->getCurrentSceneName()) extra["scene"] = *scene;
    if (Build) {
        if (auto it = Build->find("version"); it != Build->end()) extra["version"] = *it;
        if (auto it = Build->find("number"); it != Build->end()) extra["build"] = *it;
    }
    if (SaveManager) extra["save"] = SaveManager->get();
    return extra;
}

void Vantor::sendErrorReport(const Json& error,
                             std::function<void(std::optional<std::string> id)> onComplete) {
    // The save field starts as null, so the payload has the same shape with or without a
    // SaveManager.
    Json payload = {{"time", static_cast<long long>(std::time(nullptr))},
                    {"data", {{"save", nullptr}, {"error", error}}}};
    if (SaveManager) payload["data"]["save"] = SaveManager->get();
    if (Cloud) {
        Cloud->upload(payload, std::move(onComplete));
        // The callback has been moved into the upload, so the fallback below must not run after
        // this.
        return;
    }
    // Without a cloud service the caller is still answered, at once and with no id.
    if (onComplete) onComplete(std::nullopt);
}

// Takes the save out of a report and leaves the other fields as the error. The save travels as
// JSON text inside the JSON: a reply with "time" 5 and "save" holding the text [1] gives an error
// with just the time, and a save that is the array [1]. A save that is not text goes into neither
// part.
std::pair<std::optional<Json>, std::optional<Json>> Vantor::splitErrorReport(const Json& reply) {
    if (!reply.is_object()) return {std::nullopt, std::nullopt};
    Json error = Json::object();
    std::optional<Json> save;
    for (auto it = reply.begin(); it != reply.end(); ++it) {
        if (it.key() == "save") {
            if (it->is_string()) save = Utils::jsonDecode(it->get<std::string>());
        } else {
            error[it.key()] = *it;
        }
    }
    return {std::move(error), std::move(save)};
}

void Vantor::readErrorReport(
    const std::optional<std::string>& id,
    std::function<void(std::optional<Json> error, std::optional<Json> save)> onComplete) {
    // The id may be typed by hand, so blanks around it and its case do not matter: " ab12 " is
    // looked up as "AB12".
    std::string key = id ? Utils::trimWhitespace(*id) : std::string();
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (id && Error) {
        Error->download(key, [onComplete = std::move(onComplete)](std::optional<Json> reply) {
            if (!onComplete) return;
            // A failed download answers with two empty values, the same as a missing id, so the
            // caller cannot tell the two apart.
            if (!reply) {
                onComplete(std::nullopt, std::nullopt);
                return;
            }
            auto [error, save] = splitErrorReport(*reply);
            onComplete(std::move(error), std::move(save));
        });
        return;
    }
    // Reached without an id or without an error service. The callback has not been moved in this
    // case and can still be called.
    if (onComplete) onComplete(std::nullopt, std::nullopt);
}

}  // namespace vantor
