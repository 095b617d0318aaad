#pragma once
// The automation driver: plays a script of player actions and state checks inside the running
// game, one command a line. Pointer and key actions go through platform::Input's injection, so
// they take the road a player's clicks take (event queue, Mouse and Keyboard, "input" events)
// and each step is a real frame. A failed check stops the run with "FILE:LINE: expected ...,
// got ...". Lines starting with "#" are comments.
//
// The commands, each with its grammar, usage line and code, are one table (Autoplay::table(),
// printed by --help-autoplay), so what a line may say, what it does and what the help tells
// cannot drift apart. "include FILE" plays another script's commands in its place (read before
// anything is played; a relative name is taken from the including script's folder).
// The game starts on its main menu, as a player sees it: a script that plays begins with
// `widget play` (Start or Continue), and Escape (`key escape`) brings the menu back.
// Coordinates are centred; files are relative to the current directory. On desktop and web the
// pointer is a mouse, elsewhere a finger (which has no position while lifted).
//
// Timing: a click is press, one frame held, release; a key is held through two frame updates so
// its release counts. The commands that name a hotspot or an item first let a running scene
// change end, and fail when something else would take the click. goto, flag and give act at
// once; goto then lets one frame run so the HUD follows the new scene.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantor {

using Json = nlohmann::json;

class Hotspot;
class HudButton;
class InventoryView;
struct ItemDefinition;

class Autoplay {
public:
    struct Entry;
    struct Reader;
    struct Command {
        std::string file;                // the script the line is in
        int line = 0;
        std::string name;                // "tap", "expect", ...
        std::vector<std::string> words;  // the words after the name
        std::string rest;                // the text after the name (and after the expect kind)
        Json value;                      // the JSON argument of flag and expect flag
        float x = 0, y = 0;              // coordinates of the pointer commands
        double number = 0;               // seconds or frames
        double within = 0;               // "until": longest wait for the check to hold, seconds
        std::uint32_t seed = 0;          // "random": its generator's seed
        const Entry* entry = nullptr;  // its row of the command table
    };

    // One command of the script language: its grammar (`read` checks the words of a line and
    // fills the command, or says what it expected), its code and its line of help.
    struct Entry {
        const char* name;   // "tap", "print move", "expect scene"
        const char* usage;  // "tap ID"
        const char* help;
        bool (*read)(Reader& reader) = nullptr;
        bool (*play)(Autoplay& driver, const Command& command) = nullptr;
    };
    // Every command, in the order the help lists them.
    [[nodiscard]] static const std::vector<Entry>& table();
    // The table as --help-autoplay prints it.
    [[nodiscard]] static std::string help();

    // Longest a tap waits for a running scene change to end before it gives up.
    static constexpr double kSettleSeconds = 10;
    // How far the pointer moves in one frame while it drags an icon.
    static constexpr float kDragStep = 20;
    // The first step of a drag: past the icon's 20-unit threshold, short of its 50-unit limit.
    static constexpr float kDragStart = 30;
    // Longest a "wait" may be, in seconds of game time, and most frames a "frames" may play: an
    // hour of play.
    static constexpr double kLongestWait = 3600;
    static constexpr double kMostFrames = 3600 * 60;
    // Most actions one "random" plays.
    static constexpr double kMostRandomActions = 100000;
    // Largest script file read, in bytes: the walkthroughs are a few kilobytes.
    static constexpr std::uintmax_t kLargestScript = 1 << 20;
    // Longest an "until" may wait, in seconds of game time.
    static constexpr double kLongestUntil = 600;

    // Reads and checks a whole script before anything is played, so a mistake on the last
    // line costs no play time. Nothing, with the message in `error`, on a mistake.
    [[nodiscard]] static std::optional<Autoplay> load(const std::string& file, std::string& error);
    [[nodiscard]] static std::optional<Autoplay> parse(const std::string& text, const std::string& file,
                                                       std::string& error);

    // Plays the script in the running game: 0 when it reaches the end, 1 when a command failed
    // (the message is printed and kept in failure()).
    int run();
    [[nodiscard]] const std::string& failure() const { return _failure; }
    [[nodiscard]] const std::vector<Command>& commands() const { return _commands; }

    // The whole observable state, as `dump` writes it.
    [[nodiscard]] static Json state();

private:
    // Appends the commands of `text` (read from `file`), expanding include lines in place.
    [[nodiscard]] static bool _parseInto(const std::string& text, const std::string& file, int depth,
                                         std::vector<Command>& commands, std::string& error);
    // One line's command; nothing, with what was expected and got and the row of the command
    // that refused it (none for an unknown command), on a mistake.
    [[nodiscard]] static std::optional<Command> _parseLine(const std::string& text, int line,
                                                           std::string& expected, std::string& got,
                                                           const Entry*& refused);
    [[nodiscard]] static const Entry* _find(const std::string& name, const std::vector<std::string>& words);

    bool _execute(const Command& command);
    bool _expect(const Command& command);
    // Lets frames run (up to a second) while notes images or photos are still being written.
    bool _awaitNotes(const Command& command);
    bool _awaitPhotos(const Command& command);
    bool _expectElement(const Command& command);
    bool _expectAlbum(const Command& command);
    // Plays the command's number of random taps, keys, drags, scene jumps and pauses.
    bool _random(const Command& command);
    bool _expectSaveValid(const Command& command);
    // Plays frames until the check holds, at most its `within` seconds.
    bool _until(const Command& command);
    bool _fail(const Command& command, const std::string& expected, const std::string& got);

    // Runs n frames of the real loop; false (after failing `command`) when the game quits.
    bool _frames(const Command& command, std::uint64_t n);
    bool _settle(const Command& command);
    // Pointer to (x, y) in centred coordinates with the primary button down or up, as a mouse
    // event on desktop and web, as a touch elsewhere.
    void _pointer(float x, float y, bool down);
    bool _click(const Command& command, float x, float y, int hoverFrames);
    // Key down, held through one more frame, then up.
    bool _key(const Command& command, const std::string& name);
    bool _pad(const Command& command, const std::string& button);

    bool _tap(const Command& command, const std::string& id);
    bool _handlePrint(const Command& command, int number, const std::string& how);
    bool _photoButton(const Command& command, int number, const std::string& id);
    // Clicks a widget of the screen or popup in front; with a value, sets a slider to it, turns
    // a selector to the entry of that name (or value) or types the text into a text box.
    bool _widget(const Command& command, const std::string& id, const std::string& value);
    bool _tapHudButton(const Command& command, const std::string& key, HudButton& button);
    bool _select(const Command& command, const std::string& itemId);
    bool _drag(const Command& command, const std::string& itemId, const std::string& hotspotId);
    // The checks select and drag share: the item exists and is held, the bar exists; then the
    // bar is opened and turned to the item's page. The icon's slot.
    std::optional<int> _showItem(const Command& command, const std::string& itemId);
    bool _openBar(const Command& command, InventoryView& view);
    [[nodiscard]] Hotspot* _findHotspot(const std::string& id) const;
    bool _saveScreenshot(const Command& command, const std::string& file);
    bool _writeDump(const Command& command, const std::string& file);

    std::string _file;
    std::vector<Command> _commands;
    std::string _failure;
    float _pointerX = 0, _pointerY = 0;  // content coordinates
    bool _pointerDown = false;
    bool _touching = false;
    bool _padAttached = false;
};

}  // namespace vantor
