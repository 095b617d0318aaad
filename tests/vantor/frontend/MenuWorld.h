#pragma once
// The whole game started as a player starts it (the build's resource tree, a fresh documents
// folder, the real frame loop, input and mixer), for the menu layer's tests. Actions go through
// the automation driver, so clicks take the player's road through the platform's input.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "vantor/core/EventBus.h"

namespace vantor {
class Frontend;
class Screen;
class Widget;
}  // namespace vantor

namespace menutest {

class MenuWorld : public ::testing::Test {
public:

    void SetUp() override;
    void TearDown() override;

    // Starts the game on a fresh save; `profile` is a device profile ("desktop", "phone", ...).
    void start(const std::string& profile = "desktop");
    void stop();
    // Plays automation commands; a failed check fails the test.
    static void play(const std::string& script);
    static void frames(int n);
    static vantor::Frontend& frontend();
    // The screen or popup in front.
    static vantor::Screen& front();
    static vantor::Widget& widget(const std::string& id);
    // Every event of that name from now on.
    void record(const std::string& name);
    [[nodiscard]] std::vector<vantor::Event> recorded(const std::string& name, const std::string& phase = {}) const;
    // Starts the application again on the same documents, as a player quitting and starting
    // the game again would (the platform runtime stays).
    void restart();
    // Addresses handed to the system browser.
    std::vector<std::string> opened;
    // How many times the game asked the platform to end.
    int exits = 0;

private:
    std::vector<vantor::Event> _events;
    bool _started = false;
    bool _drawing = true;
    std::string _profile;
};

}  // namespace menutest
