#pragma once
// The first screen after start-up and the one the menu layer returns to: Start or Continue,
// Options, More Games, Credits, Exit on desktops, and the bar of the maker's channels.

#include <string>

#include "vantor/frontend/Screen.h"

namespace vantor {

class MainMenu : public Screen {
public:
    static constexpr const char* kTitleImage = "game/frontend/images/title.png";

    // The maker's pages.
    struct Links {
        static constexpr const char* kAppStore = "https://quillet.example/games/app-store";
        static constexpr const char* kGooglePlay = "https://quillet.example/games/google-play";
        static constexpr const char* kSteam = "https://quillet.example/games/steam";
        static constexpr const char* kItch = "https://quillet.example/games/itch";
        static constexpr const char* kWebsite = "https://quillet.example/";
        static constexpr const char* kNewsletter = "https://quillet.example/newsletter";
        static constexpr const char* kEmail = "mailto:hello@quillet.example";
        static constexpr const char* kDiscord = "https://quillet.example/discord";
        static constexpr const char* kFacebook = "https://quillet.example/facebook";
        static constexpr const char* kBluesky = "https://quillet.example/bluesky";
    };

    MainMenu();
    // The base show, then the aids' buttons only where their options are on.
    void show() override;
    // "Start" or "Continue" follows the saved game every frame, then the base update.
    void update(int dt) override;

    // The "More Games" page for the device the game runs on.
    [[nodiscard]] static std::string moreGamesPage();
    [[nodiscard]] static std::string playText();

private:
    // "hints" and "captionLog" follow their options.
    void _showAids();
};

}  // namespace vantor
