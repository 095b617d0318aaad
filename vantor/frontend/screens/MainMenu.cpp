/*
 * Builds the main menu and keeps the parts of it that can change up to date. The constructor
 * creates the title, the menu column, the aids' buttons and, except on Steam, the bar of links;
 * which of them exist depends on the device and on whether a title picture is present. After that
 * only two things vary: show() matches the aids' buttons to their options, and update() refreshes
 * the text of the play button. Clicks go to the Frontend, looked up at the moment of the click, or
 * to the platform's link opener.
 */
#include "vantor/frontend/screens/MainMenu.h"

#include "platform/native/Native.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/popups/CaptionLog.h"
#include "vantor/frontend/popups/HintPopup.h"
#include "vantor/game/Access.h"
#include "vantor/frontend/widgets/Button.h"
#include "vantor/lib/Device.h"

namespace vantor {

namespace {

constexpr float kMenuX = -140;
// The aids' buttons mirror the menu's column on the right.
constexpr float kAidsX = 140;
// Both columns of buttons move down by this much when the title is a picture: the play button goes
// from -30 to 30.
constexpr float kTitleImageOffset = 60;
const Json kYellow = {1, 1, 0};
const Json kBlue = {0, 0, 1};

// May be null, so callers test the result before using it.
Frontend* frontend() {
    return Vantor::instance().Frontend.get();
}

// The result is dropped on purpose: a link that cannot be opened leaves the menu as it is.
void openLink(const std::string& url) {
    (void)platform::Native::openUrl(url);
}

}  // namespace

// Without a save manager the text is "Start", the same as for a game not yet begun.
std::string MainMenu::playText() {
    auto& app = Vantor::instance();
    return app.SaveManager && app.SaveManager->hasGameStarted() ? "Continue" : "Start";
}

// The desktop test comes before the Steam one, so Steam counts here only on a desktop; other
// desktops get the Itch page. A missing device, or one that none of the tests recognises, gets the
// website.
std::string MainMenu::moreGamesPage() {
    auto& app = Vantor::instance();
    if (!app.Device) return Links::kWebsite;
    const Device& device = *app.Device;
    if (device.isIOS()) return Links::kAppStore;
    if (device.isGoogle()) return Links::kGooglePlay;
    if (device.isDesktop()) return device.isSteam() ? Links::kSteam : Links::kItch;
    return Links::kWebsite;
}

MainMenu::MainMenu() : Screen("mainMenu") {
    auto& app = Vantor::instance();
    createWidget("image", {.values = {{"id", "back"},
                                      {"path", "game/frontend/images/mainMenu.jpg"},
                                      {"xScale", 1.05},
                                      {"yScale", 1.05}}});
    // The picture replaces both text labels. Either way there is a widget called "title", while
    // "surtitle" exists only in the text version.
    const bool titleImage = platform::Storage::isFile(kTitleImage, platform::Directory::Resource);
    if (titleImage) {
        createWidget("image", {.values = {{"id", "title"}, {"path", kTitleImage}}});
    } else {
        createWidget("label", {.values = {{"id", "surtitle"},
                                          {"text", "A Quillet:"},
                                          {"font", font("subtitle")},
                                          {"fontSize", 24},
                                          {"fillColour", kYellow},
                                          {"shadowColour", kBlue},
                                          {"shadowHeight", 1},
                                          {"y", -130}}});
        createWidget("label", {.values = {{"id", "title"},
                                          {"text", "Lidomere"},
                                          {"font", font("game")},
                                          {"fontSize", 56},
                                          {"fillColour", kYellow},
                                          {"shadowColour", kBlue},
                                          {"shadowHeight", 1},
                                          {"y", -90}}});
    }
    const float offset = titleImage ? kTitleImageOffset : 0;
    // Adds one button to the left column. `y` is the place without a title picture, as the offset
    // is added here; callers must not add it themselves.
    auto menuButton = [&](const char* id, const std::string& text, float y, std::function<void()> action) {
        createWidget("button", {.values = {{"id", id},
                                           {"text", text},
                                           {"font", font("button")},
                                           {"fontSize", 20},
                                           {"width", 150},
                                           {"align", "left"},
                                           {"x", kMenuX},
                                           {"y", y + offset}},
                                .onRelease = [action = std::move(action)](const std::string&, WidgetAt) {
                                    action();
                                }});
    };
    // Start and Continue do the same thing here: the button closes the frontend, and only its text
    // depends on the saved game.
    menuButton("play", playText(), -30, [] {
        if (Frontend* f = frontend()) f->close();
    });
    menuButton("options", "Options", -5, [] {
        if (Frontend* f = frontend()) f->showScreen("options");
    });
    menuButton("moreGames", "More Games", 20, [] { openLink(moreGamesPage()); });
    menuButton("credits", "Credits", 45, [] {
        if (Frontend* f = frontend()) f->showScreen("credits");
    });
    // The button exists on desktops only, and it asks through a popup instead of quitting at once.
    if (app.Device && app.Device->isDesktop())
        menuButton("exit", "Exit", 70, [] {
            if (Frontend* f = frontend()) f->openPopup("confirmQuit");
        });

    // The aids' buttons, on the right; shown only while their options are on.
    auto aidButton = [&](const char* id, const std::string& text, float y, const char* popup) {
        createWidget("button", {.values = {{"id", id},
                                           {"text", text},
                                           {"font", font("button")},
                                           {"fontSize", 20},
                                           {"width", 150},
                                           {"align", "right"},
                                           {"x", kAidsX},
                                           {"y", y + offset}},
                                .onRelease = [popup](const std::string&, WidgetAt) {
                                    // `popup` is captured as a bare pointer and read at each
                                    // click, so the name passed in has to live as long as the
                                    // button. The kName constants do; the text of a temporary
                                    // string would not.
                                    if (Frontend* f = frontend()) f->openPopup(popup);
                                }});
    };
    aidButton("hints", "Hints", -30, HintPopup::kName);
    aidButton("captionLog", "Caption Log", -5, CaptionLog::kName);
    // Sets the two buttons right from the start, before any show(). It has to come after both are
    // created, since a widget that is not found is skipped, and before the return below, which
    // would leave it out on Steam.
    _showAids();

    // The constructor ends here on Steam, so anything meant for every device has to be created
    // above this line.
    if (app.Device && app.Device->isSteam()) return;
    // The backdrop is centred on 102 and 250 wide, so it reaches from -23 to 227, around icons
    // whose centres run from 0 to 200.
    createWidget("shape", {.values = {{"id", "social-back"},
                                      {"width", 250},
                                      {"height", 40},
                                      {"corner", 5},
                                      {"fillColour", {0, 0, 0, 0.5}},
                                      {"x", 102},
                                      {"y", 130}}});
    struct Social {
        const char* id;
        const char* image;
        float width, height, x;
        const char* url;
    };
    // The icons stand 40 apart. Their sizes are set one by one, because the pictures differ in
    // shape.
    const Social socials[] = {
        {"news", "vantor/images/icons/news.png", 21.725f, 22.33f, 0, Links::kNewsletter},
        {"email", "vantor/images/icons/email.png", 35.85f, 25.6f, 40, Links::kEmail},
        {"website", "vantor/images/icons/quazz.png", 25.6f, 25.6f, 80, Links::kWebsite},
        {"discord", "vantor/images/icons/discord.png", 32.95f, 25.6f, 120, Links::kDiscord},
        {"facebook", "vantor/images/icons/facebook.png", 25.6f, 25.6f, 160, Links::kFacebook},
        {"bluesky", "vantor/images/icons/bluesky.png", 29, 25.6f, 200, Links::kBluesky},
    };
    for (const Social& s : socials) {
        // The click handler outlives this loop and the local array, so it takes its own copy of
        // the address.
        const std::string url = s.url;
        createWidget("button", {.values = {{"id", s.id},
                                           {"image", s.image},
                                           {"width", s.width},
                                           {"height", s.height},
                                           {"x", s.x},
                                           {"y", 130}},
                                .onRelease = [url](const std::string&, WidgetAt) { openLink(url); }});
    }
}

// The buttons are always created and only shown or hidden, so an option turned on later needs no
// rebuilding of the menu. It takes effect at the next show(), since update() does not look at the
// options.
void MainMenu::_showAids() {
    if (Widget* w = getWidget("hints")) Access::hints() ? w->show() : w->hide();
    if (Widget* w = getWidget("captionLog")) Access::captionLog() ? w->show() : w->hide();
}

void MainMenu::show() {
    Screen::show();
    // Runs after the base show so that the options have the last word on whether these two are
    // visible.
    _showAids();
}

void MainMenu::update(int dt) {
    // Set before the base update, so that the base already works with this frame's text. A game
    // begun or reset while the menu is up changes the button without anyone having to notify this
    // screen.
    if (auto* play = dynamic_cast<Button*>(getWidget("play"))) play->setText(playText());
    Screen::update(dt);
}

}  // namespace vantor
