// The game's entry point: command line, platform, application object, frame loop.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/display/Capture.h"
#include "platform/display/Node.h"
#include "platform/storage/Storage.h"
#include "platform/testcard/TestCard.h"
#include "vantor/autoplay/Autoplay.h"
#include "vantor/core/CommandLine.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/FrameStats.h"
#include "vantor/core/Vantor.h"

namespace fs = std::filesystem;

namespace {

bool emptyFolder(const std::string& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!ec) fs::create_directories(dir, ec);
    if (ec) {
        std::cerr << "lidomere: cannot empty \"" << dir << "\": " << ec.message() << "\n";
        return false;
    }
    return true;
}

// Storage only writes inside its own folders, so the picture goes to the temporary folder
// first and is then copied to wherever the command line asked.
bool saveScreenshot(const std::string& file) {
    const std::string temporary = "screenshot-" + std::to_string(::getpid()) + ".png";
    platform::Capture::SaveOptions options;
    options.format = platform::Capture::Format::Png;
    if (!platform::Capture::save(platform::Stage::root(), temporary, platform::Directory::Temporary, options))
        return false;
    auto from = platform::Storage::pathFor(temporary, platform::Directory::Temporary);
    std::error_code ec;
    if (from) fs::copy_file(*from, file, fs::copy_options::overwrite_existing, ec);
    (void)platform::Storage::remove(temporary, platform::Directory::Temporary);
    if (!from || ec) {
        platform::log("File error: cannot write the screenshot \"" + file + "\"" +
                      (ec ? ": " + ec.message() : ""));
        return false;
    }
    platform::log("Screenshot saved to " + file);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto line = vantor::CommandLine::parse(argc, argv, error);
    if (!line) {
        std::cerr << error << "\n";
        return 2;
    }
    if (line->help) {
        std::cout << vantor::CommandLine::usage();
        return 0;
    }
    if (line->helpAutoplay) {
        std::cout << vantor::Autoplay::help();
        return 0;
    }
    if (!line->frameStatsFile.empty()) vantor::FrameStats::start();
    // The script is read before the game starts, so a mistake in it costs no start-up.
    std::optional<vantor::Autoplay> autoplay;
    if (!line->autoplayFile.empty()) {
        autoplay = vantor::Autoplay::load(line->autoplayFile, error);
        if (!autoplay) {
            std::cerr << error << "\n";
            return 1;
        }
    }
    if (line->freshDocuments && !emptyFolder(line->documentsDir)) return 1;

    const bool splash = line->splash.value_or(!autoplay);
    auto options = line->platformOptions();
    // The splash's first frame shows its own pictures, the main menu's the menu and the scene
    // behind it: a start of the one kind must not decode the other's.
    if (splash) options.startPictureList = "start-pictures-splash.txt";
    if (!platform::Runtime::init(options, &error)) {
        std::cerr << "lidomere: " << error << "\n";
        return 1;
    }
    vantor::Vantor::cloudHostOverride = line->cloudHost;
    vantor::Vantor::configure(line->fps);
    vantor::Vantor::showSplash = splash;
    if (!line->testcard) vantor::Vantor::instance().postInit();
    // While the game draws nothing of its own yet, the test card shows that the display works.
    if (line->testcard || platform::Stage::root()->numChildren() == 0)
        platform::buildTestCard(platform::Stage::root());

    bool screenshotFailed = false;
    if (line->quitAfterFrames || line->screenshotAfterFrames) {
        const std::uint64_t start = platform::Runtime::frameCount();
        // Outside the listener: the loop may call a copy of it.
        static bool shot = false;
        platform::Runtime::addFrameListener([&line, &screenshotFailed, start] {
            const std::uint64_t frames = platform::Runtime::frameCount() - start;
            if (line->screenshotAfterFrames && !shot && frames >= *line->screenshotAfterFrames) {
                shot = true;
                if (!saveScreenshot(line->screenshotFile)) screenshotFailed = true;
            }
            if (line->quitAfterFrames && frames >= *line->quitAfterFrames) platform::Runtime::quit();
        });
        if (line->quitAfterFrames == 0u) platform::Runtime::quit();
    }

    int autoplayStatus = 0;
    if (autoplay)
        autoplayStatus = autoplay->run();
    else
        platform::Runtime::run();

    bool statsFailed = !line->frameStatsFile.empty() && !vantor::FrameStats::write(line->frameStatsFile);
    vantor::Vantor::instance().destroy();
    vantor::Vantor::resetInstance();
    vantor::EventBus::clear();
    platform::Runtime::shutdown();
    return screenshotFailed || statsFailed || autoplayStatus != 0 ? 1 : 0;
}
