#include "platform/core/Runtime.h"

#include <SDL.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>
#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/Background.h"
#include "platform/core/FrameHooks.h"
#include "platform/core/Prefetch.h"
#include "platform/core/Random.h"
#include "platform/core/TemporaryFolders.h"
#include "platform/core/WindowBackend.h"
#include "platform/input/Input.h"
#include "platform/input/InputSdl.h"
#include "platform/native/Native.h"
#include "platform/native/Speech.h"
#include "platform/net/Http.h"
#include "platform/net/HttpBackend.h"
#include "platform/render/Gl.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/storage/Storage.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

struct FrameListener {
    FrameListenerId id = 0;
    std::function<void()> listener;
};

struct RuntimeState {
    bool initialised = false;
    bool quit = false;
    Options options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool audioOpen = false;
    std::string temporaryDir;

    std::uint64_t frames = 0;
    // The virtual clock restarts its arithmetic at every frame-rate change.
    double baseMs = 0;
    std::uint64_t baseFrame = 0;
    std::uint64_t counterStart = 0;
    double nextFrameMs = 0;

    std::vector<FrameListener> listeners;
    FrameListenerId nextListener = 1;
    Runtime::ErrorHandler errorHandler;
    bool drawHeadlessFrames = true;
    bool headlessWaits = true;
    Runtime::FrameTimer frameTimer;
};

RuntimeState& rt() {
    static RuntimeState s;
    return s;
}

LogSink& logSink() {
    static LogSink sink;
    return sink;
}

std::string envOr(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An XDG base directory, or the fallback under $HOME; relative XDG values are invalid and ignored.
std::string xdgDir(const char* variable, const char* homeFallback) {
    std::string value = envOr(variable);
    if (!value.empty() && value.front() == '/') return value + "/lidomere";
    std::string home = envOr("HOME");
    if (home.empty()) home = "/tmp";
    return home + "/" + homeFallback + "/lidomere";
}

std::string executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
}

bool makeDirectories(const std::string& path, std::string* error) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) {
        if (error) *error = "File error: cannot create the directory " + path;
        return false;
    }
    return true;
}

// A build keeps its resources in res/ beside the executable; an installed game keeps them in
// share/lidomere/ of the same prefix, found from the executable so a moved prefix still works.
std::string defaultResourceDir() {
    const std::string exe = executableDir();
    std::error_code ec;
    if (fs::is_directory(exe + "/res", ec)) return exe + "/res";
    const fs::path installed = fs::path(exe).parent_path() / "share" / "lidomere";
    if (fs::is_directory(installed, ec)) return installed.string();
    return exe + "/res";
}

bool setUpStorage(const Options& options, std::string* error) {
    auto& s = rt();
    std::string resource = options.resourceDir.empty() ? defaultResourceDir() : options.resourceDir;
    std::string documents =
        options.documentsDir.empty() ? xdgDir("XDG_DATA_HOME", ".local/share") : options.documentsDir;
    std::string caches = xdgDir("XDG_CACHE_HOME", ".cache");
    if (!makeDirectories(documents, error) || !makeDirectories(caches, error)) return false;
    detail::removeLeftoverTemporaryFolders("/tmp");
    // mkdtemp gives a fresh folder nobody else can have prepared for us.
    char templ[] = "/tmp/lidomere-XXXXXX";
    if (!::mkdtemp(templ)) {
        if (error) *error = "File error: cannot create a temporary directory under /tmp";
        return false;
    }
    s.temporaryDir = templ;
    detail::claimTemporaryFolder(s.temporaryDir);
    Storage::setDirectory(Directory::Resource, fs::absolute(resource).lexically_normal().string());
    Storage::setDirectory(Directory::Documents, fs::absolute(documents).lexically_normal().string());
    Storage::setDirectory(Directory::Temporary, s.temporaryDir);
    Storage::setDirectory(Directory::Caches, fs::absolute(caches).lexically_normal().string());
    return true;
}

double realMs() {
    auto& s = rt();
    auto ticks = SDL_GetPerformanceCounter() - s.counterStart;
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

void removeTemporaryDir() {
    auto& s = rt();
    if (s.temporaryDir.empty()) return;
    std::error_code ec;
    fs::remove_all(s.temporaryDir, ec);
    s.temporaryDir.clear();
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A failed start leaves nothing behind, not even the temporary folder.
void fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    removeTemporaryDir();
}

// Mesa loads its GL driver by itself and unloads it again when the context goes, before the
// sanitizer builds' leak checker looks at what is left: the driver's own leftovers then come
// from an unknown module and cannot be told from ours. Kept loaded to the end, it is named, and
// tools/lsan.supp ignores it by that name.
void keepGlDriverLoaded() {
    std::vector<std::string> drivers;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string::npos)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    for (const auto& driver : drivers) ::dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void closeWindow() {
    auto& s = rt();
    if (s.context) SDL_GL_DeleteContext(s.context);
    if (s.window) SDL_DestroyWindow(s.window);
    s.context = nullptr;
    s.window = nullptr;
    detail::windowDetach();
}

void pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            Runtime::quit();
            continue;
        }
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                Runtime::quit();
                continue;
            }
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESIZED) {
                detail::windowRefresh();
                continue;
            }
        }
        detail::runGuarded([&event] { detail::handleSdlEvent(event); });
    }
}

void runFrameListeners() {
    auto& s = rt();
    std::vector<FrameListenerId> ids;
    ids.reserve(s.listeners.size());
    for (const auto& l : s.listeners) ids.push_back(l.id);
    for (FrameListenerId id : ids) {
        // Copied so a listener that removes itself keeps running to its end.
        std::function<void()> listener;
        for (const auto& l : s.listeners)
            if (l.id == id) listener = l.listener;
        if (listener) detail::runGuarded(listener);
    }
}

void waitForNextFrame() {
    auto& s = rt();
    double frameMs = 1000.0 / s.options.fps;
    double now = realMs();
    if (s.nextFrameMs <= 0 || now - s.nextFrameMs > frameMs) s.nextFrameMs = now;  // fell behind
    s.nextFrameMs += frameMs;
    double wait = s.nextFrameMs - now;
    if (wait >= 1) SDL_Delay(static_cast<Uint32>(wait));
}

}  // namespace

void log(const std::string& line) {
    if (logSink()) {
        logSink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::move(logSink());
    logSink() = std::move(sink);
    return previous;
}

namespace {

// Pictures, sounds and the GL driver's copies of textures are blocks of megabytes that come
// and go with the scenes. The C library's default lets such blocks into the shared heap once
// one has been freed, where the holes they leave are never given back, so a long game kept
// every scene it passed through. A fixed threshold keeps each of them in mappings of its own,
// which go back to the system when freed.
void keepLargeBlocksApart() {
    static bool done = false;
    if (done) return;
    done = true;
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

}  // namespace

bool Runtime::init(const Options& options, std::string* error) {
    auto& s = rt();
    if (s.initialised) {
        if (error) *error = "The platform runtime is already running";
        return false;
    }
    s.options = options;
    // SDL learns the CPU's features on first use without a lock, and marks them learnt before it
    // has read them: a thread arriving meanwhile records a CPU without SSE2 for the rest of the
    // run, and SDL then has no audio converters ("No conversion from source format to float
    // available" for every sound). The decode threads below arrive together, so SDL learns them
    // here first, while this is the only thread.
    SDL_SIMDGetAlignment();
    keepLargeBlocksApart();
    if (s.options.fps != 30 && s.options.fps != 60) s.options.fps = 60;
    s.quit = false;
    s.drawHeadlessFrames = true;
    s.headlessWaits = true;
    s.frames = 0;
    s.baseMs = 0;
    s.baseFrame = 0;
    s.nextFrameMs = 0;

    if (!setUpStorage(s.options, error)) return false;
    // The pictures the last start showed first are decoded while the window and driver start.
    if (s.options.rememberStartPictures) detail::beginStartList(s.options.startPictureList);
    // Should the start fail below, its decode threads stop with it.
    struct StopDecodesOnFailure {
        bool started = false;
        ~StopDecodesOnFailure() {
            if (!started) detail::stopDecodePool();
        }
    } decodes;
    Native::setProfile(s.options.device);
    Random::seed(s.options.seed ? *s.options.seed
                                : static_cast<std::uint64_t>(std::time(nullptr)) ^
                                      (static_cast<std::uint64_t>(::getpid()) << 32));

    if (s.options.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Left to itself SDL tries every video driver in turn: those that cannot work print lines
    // of their own (Wayland's library complains about XDG_RUNTIME_DIR) before we can say
    // anything. So the environment's display picks the driver, unless SDL_VIDEODRIVER does.
    const std::string x11Display = environment("DISPLAY");
    if (!s.options.headless && environment("SDL_VIDEODRIVER").empty()) {
        if (x11Display.empty() && environment("WAYLAND_DISPLAY").empty()) {
            fail(error,
                 "No display available: neither DISPLAY nor WAYLAND_DISPLAY is set. Run with --headless "
                 "to render offscreen.");
            return false;
        }
        if (environment("WAYLAND_DISPLAY").empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::string why = SDL_GetError();
        const std::string which = x11Display.empty() ? std::string() : " on the X display \"" + x11Display + "\"";
        fail(error, s.options.headless ? "Could not start the offscreen video driver: " + why
                                       : "No display available" + which + " (" + why +
                                             "). Run with --headless to render offscreen.");
        SDL_Quit();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!s.options.headless && driver && std::string(driver) == "offscreen") {
        // An inherited SDL_VIDEODRIVER would otherwise open an invisible window and look hung.
        fail(error,
             "No display available: the offscreen video driver was selected. Run with --headless to "
             "render offscreen.");
        SDL_Quit();
        return false;
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | (s.options.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
    s.window =
        SDL_CreateWindow(s.options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, s.options.windowWidth), std::max(1, s.options.windowHeight), flags);
    if (!s.window) {
        fail(error, std::string("Could not open the window: ") + SDL_GetError());
        SDL_Quit();
        return false;
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        fail(error, std::string("Could not create an OpenGL 3.3 core context: ") + SDL_GetError());
        closeWindow();
        SDL_Quit();
        return false;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    keepGlDriverLoaded();
    SDL_GL_SetSwapInterval(s.options.headless ? 0 : 1);
    detail::windowAttach(s.window, s.options.headless, s.options.windowWidth, s.options.windowHeight);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Native::setRendererName(renderer ? renderer : "");

    std::string renderError;
    if (!detail::rendererInit(s.options.headless, &renderError)) {
        fail(error, "The graphics driver cannot run the renderer: " + renderError);
        closeWindow();
        SDL_Quit();
        return false;
    }

    s.audioOpen = false;
    if (s.options.audio) {
        std::string audioError;
        s.audioOpen = detail::audioInit(&audioError);
        if (!s.audioOpen && detail::audioLibraryMissing())
            log("Audio error: " + audioError + ", so the game plays without sound");
        else if (!s.audioOpen)
            log("Audio error: no sound device could be opened, so the game plays without sound (" +
                (audioError.empty() ? std::string("no audio device") : audioError) + ")");
    }
    detail::gamepadsExpect(s.options.headless);
    s.counterStart = SDL_GetPerformanceCounter();
    s.initialised = true;
    decodes.started = true;
    return true;
}

void Runtime::shutdown() {
    auto& s = rt();
    if (!s.initialised) return;
    // Files still being written are finished, so nothing handed over is lost.
    Background::shutdown();
    Prefetch::shutdown();
    detail::stopDecodePool();
    detail::endStartList();
    detail::clearTimersAndTweens();
    s.listeners.clear();
    if (s.audioOpen) detail::audioShutdown();
    s.audioOpen = false;
    detail::httpShutdown();
    detail::rendererShutdown();
    detail::gamepadsShutdown();
    Speech::shutdown();
    closeWindow();
    SDL_Quit();
    removeTemporaryDir();
    s.initialised = false;
}

bool Runtime::isInitialised() {
    return rt().initialised;
}
const Options& Runtime::options() {
    return rt().options;
}

void Runtime::run() {
    while (rt().initialised && !rt().quit) step();
}

void Runtime::step() {
    auto& s = rt();
    if (!s.initialised) return;
    ++s.frames;
    const double started = realMs();
    double now = nowMs();
    pollEvents();
    detail::runGuarded([] { Input::pump(); });
    // The virtual clock does not wait for a worker, so it is waited for here instead.
    Background::poll(s.options.headless && s.headlessWaits);
    Prefetch::poll();
    detail::runDueTimers(now);
    detail::runTweens(now);
    detail::runGuarded([] { Audio::poll(); });
    // Transfers started before the first frame (the splash's puzzle list) begin with the
    // second: their first step (name lookup, the secure connection's set-up) is no part of
    // what the first frame shows.
    if (s.frames > 1) {
        const bool wait = s.options.headless && s.headlessWaits;
        detail::runGuarded([wait] { detail::httpPoll(wait); });
    }
    runFrameListeners();
    // One picture decoded ahead a frame goes to the GPU, so that the frame that first shows it
    // does not have to; not in the first frame, which the whole start-up waits for, nor while
    // read-ahead is held (a cross-fade's frames).
    if (s.frames > 1 && !Prefetch::holding()) detail::uploadPrefetchedTexture();
    // Offscreen, a frame nobody looks at need not be drawn; captures draw what they save.
    if (s.drawHeadlessFrames || !s.options.headless || s.frameTimer) {
        detail::renderStage();
        detail::presentFrame();
    }
    if (s.frames == 1) {
        detail::endStartList();
        // Controllers already plugged in arrive as "added" events at the next poll.
        detail::gamepadsInit(s.options.headless);
    }
    if (s.frameTimer) {
        // The time of the work done, not of handing it to the driver.
        glFinish();
        auto timer = s.frameTimer;
        detail::runGuarded([&] { timer(s.frames, realMs() - started); });
    }
    if (!s.options.headless) waitForNextFrame();
}

void Runtime::setHeadlessFrameDrawing(bool draw) {
    rt().drawHeadlessFrames = draw;
}

void Runtime::setHeadlessBackgroundWaits(bool wait) {
    rt().headlessWaits = wait;
}

bool Runtime::headlessFrameDrawing() {
    return rt().drawHeadlessFrames;
}

void Runtime::setFrameTimer(FrameTimer timer) {
    rt().frameTimer = std::move(timer);
}

void Runtime::quit() {
    rt().quit = true;
}
bool Runtime::quitRequested() {
    return rt().quit;
}

FrameListenerId Runtime::addFrameListener(std::function<void()> listener) {
    auto& s = rt();
    FrameListenerId id = s.nextListener++;
    s.listeners.push_back(FrameListener{id, std::move(listener)});
    return id;
}

void Runtime::removeFrameListener(FrameListenerId id) {
    std::erase_if(rt().listeners, [id](const FrameListener& l) { return l.id == id; });
}

double Runtime::nowMs() {
    const auto& s = rt();
    if (!s.initialised) return 0;
    if (s.options.headless)
        return s.baseMs + static_cast<double>(s.frames - s.baseFrame) * 1000.0 / s.options.fps;
    return realMs();
}

std::uint64_t Runtime::frameCount() {
    return rt().frames;
}
int Runtime::fps() {
    return rt().options.fps;
}

void Runtime::setFps(int fps) {
    if (fps != 30 && fps != 60) return;
    auto& s = rt();
    if (s.initialised) {
        s.baseMs = nowMs();
        s.baseFrame = s.frames;
    }
    s.options.fps = fps;
    s.nextFrameMs = 0;
}

void Runtime::setUnhandledErrorHandler(ErrorHandler handler) {
    rt().errorHandler = std::move(handler);
}

void Runtime::reportUnhandled(const std::string& message, const std::string& stackTrace) {
    auto handler = rt().errorHandler;
    if (handler) {
        try {
            handler(message, stackTrace);
            return;
        } catch (...) {
            log("Unhandled error: the error handler itself failed");
        }
    }
    log("Unhandled error: " + message);
    if (!stackTrace.empty()) log(stackTrace);
}

std::string Runtime::stackTrace() {
    void* frames[48];
    int count = ::backtrace(frames, 48);
    char** symbols = ::backtrace_symbols(frames, count);
    std::string out;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i) {
        std::string line = symbols ? symbols[i] : "?";
        // "module(mangled+0x1f) [0x...]": demangle the name part where there is one.
        auto open = line.find('('), plus = line.find('+', open == std::string::npos ? 0 : open);
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            std::string mangled = line.substr(open + 1, plus - open - 1);
            int status = 0;
            char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
            if (status == 0 && demangled) line = line.substr(0, open + 1) + demangled + line.substr(plus);
            std::free(demangled);
        }
        if (!out.empty()) out += '\n';
        out += line;
    }
    std::free(symbols);
    return out;
}

}  // namespace platform
