// Export and import of the saved game through the options screen and its popups, against the
// real cloud service on loopback: a save moved from one documents folder to another.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "platform/net/Http.h"
#include "platform/net/HttpBackend.h"
#include "platform/storage/Storage.h"
#include "support/LocalCloud.h"
#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/MenuWorld.h"
#include "vantor/frontend/Popup.h"
#include "vantor/frontend/widgets/Label.h"
#include "vantor/game/Flags.h"
#include "vantor/lib/Clipboard.h"

namespace {

using vantor::Json;
using vantor::Vantor;

class CloudMenuTest : public menutest::MenuWorld {
protected:
    void TearDown() override {
        MenuWorld::TearDown();
        Vantor::cloudHostOverride.reset();
        platform::detail::httpShutdown();
        _cloud.reset();
    }
    std::unique_ptr<testsupport::LocalCloud> _cloud;
};

TEST_F(CloudMenuTest, ASaveExportedFromTheOptionsIsImportedInAnotherDocumentsFolder) {
    _cloud = std::make_unique<testsupport::LocalCloud>();
    Vantor::cloudHostOverride = _cloud->base();
    start();
    play("widget play\nwait 9\ngoto sample/hall\nflag cloudDoor \"open\"\nkey escape\nwidget options\nwidget export\n"
         "until 10 popup saveExported\n");
    auto* label = dynamic_cast<vantor::Label*>(front().getWidget("id"));
    ASSERT_TRUE(label);
    const std::string id = label->getText();
    // Linux has no clipboard route: no clipboard sentence under the ID.
    EXPECT_FALSE(front().getWidget("caption2"));
    play("widget ok\n");

    const std::string other = testsupport::makeTempDir("other-device");
    platform::Storage::setDirectory(platform::Directory::Documents, other);
    start();
    EXPECT_FALSE(Vantor::instance().Flags->get("cloudDoor"));
    std::string typed = id;
    for (auto& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    play("widget options\nwidget import\nwidget id " + typed + "\nwidget ok\nuntil 10 popup saveImported\n"
         "widget ok\nexpect scene sample/hall\nexpect flag cloudDoor \"open\"\n");
}

// No service at the address: the player is told each transfer failed, and the game is as it was.
TEST_F(CloudMenuTest, WithoutANetworkBothTransfersSayTheyFailed) {
    {
        testsupport::LocalCloud gone;
        Vantor::cloudHostOverride = gone.base();
    }
    start();
    play("widget play\nwait 9\ngoto sample/hall\nflag kept 1\nkey escape\nwidget options\nwidget export\n"
         "until 10 popup saveNotExported\nwidget ok\n"
         "widget options\nwidget import\nwidget id ABCDEFGH23\nwidget ok\nuntil 10 popup saveNotImported\n"
         "widget ok\nexpect scene sample/hall\nexpect flag kept 1\n");
}

// A headless run's frames pass as fast as they are drawn, so a few seconds of play can be over
// before a loopback answer arrives: waiting for a transfer's result goes on while it is running.
TEST_F(CloudMenuTest, WaitingForAPopupOutlastsASlowTransfer) {
    httplib::Server server;
    server.Post("/cloud/save/upload.php", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("SLOWANSWER", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    struct Stop {
        httplib::Server& server;
        std::thread& thread;
        ~Stop() {
            platform::detail::httpShutdown();
            server.stop();
            thread.join();
        }
    } stop{server, thread};
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Vantor::cloudHostOverride = "http://127.0.0.1:" + std::to_string(port);
    start();
    play("widget play\nwait 9\nkey escape\nwidget options\nwidget export\nuntil 2 popup saveExported\n");
    auto* label = dynamic_cast<vantor::Label*>(front().getWidget("id"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getText(), "SLOWANSWER");
}

}  // namespace
