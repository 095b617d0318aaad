/*
 * Checks how the device service sorts a machine into systems, stores and kinds from what the
 * platform layer reports. A test sets a simulated profile or a hand-built system record first and
 * then asks the same device object, which answers from the record current at that moment. That
 * record is shared by the whole process, so the fixture puts the desktop profile back after each
 * test. Further tests read the full information record with a graphics driver running, and look
 * for the Steam library in a temporary build folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/native/Native.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/lib/Device.h"

using vantor::Device;
using vantor::Json;

namespace {

class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override { platform::Native::setProfile("desktop"); }

    // Sets only these four fields and leaves the others at their defaults. The default arguments
    // describe a physical device without a store, so a test names only what its predicate depends
    // on.
    static platform::SystemInfo info(std::string os, std::string model, std::string store = "none",
                                     std::string environment = "device") {
        platform::SystemInfo i;
        i.platform = std::move(os);
        i.model = std::move(model);
        i.targetStore = std::move(store);
        i.environment = std::move(environment);
        return i;
    }

    // Built before a test sets its profile, so the tests also require that nothing about the
    // system is fixed at construction.
    Device device;
};

struct ProfileCase {
    std::string profile;
    bool desktop, web, mobile, ios, nintendoSwitch, google;
    std::string store;
};

// The parameter interface is added to the shared fixture instead of deriving from TestWithParam,
// which would bring in a second Test base class.
class DeviceProfileTest : public DeviceTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(DeviceProfileTest, ClassifiesTheSimulatedProfile) {
    const auto& c = GetParam();
    platform::Native::setProfile(c.profile);
    EXPECT_EQ(device.isDesktop(), c.desktop);
    EXPECT_EQ(device.isWeb(), c.web);
    EXPECT_EQ(device.isMobile(), c.mobile);
    EXPECT_EQ(device.isIOS(), c.ios);
    EXPECT_EQ(device.isNintendoSwitch(), c.nintendoSwitch);
    EXPECT_EQ(device.isConsole(), c.nintendoSwitch);
    EXPECT_EQ(device.isGoogle(), c.google);
    EXPECT_EQ(device.getTargetStore(), c.store);
    EXPECT_FALSE(device.isSimulator());
    EXPECT_FALSE(device.isSteam());
}

// The flags read desktop, web, mobile, ios, switch, google. The tablet row therefore expects
// mobile and ios with the store "apple", while the phone row expects mobile and google with the
// store "google".
INSTANTIATE_TEST_SUITE_P(
    Device, DeviceProfileTest,
    ::testing::Values(ProfileCase{"desktop", true, false, false, false, false, false, "none"},
                      ProfileCase{"phone", false, false, true, false, false, true, "google"},
                      ProfileCase{"tablet", false, false, true, true, false, false, "apple"},
                      ProfileCase{"web", false, true, false, false, false, false, "none"},
                      // The console answers "nintendo" whatever its platform reports.
                      ProfileCase{"switch", false, false, false, false, true, false, "nintendo"}),
    [](const auto& p) { return p.param.profile; });

TEST_F(DeviceTest, OperatingSystemPredicates) {
    // Neither this model nor the next is the literal "Desktop", yet both records must count as
    // desktops.
    platform::Native::setSystemInfo(info("macos", "MacBookPro18,1"));
    EXPECT_TRUE(device.isOSX());
    EXPECT_TRUE(device.isDesktop());
    platform::Native::setSystemInfo(info("win32", "PC"));
    EXPECT_TRUE(device.isWindows());
    EXPECT_TRUE(device.isDesktop());
    // The Android test ignores case; a phone model alone does not make a desktop.
    platform::Native::setSystemInfo(info("Android", "Nexus 5"));
    EXPECT_TRUE(device.isAndroid());
    EXPECT_TRUE(device.isMobile());
    EXPECT_FALSE(device.isDesktop());
    // The "Desktop" model counts as a desktop even in a browser.
    platform::Native::setSystemInfo(info("html5", "Desktop", "none", "browser"));
    EXPECT_TRUE(device.isDesktop());
    EXPECT_TRUE(device.isWeb());
    platform::Native::setSystemInfo(info("linux", "Desktop"));
    EXPECT_TRUE(device.isLinux());
    EXPECT_TRUE(device.isReal());
    EXPECT_EQ(device.platformKind(), Device::Platform::Linux);
}

// The environment alone makes a simulator, while mobile still follows the system: ios in a
// simulator is mobile, linux in a simulator is not.
TEST_F(DeviceTest, SimulatedPhoneIsASimulatorAndMobileByItsReportedSystem) {
    platform::Native::setSystemInfo(info("ios", "iPhone", "apple", "simulator"));
    EXPECT_TRUE(device.isSimulator());
    EXPECT_FALSE(device.isReal());
    EXPECT_TRUE(device.isMobile());
    platform::Native::setSystemInfo(info("linux", "Desktop", "none", "simulator"));
    EXPECT_TRUE(device.isSimulator());
    EXPECT_FALSE(device.isMobile());
}

TEST_F(DeviceTest, ModelAndStorePredicates) {
    struct Case {
        platform::SystemInfo info;
        // Each row sets all eight flags by position, so a predicate that answers true too widely
        // fails as well as one that misses its model.
        bool kindle, iPad, iPhone, amazonTV, appleTV, tv, amazon, appleStore;
    };
    // Three different model names count as a Kindle, while AFTB, with the same system and store,
    // counts as a TV instead. Only the model can separate them.
    const Case cases[] = {
        {info("android", "KFTT", "amazon"), true, false, false, false, false, false, true, false},
        {info("android", "Kindle Fire", "amazon"), true, false, false, false, false, false, true, false},
        {info("android", "WFJWI", "amazon"), true, false, false, false, false, false, true, false},
        {info("android", "AFTB", "amazon"), false, false, false, true, false, true, true, false},
        {info("tvos", "AppleTV", "apple"), false, false, false, false, true, true, false, true},
        {info("ios", "iPhone", "apple"), false, false, true, false, false, false, false, true},
        {info("ios", "iPad", "apple"), false, true, false, false, false, false, false, true},
        // An iOS device off the Apple store is not counted as an iPhone.
        {info("ios", "iPhone", "none"), false, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        platform::Native::setSystemInfo(c.info);
        SCOPED_TRACE(c.info.platform + " " + c.info.model + " " + c.info.targetStore);
        EXPECT_EQ(device.isKindle(), c.kindle);
        EXPECT_EQ(device.isIPad(), c.iPad);
        EXPECT_EQ(device.isIPhone(), c.iPhone);
        EXPECT_EQ(device.isAmazonTV(), c.amazonTV);
        EXPECT_EQ(device.isAppleTV(), c.appleTV);
        EXPECT_EQ(device.isTV(), c.tv);
        EXPECT_EQ(device.isAmazon(), c.amazon);
        EXPECT_EQ(device.isAppleStore(), c.appleStore);
        // Also holds for the AFTB row, which runs android and is a TV: an Amazon TV is not counted
        // as an Android TV.
        EXPECT_FALSE(device.isAndroidTV());
    }
}

TEST_F(DeviceTest, ArchitectureAndRendererLists) {
    auto i = info("linux", "Desktop");
    // The system stays linux, so the answers come from the architecture text. The two lists must
    // not overlap although their names are close: x86_64 belongs here and x64 to the other.
    for (const char* a : {"i386", "x86_64", "ppc", "ppc64"}) {
        i.architecture = a;
        platform::Native::setSystemInfo(i);
        EXPECT_TRUE(device.architectureIsOSX()) << a;
        EXPECT_FALSE(device.architectureIsWindows()) << a;
    }
    for (const char* a : {"x86", "x64", "IA64", "ARM"}) {
        i.architecture = a;
        platform::Native::setSystemInfo(i);
        EXPECT_TRUE(device.architectureIsWindows()) << a;
        EXPECT_FALSE(device.architectureIsOSX()) << a;
    }
    i.architecture = "arm64";
    i.renderer = "Intel(R) HD Graphics 3000";
    platform::Native::setSystemInfo(i);
    EXPECT_FALSE(device.architectureIsOSX());
    EXPECT_TRUE(device.willGPUHaveIssuesWithCaptures());
    i.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    // The record is a local copy, so it has to be set again after each change before the device
    // sees it.
    platform::Native::setSystemInfo(i);
    EXPECT_FALSE(device.willGPUHaveIssuesWithCaptures());
}

TEST_F(DeviceTest, RawReadersPassThePlatformValuesThrough) {
    auto i = info("android", "Pixel 7", "google");
    i.architecture = "arm64";
    i.apiLevel = 33;
    platform::Native::setSystemInfo(i);
    EXPECT_EQ(device.getPlatform(), "android");
    EXPECT_EQ(device.getModel(), "Pixel 7");
    EXPECT_EQ(device.getArchitecture(), "arm64");
    EXPECT_EQ(device.getEnvironment(), "device");
    EXPECT_EQ(device.getAPILevel(), 33);
    auto record = device.getInfo();
    EXPECT_EQ(record.value("model", ""), "Pixel 7");
    EXPECT_EQ(record.value("androidApiLevel", 0), 33);
}

// The record of every profile, with the real driver behind it: the game's identity from
// build.json, the texture limits and the driver's strings, and the values only some systems have.
TEST_F(DeviceTest, InfoRecordHoldsTheGameTheMachineAndTheDriver) {
    // Must come before the record is read, since the texture limits and GL strings need a live
    // driver.
    testsupport::ensureRuntime();
    std::ifstream buildFile(std::string(LIDOMERE_TEST_SOURCE_DIR) + "/game/data/build.json");
    const Json build = Json::parse(buildFile);
    struct Case {
        const char* profile;
        bool android, appleExtras;
    };
    for (const Case& c : {Case{"desktop", false, false}, Case{"phone", true, false}, Case{"tablet", false, true},
                          Case{"web", false, false}, Case{"switch", false, false}}) {
        SCOPED_TRACE(c.profile);
        platform::Native::setProfile(c.profile);
        const auto system = platform::Native::systemInfo();
        // Indexing a const Json with a missing key is undefined, so keys that only some systems
        // have go through contains or value first.
        const Json record = device.getInfo();
        EXPECT_EQ(record["appName"], "Lidomere");
        EXPECT_EQ(record["appVersionString"], build["version"]);
        EXPECT_EQ(record["architectureInfo"], system.architecture);
        EXPECT_EQ(record["build"], platform::Native::buildIdentifier());
        EXPECT_EQ(record["bundleID"], "org.lidomere.Lidomere");
        EXPECT_EQ(record["platform"], system.platform);
        EXPECT_EQ(record["model"], system.model);
        EXPECT_EQ(record["targetAppStore"], system.targetStore);
        // A GL 3.3 driver offers at least these.
        EXPECT_GE(record.value("maxTextureSize", 0), 1024);
        EXPECT_GE(record.value("maxTextureUnits", 0), 16);
        EXPECT_TRUE(record["textureMemoryUsed"].is_number_unsigned());
        EXPECT_EQ(record["shaderPrecision"], "highp");
        for (const char* key : {"GL_VENDOR", "GL_RENDERER", "GL_VERSION", "GL_SHADING_LANGUAGE_VERSION"})
            EXPECT_FALSE(record.value(key, "").empty()) << key;
        EXPECT_EQ(record["GL_RENDERER"], system.renderer);

        // An equality, so the key must be present on the phone and absent on the other four
        // profiles.
        EXPECT_EQ(record.contains("androidApiLevel"), c.android);
        if (c.android) {
            EXPECT_EQ(record["androidApiLevel"], system.apiLevel);
            // The code is text made from the number, so 12 in the file would be expected as "12".
            // A build number stored as text in the file would throw here.
            EXPECT_EQ(record["androidAppVersionCode"], std::to_string(build["number"].get<int>()));
            EXPECT_EQ(record["androidAppPackageName"], "org.lidomere.Lidomere");
        }
        EXPECT_EQ(record.contains("identifierForVendor"), c.appleExtras);
        if (c.appleExtras) {
            EXPECT_FALSE(record.value("identifierForVendor", "").empty());
            for (const char* key : {"reduceMotion", "reduceTransparency", "screenReaderRunning"})
                EXPECT_TRUE(record[key].is_boolean()) << key;
        }
    }
    // macOS carries the same extras as iOS.
    auto mac = info("macos", "Desktop");
    // The model is "Desktop" here, so the extras must follow the system name and not the kind of
    // device.
    platform::Native::setSystemInfo(mac);
    EXPECT_TRUE(device.getInfo().contains("identifierForVendor"));
}

TEST(DeviceSteam, LibraryPathPerOperatingSystem) {
    using P = Device::Platform;
    // Two components go on macOS: /Games/Lidomere.app/Contents/Resources is cut to
    // /Games/Lidomere.app before Plugins is added. Windows and Linux lose one, so
    // /opt/lidomere/res is cut to /opt/lidomere. The separator is an argument, which lets Windows
    // paths be tested on any host.
    EXPECT_EQ(Device::steamLibraryPath(P::OSX, "/Games/Lidomere.app/Contents/Resources", '/'),
              "/Games/Lidomere.app/Plugins/libsteam_api.dylib");
    EXPECT_EQ(Device::steamLibraryPath(P::Windows, "C:\\Games\\Lidomere\\res", '\\'),
              "C:\\Games\\Lidomere\\steam_api.dll");
    EXPECT_EQ(Device::steamLibraryPath(P::Linux, "/opt/lidomere/res", '/'), "/opt/lidomere/libsteam_api.so");
    // The trailing separator must not count as a component, or the library would be looked for
    // inside res.
    EXPECT_EQ(Device::steamLibraryPath(P::Linux, "/opt/lidomere/res/", '/'), "/opt/lidomere/libsteam_api.so");
    // A path without a separator has no component to strip: the library is looked for inside
    // it, never at the root of the file system.
    EXPECT_EQ(Device::steamLibraryPath(P::Windows, "res", '\\'), "res\\steam_api.dll");
    EXPECT_EQ(Device::steamLibraryPath(P::Linux, "res", '/'), "res/libsteam_api.so");
    // The first cut leaves "Contents", which has no separator left, so the second cut does nothing
    // and Plugins goes inside it.
    EXPECT_EQ(Device::steamLibraryPath(P::OSX, "Contents/Resources", '/'), "Contents/Plugins/libsteam_api.dylib");
    EXPECT_EQ(Device::steamLibraryPath(P::Web, "/opt/lidomere/res", '/'), std::nullopt);
    EXPECT_EQ(Device::steamLibraryPath(P::Switch, "/opt/lidomere/res", '/'), std::nullopt);
}

// A build folder with its resource directory, and the store library put beside it or not.
class DeviceSteamTest : public DeviceTest {
protected:
    // Makes res inside a temporary root the resource directory. On Linux one component is
    // stripped, so the library is looked for in the root itself.
    void SetUp() override {
        _oldResources = platform::Storage::directory(platform::Directory::Resource);
        _root = testsupport::makeTempDir("steam");
        std::filesystem::create_directories(_root + "/res");
        platform::Storage::setDirectory(platform::Directory::Resource, _root + "/res");
    }
    void TearDown() override {
        // Restored before the folder is deleted, so the storage never points at a directory that
        // is gone.
        platform::Storage::setDirectory(platform::Directory::Resource, _oldResources);
        std::filesystem::remove_all(_root);
        // The override replaces the base teardown, so the profile would stay changed without this
        // call.
        DeviceTest::TearDown();
    }
    // The content is plain text and not a loadable library, so the tests rely on the file's
    // presence alone. The temporary stream closes at the end of the statement, which completes the
    // file before any lookup.
    void putLibrary() { std::ofstream(_root + "/libsteam_api.so") << "library"; }

    std::string _root, _oldResources;
};

TEST_F(DeviceSteamTest, WithoutTheLibraryTheStoreIsThePlatformsOwn) {
    platform::Native::setSystemInfo(info("linux", "Desktop", "none"));
    EXPECT_FALSE(device.isSteam());
    EXPECT_EQ(device.getTargetStore(), "none");
}

TEST_F(DeviceSteamTest, TheLibraryBesideTheResourcesMakesASteamBuildWhateverTheStoreTag) {
    // The device object already exists when the file appears, so the lookup cannot be done once at
    // construction.
    putLibrary();
    platform::Native::setSystemInfo(info("linux", "Desktop", "apple"));
    EXPECT_TRUE(device.isSteam());
    EXPECT_EQ(device.getTargetStore(), "steam");
    EXPECT_FALSE(device.isAppleStore());
    // The console never looks for it.
    platform::Native::setSystemInfo(info("nx64", "Switch", "none"));
    // The file is still in place, so this answer comes from the system and not from a missing
    // library.
    EXPECT_FALSE(device.isSteam());
    EXPECT_EQ(device.getTargetStore(), "nintendo");
}

}  // namespace
