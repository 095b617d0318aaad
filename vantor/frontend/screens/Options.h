#pragma once
// Volumes and mutes per category, and on desktops the window mode, window size and frame rate;
// default settings, reset, and export or import of the saved game by save ID. Every control
// stores its value in the settings and applies it at once; there is no apply or cancel.

#include <string>

#include <nlohmann/json.hpp>

#include "vantor/frontend/Screen.h"

namespace vantor {

class Options : public Screen {
public:
    // Categories with a slider and a mute box, in screen order.
    static constexpr const char* kCategories[] = {"master", "music", "sfx", "background"};
    // Below this a volume slider reads as silence.
    static constexpr double kSilentBelow = 0.05;

    Options();
    // Loads every control from the settings through its ordinary setter (so each callback
    // applies and stores its setting again), then the base show.
    void show() override;

    // The window sizes offered: the screen's own size first, then the fixed list.
    [[nodiscard]] static Json _getResolutions();
    // "version | number | platform build | type".
    [[nodiscard]] static std::string versionLine();
    // The selector entry (from 1) for a stored resolution: the last entry of that size, else 1.
    [[nodiscard]] static int resolutionIndexFor(const std::optional<Json>& stored, const Json& resolutions);

    // The control callbacks, public for the tests that drive them with odd values.
    static void volumeChanged(const std::string& id, double value);
    static void muteChanged(const std::string& id, bool checked);
    static void fullscreenChanged(bool checked);
    static void fpsChanged(const Json& entry);
    // False (nothing stored, the window as it was) for a size larger than the screen.
    static bool resolutionChanged(const Json& entry);

    // The transfer of the export button (the import popup runs the other).
    static void exportSave();

private:
    int _resolution = 1;
    int _refusals = 0;
};

}  // namespace vantor
