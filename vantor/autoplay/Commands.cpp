// The driver's command table: one row a command, holding what a line of it must say, what it
// does and its line of help. Reading a script, playing it and --help-autoplay all go through
// these rows.

#include <algorithm>
#include <limits>
#include <sstream>

#include "platform/core/Runtime.h"
#include "platform/display/Text.h"
#include "platform/storage/Storage.h"
#include "vantor/autoplay/Driver.h"
#include "vantor/aids/KeyboardPlay.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Hints.h"
#include "vantor/game/Settings.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/Settings.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/game/content/Scene.h"
#include "vantor/lib/Utils.h"
#include "vantor/ui/HUD.h"
#include "vantor/ui/HotspotReveal.h"
#include "vantor/ui/HudButton.h"
#include "vantor/ui/PhotoAlbumView.h"

namespace vantor {

using namespace autoplay;

namespace {

// Upper bound for numbers that have a least value but no greatest one, such as a print number
// (from 1) or a count of notes (from 0).
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// Grammars several commands share.
bool readId(Autoplay::Reader& r, const char* what) {
    // Only the word count is checked here. Whether a scene or an item of that name exists is asked
    // when the line plays, as goto and give do.
    return r.count(1, what);
}

// The count comes first because the words are indexed right after it. Both numbers are parsed
// before either is judged, and X is reported first, so "tapat a b" complains about "a".
bool readPoint(Autoplay::Reader& r) {
    if (!r.count(2, "X and Y")) return false;
    auto x = parseNumber(r.w()[0]);
    auto y = parseNumber(r.w()[1]);
    if (!x) return r.fail("a number for X", quote(r.w()[0]));
    if (!y) return r.fail("a number for Y", quote(r.w()[1]));
    r.command.x = static_cast<float>(*x);
    r.command.y = static_cast<float>(*y);
    return true;
}

// Tests the raw rest of the line instead of counting words, so a file name may contain spaces. The
// play code hands the same unsplit text to the screenshot or dump.
bool readFile(Autoplay::Reader& r) {
    if (r.command.rest.empty()) return r.fail("a file after " + r.label, "the end of the line");
    return true;
}

// "print N move DX DY", "print N turn DEGREES", "print N resize UNITS".
bool readPrintHandle(Autoplay::Reader& r) {
    // Indexing the second word before any count is sound because _find picks the three print
    // handle rows only for a line whose second word is move, turn or resize.
    const auto& w = r.w();
    const std::size_t values = w[1] == "move" ? 2 : 1;
    // The print number and the handle word are two words, and the values come on top: "print 1
    // move 10 0" needs four, "print 1 turn 90" needs three.
    if (!r.count(2 + values, w[1] == "move" ? "a print, move, DX and DY" : "a print, " + w[1] + " and a number"))
        return false;
    if (!r.whole(0, 1, kNoLimit, "a whole number from 1 for the print", r.command.number)) return false;
    auto a = parseNumber(w[2]);
    // turn and resize have a single value, so the second one becomes 0 and y stays 0 for them.
    // That lets one pair of fields serve all three handles.
    auto b = values == 2 ? parseNumber(w[3]) : std::optional<double>(0);
    if (!a || !b) return r.fail("numbers after " + w[1], r.wordsFrom(2));
    r.command.x = static_cast<float>(*a);
    r.command.y = static_cast<float>(*b);
    return true;
}

// Shared by photo and print, whose lines look alike. The button id is only counted here. The
// label, which is the command's name, decides whether a bad number is reported as an album slot or
// as a print.
bool readSlotButton(Autoplay::Reader& r) {
    if (!r.count(2, "a number and a button id")) return false;
    return r.whole(0, 1, kNoLimit,
                   "a whole number from 1 for the " + std::string(r.label == "photo" ? "album slot" : "print"),
                   r.command.number);
}

bool readExpectName(Autoplay::Reader& r, const char* what) {
    return r.count(1, what);
}

// Zero is allowed, so a script can check that there are no photos, prints, log lines or outlined
// hotspots. The count must succeed first, since the number is then read from word 0.
bool readExpectCount(Autoplay::Reader& r, const char* what, const char* whole) {
    return r.count(1, what) && r.whole(0, 0, kNoLimit, whole, r.command.number);
}

// The word with the fixed choices is the last of the n: for "expect item lamp held", n is 2 and
// word 1 is compared with the list. The play code relies on this and treats the last choice as its
// plain else branch.
bool readChoice(Autoplay::Reader& r, std::size_t n, const char* what, std::initializer_list<const char*> allowed,
                const char* choices) {
    return r.count(n, what) && r.oneOf(n - 1, allowed, choices);
}

// Splits off only the name and takes everything behind it as JSON, so a value such as {"a": 1} may
// hold spaces. The value is decoded while the script is read, so a malformed one refuses the
// script before anything plays. Also serves the flag and setting checks.
bool readFlag(Autoplay::Reader& r) {
    auto [flag, json] = splitWord(r.command.rest);
    if (flag.empty()) return r.fail("a flag name after " + r.label, "the end of the line");
    return r.json(json, r.command.value);
}

}  // namespace

// Changes `into` only when the text decodes. An empty text is reported as the end of the line, so
// a forgotten value reads differently from a badly written one.
bool Autoplay::Reader::json(const std::string& text, Json& into) {
    if (auto decoded = Utils::jsonDecode(text)) {
        into = std::move(*decoded);
        return true;
    }
    return fail("a JSON value", text.empty() ? std::string("the end of the line") : quote(text));
}

// The lambdas in the rows capture nothing, which is what lets them convert to the plain function
// pointers of Entry. Written inside a member function, they may also call the driver's private
// methods.
const std::vector<Autoplay::Entry>& Autoplay::table() {
    using R = Reader;
    using C = Command;
    using A = Autoplay;
    // Built once, on the first call, and const from then on. Commands keep pointers to these rows
    // in their entry field, so the vector must not grow or be rebuilt after a script has been
    // read. The order matters too: the help and the lists in error messages follow it.
    static const std::vector<Entry> entries = {
        {"wait", "wait SECONDS", "lets SECONDS of game time pass (at most an hour)",
         [](R& r) {
             if (!r.count(1, "a number of seconds")) return false;
             // Bounded, so a mistyped exponent neither hangs a run nor wraps round to a few frames.
             auto number = parseNumber(r.w()[0]);
             // Written as a negated range test so that a value which is not a number is refused as
             // well, since it fails both comparisons.
             if (!number || !(*number >= 0 && *number <= kLongestWait))
                 return r.fail("a number of seconds from 0 to " + formatNumber(kLongestWait), quote(r.w()[0]));
             r.command.number = *number;
             return true;
         },
         [](A& a, const C& c) {
             // Game time becomes a whole number of frames, rounded to the nearest: at 60 frames a
             // second 1.5 seconds gives 90 frames, 0.01 seconds gives 1 and 0.005 seconds gives
             // none.
             return a._frames(c, static_cast<std::uint64_t>(std::llround(c.number * platform::Runtime::fps())));
         }},
        {"frames", "frames N", "plays N frames",
         [](R& r) {
             // The upper bound works out to 3600 * 60 = 216000 frames. The grammar has already
             // made the number whole and not negative, so the play code can cast it directly.
             return r.count(1, "a number of frames") &&
                    r.whole(0, 0, kMostFrames, "a whole number of frames from 0 to " + formatNumber(kMostFrames),
                            r.command.number);
         },
         [](A& a, const C& c) { return a._frames(c, static_cast<std::uint64_t>(c.number)); }},
        {"tap", "tap ID",
         "taps the scene's visible hotspot with that id at its centre (where the HUD or the inventory bar "
         "lies over that, at the nearest point of it they leave free), or else the HUD button with that key "
         "(\"camera\", \"photoAlbum-closed\", \"nextPage\"); fails when something else would take the click",
         [](R& r) { return readId(r, "an id"); }, [](A& a, const C& c) { return a._tap(c, c.words[0]); }},
        {"tapat", "tapat X Y", "clicks at (X, Y), centred coordinates", readPoint,
         [](A& a, const C& c) { return a._click(c, c.x, c.y, 1); }},
        {"move", "move X Y",
         "moves the pointer to (X, Y), the button as it is: raw pointer events, as a stroke of the notes editor "
         "is drawn (press, move, ..., release)",
         readPoint,
         [](A& a, const C& c) {
             // Passes on the button state left by the last pointer command. After a press this
             // makes the move part of a drag; after a release it is a plain move.
             a._pointer(c.x, c.y, a._pointerDown);
             return a._frames(c, 1);
         }},
        {"press", "press X Y", "puts the button down at (X, Y); a press acts on the hotspot under the pointer there",
         readPoint,
         [](A& a, const C& c) {
             // The button stays down after this line, through whatever lines follow, until another
             // pointer command lets it go. The frame that runs here lets the game see the press
             // before the next line acts.
             a._pointer(c.x, c.y, true);
             return a._frames(c, 1);
         }},
        {"release", "release X Y", "lets the button go at (X, Y)", readPoint,
         [](A& a, const C& c) {
             // The release carries its own coordinates, so it may end a stroke somewhere other
             // than the last move. It too gets a frame of its own.
             a._pointer(c.x, c.y, false);
             return a._frames(c, 1);
         }},
        {"key", "key NAME", "presses and releases a key (\"escape\", \"space\", \"i\")",
         [](R& r) { return readId(r, "a key name"); }, [](A& a, const C& c) { return a._key(c, c.words[0]); }},
        {"pad", "pad BUTTON",
         "presses and releases a button of a virtual game controller, plugged in through SDL on first use "
         "(\"a\", \"b\", \"start\", \"dpup\", \"leftshoulder\")",
         [](R& r) { return readId(r, "a controller button"); }, [](A& a, const C& c) { return a._pad(c, c.words[0]); }},
        {"select", "select ITEM", "opens the inventory bar at the item's page and selects it",
         [](R& r) { return readId(r, "an item id"); }, [](A& a, const C& c) { return a._select(c, c.words[0]); }},
        {"use", "use ITEM HOTSPOT", "selects the item, then taps the hotspot",
         [](R& r) { return r.count(2, "an item id and a hotspot id"); },
         [](A& a, const C& c) { return a._select(c, c.words[0]) && a._tap(c, c.words[1]); }},
        {"drag", "drag ITEM HOTSPOT", "drags the item's icon from the bar onto the hotspot",
         [](R& r) { return r.count(2, "an item id and a hotspot id"); },
         [](A& a, const C& c) { return a._drag(c, c.words[0], c.words[1]); }},
        {"widget", "widget ID [VALUE]",
         "clicks a widget of the screen or popup in front; with a value, sets a slider to it, turns a selector "
         "to the entry of that name (or value) or types into a text box",
         [](R& r) { return r.w().empty() ? r.fail("a widget id after widget", "the end of the line") : true; },
         [](A& a, const C& c) { return a._widget(c, c.words[0], trim(splitWord(c.rest).second)); }},
        {"goto", "goto SCENE", "goes to the scene at once, then lets one frame run so the HUD follows",
         [](R& r) { return readId(r, "a scene name"); },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             if (!app.SceneManager) return a._fail(c, "a scene manager", "none in this build");
             // The scene's file is looked up before the jump, so a mistyped name stops the run
             // here with the path that was tried, and the current scene stays as it is.
             const std::string file = "game/scenes/" + c.words[0] + "/scene.json";
             if (!platform::Storage::isFile(file, platform::Directory::Resource))
                 return a._fail(c, "a scene with " + file, "no such file");
             app.SceneManager->goToScene(c.words[0], true);
             return a._frames(c, 1);
         }},
        {"flag", "flag NAME JSON", "sets a flag at once (null clears it)", readFlag,
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             if (!app.Flags) return a._fail(c, "flags", "none in this build");
             // The name is split from the rest again because the command stores only the decoded
             // value. It is the same split the grammar made, so both see the same name.
             const std::string name = splitWord(c.rest).first;
             // JSON null is turned into an empty optional, which clears the flag. Every other
             // value is stored as it is, so "flag door false" sets the flag to false and does not
             // remove it. No frame runs here: what reacts on a later frame needs a wait or frames
             // line after it.
             app.Flags->set(name, c.value.is_null() ? std::nullopt : std::optional<Json>(c.value));
             return true;
         }},
        {"setting", "setting NAME JSON", "stores a player's setting at once, as the options would (null clears it)",
         [](R& r) {
             auto [name, json] = splitWord(r.command.rest);
             if (name.empty()) return r.fail("a setting name after setting", "the end of the line");
             return r.json(json, r.command.value);
         },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             if (!app.Settings) return a._fail(c, "settings", "none in this build");
             const std::string name = splitWord(c.rest).first;
             // Null clears here as it does for flag, by way of an empty optional.
             app.Settings->set(name, c.value.is_null() ? std::nullopt : std::optional<Json>(c.value));
             return true;
         }},
        {"give", "give ITEM", "puts the item into the inventory at once",
         [](R& r) { return readId(r, "an item id"); },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             if (!app.Inventory) return a._fail(c, "an inventory", "none in this build");
             // The definition is asked for first, so an unknown id stops the run with a message
             // naming the data file and nothing is added.
             if (!app.Inventory->getItemDefinition(c.words[0]))
                 return a._fail(c, "an item of game/data/inventory.json", quote(c.words[0]));
             app.Inventory->addItem(c.words[0], true);
             return true;
         }},
        {"photo", "photo SLOT BUTTON",
         "clicks a button of the album page's slot (1 is the top left; the pointer rests on the photo first so "
         "its buttons show): delete, edit, popout, clear, editor-close, editor-clear, popout-close",
         readSlotButton, [](A& a, const C& c) { return a._photoButton(c, static_cast<int>(c.number), c.words[1]); }},
        {"print", "print N BUTTON", "clicks a button of the N-th print popped out over the scene", readSlotButton,
         [](A& a, const C& c) { return a._photoButton(c, static_cast<int>(c.number), c.words[1]); }},
        {"print move", "print N move DX DY", "drags the N-th print by its middle", readPrintHandle,
         [](A& a, const C& c) { return a._handlePrint(c, static_cast<int>(c.number), "move"); }},
        {"print turn", "print N turn DEGREES", "drags its rotate button round its centre (degrees clockwise)",
         readPrintHandle, [](A& a, const C& c) { return a._handlePrint(c, static_cast<int>(c.number), "turn"); }},
        {"print resize", "print N resize UNITS",
         "drags its scale button away from the centre by UNITS (towards it when negative)", readPrintHandle,
         [](A& a, const C& c) { return a._handlePrint(c, static_cast<int>(c.number), "resize"); }},

        // Checks: a failed one stops the run with the line, what it expected and what it got.
        {"expect scene", "expect scene NAME", "the current scene",
         [](R& r) { return readExpectName(r, "a scene name"); },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             // Without a scene manager, or before any scene is current, this is empty and the
             // check fails with "no scene".
             auto current = app.SceneManager ? app.SceneManager->getCurrentSceneName() : std::nullopt;
             if (current && *current == c.words[0]) return true;
             return a._fail(c, "scene " + quote(c.words[0]),
                            current ? "scene " + quote(*current) : std::string("no scene"));
         }},
        {"expect flag", "expect flag NAME JSON", "a flag's JSON value (null: not set)", readFlag,
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             const std::string name = splitWord(c.rest).first;
             // A flag that is not set reads as JSON null, so "expect flag door null" holds for it,
             // while "expect flag door false" does not. The comparison is by JSON value, where the
             // numbers 1 and 1.0 are equal.
             const Json value = app.Flags ? app.Flags->get(name).value_or(Json()) : Json();
             if (value == c.value) return true;
             return a._fail(c, "flag " + quote(name) + " " + c.value.dump(), value.dump());
         }},
        {"expect item", "expect item ID held|notheld|collected|dropped", "an item's state",
         [](R& r) {
             return readChoice(r, 2, "an item id and a state", {"held", "notheld", "collected", "dropped"},
                               "held, notheld, collected or dropped");
         },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             if (!app.Inventory) return a._fail(c, "an inventory", "none in this build");
             Inventory& inventory = *app.Inventory;
             const auto& w = c.words;
             // Asked before the state, because an unknown id would otherwise be able to satisfy
             // "notheld" and hide a typing mistake.
             if (!inventory.getItemDefinition(w[0]))
                 return a._fail(c, "an item of game/data/inventory.json", quote(w[0]));
             const std::string& wanted = w[1];
             // The grammar admits four states only, so the last branch stands for "dropped". A
             // fifth state needs its own branch here as well as a word in the grammar's list.
             const bool ok = wanted == "held"        ? inventory.isItemCurrentlyHeld(w[0])
                             : wanted == "notheld"   ? !inventory.isItemCurrentlyHeld(w[0])
                             : wanted == "collected" ? inventory.hasItemBeenCollected(w[0])
                                                     : inventory.hasItemBeenDropped(w[0]);
             if (ok) return true;
             return a._fail(c, "item " + quote(w[0]) + " " + wanted, itemState(inventory, w[0]));
         }},
        {"expect puzzle", "expect puzzle NAME solved|unsolved", "whether a puzzle is solved",
         [](R& r) {
             return readChoice(r, 2, "a puzzle name and solved or unsolved", {"solved", "unsolved"},
                               "solved or unsolved");
         },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             const auto& w = c.words;
             if (!app.Puzzles) return a._fail(c, "puzzles", "none in this build");
             // An unknown puzzle is refused by name. Without this, a mistyped "unsolved" check
             // could pass for a puzzle that does not exist.
             if (!app.Puzzles->puzzles().contains(w[0]))
                 return a._fail(c, "a puzzle of game/data/puzzles.json", quote(w[0]));
             const bool solved = app.Puzzles->isPuzzleSolved(w[0]);
             // Both sides are booleans: a solved puzzle agrees with "solved" and an unsolved one
             // with "unsolved", so one comparison covers both words. The other checks with two
             // opposite words work the same way.
             if (solved == (w[1] == "solved")) return true;
             return a._fail(c, "puzzle " + quote(w[0]) + " " + w[1], solved ? "solved" : "unsolved");
         }},
        {"expect caption", "expect caption TEXT|none", "the caption on screen, compared as shown (\"|\" marks removed)",
         [](R& r) {
             // The caption is the whole rest of the line, so only its presence is checked; the
             // number of words is free.
             if (r.command.rest.empty())
                 return r.fail("a caption text or none after expect caption", "the end of the line");
             return true;
         },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             const auto shown = app.Captions ? app.Captions->currentText() : std::nullopt;
             const std::string got = shown ? quote(*shown) : std::string("none");
             // The bare word none is taken before any text is compared, and asks for an empty
             // screen.
             if (c.rest == "none") return shown ? a._fail(c, "no caption", got) : true;
             // The wanted text goes through the same mark removal the shown one is described by,
             // so a script may quote a caption with its "|" marks or without them.
             const std::string wanted = Captions::stripMarks(c.rest);
             if (shown && *shown == wanted) return true;
             return a._fail(c, "caption " + quote(wanted), got);
         }},
        {"expect text", "expect text ID [TEXT]",
         "the text of the current scene's first element with that id (nothing after the id: empty)",
         [](R& r) {
             // The rest of the line after the id is the text; nothing means an empty text.
             return r.w().empty() ? r.fail("an element id after expect text", "the end of the line") : true;
         },
         [](A& a, const C& c) { return a._expectElement(c); }},
        {"expect object", "expect object ID visible|hidden|on|off",
         "an element's display node: \"on\" is shown at alpha above 0.5, \"off\" hidden or at alpha 0.02 or less "
         "(scripts switch lights and pressed keys between 0.01 and 1)",
         [](R& r) {
             return readChoice(r, 2, "an element id and visible, hidden, on or off", {"visible", "hidden", "on", "off"},
                               "visible, hidden, on or off");
         },
         [](A& a, const C& c) { return a._expectElement(c); }},
        {"expect hud", "expect hud KEY visible|hidden", "whether a HUD button shows",
         [](R& r) {
             return readChoice(r, 2, "a HUD button and visible or hidden", {"visible", "hidden"}, "visible or hidden");
         },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             HUD* hud = app.SceneManager ? HUD::of(*app.SceneManager) : nullptr;
             if (!hud) return a._fail(c, "a HUD", "none in this build");
             HudButton* button = hud->getButton(c.words[0]);
             if (!button) {
                 // The failure lists every key the HUD has, joined with commas, so a mistyped one
                 // can be corrected from the message alone.
                 std::string keys;
                 for (const auto& [key, b] : hud->buttons()) keys += (keys.empty() ? "" : ", ") + key;
                 return a._fail(c, "a HUD button (" + keys + ")", quote(c.words[0]));
             }
             const bool visible = button->isVisible();
             if (visible == (c.words[1] == "visible")) return true;
             return a._fail(c, "HUD button " + quote(c.words[0]) + " " + c.words[1], visible ? "visible" : "hidden");
         }},
        {"expect chapter", "expect chapter INDEX", "the current chapter",
         [](R& r) {
             if (!r.count(1, "a chapter index")) return false;
             int index = 0;
             const auto& word = r.w()[0];
             // Parsed as an int directly, which admits negative indices that the count grammar
             // with its lower bound of 0 would refuse. The whole word must be used up: "3" passes,
             // while "3.5" stops at the point, "+3" does not start a number, and a value too large
             // for an int sets the error code.
             const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), index);
             if (ec != std::errc() || end != word.data() + word.size())
                 return r.fail("a whole number after expect chapter", quote(word));
             r.command.number = index;
             return true;
         },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             if (!app.Chapters) return a._fail(c, "chapters", "none in this build");
             const int index = app.Chapters->getCurrent();
             if (index == static_cast<int>(c.number)) return true;
             return a._fail(c, "chapter " + std::to_string(static_cast<int>(c.number)),
                            "chapter " + std::to_string(index));
         }},
        {"expect card", "expect card shown|hidden", "whether the chapter title card is on screen",
         [](R& r) { return readChoice(r, 1, "shown or hidden", {"shown", "hidden"}, "shown or hidden"); },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             // Without chapters no card can be on screen, so "hidden" holds then; this check does
             // not fail for a missing part as the chapter index check does.
             const bool shown = app.Chapters && app.Chapters->beingShown();
             if (shown == (c.words[0] == "shown")) return true;
             return a._fail(c, "the chapter title card " + c.words[0], shown ? "shown" : "hidden");
         }},
        {"expect frontend", "expect frontend open|closed", "whether the menu layer is open",
         [](R& r) { return readChoice(r, 1, "open or closed", {"open", "closed"}, "open or closed"); },
         [](A& a, const C& c) {
             const bool open = frontendOpen();
             if (open == (c.words[0] == "open")) return true;
             return a._fail(c, "the menu layer " + c.words[0], open ? "open" : "closed");
         }},
        {"expect screen", "expect screen NAME", "the menu layer's screen",
         [](R& r) { return readExpectName(r, "a screen name"); },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             Frontend* frontend = app.Frontend.get();
             // The conditional makes a temporary optional, and binding it to a const reference
             // keeps it alive until the lambda ends.
             const auto& name = frontend ? frontend->currentScreenName() : std::nullopt;
             const auto& wanted = c.words[0];
             // A screen name counts only while the menu layer is open. The two messages below tell
             // a closed layer from an open one that shows another screen or none.
             if (frontendOpen() && name && *name == wanted) return true;
             if (!frontendOpen()) return a._fail(c, "screen " + quote(wanted), "the menu layer closed");
             return a._fail(c, "screen " + quote(wanted), name ? "screen " + quote(*name) : std::string("no screen"));
         }},
        {"expect focus", "expect focus ID|none", "what keyboard and controller play has focused",
         [](R& r) { return readExpectName(r, "a focused id or none"); },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             const auto focused = app.KeyboardPlay ? app.KeyboardPlay->focused() : std::nullopt;
             const auto& wanted = c.words[0];
             if (wanted == "none")
                 return focused ? a._fail(c, "nothing focused", quote(focused->id) + " focused") : true;
             if (focused && focused->id == wanted) return true;
             return a._fail(c, quote(wanted) + " focused", focused ? quote(focused->id) : std::string("nothing focused"));
         }},
        {"expect popup", "expect popup NAME|none", "the popup in front",
         [](R& r) { return readExpectName(r, "a popup name or none"); },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             Frontend* frontend = app.Frontend.get();
             // The popup is asked for only while the menu layer is open, so a closed layer has no
             // popup and satisfies none. When a named popup was wanted, the message below says
             // whether the layer was closed or just had no popup.
             const auto& name = frontend && frontendOpen() ? frontend->currentPopupName() : std::nullopt;
             const auto& wanted = c.words[0];
             if (wanted == "none") return name ? a._fail(c, "no popup", "popup " + quote(*name)) : true;
             if (name && *name == wanted) return true;
             return a._fail(c, "popup " + quote(wanted),
                            name ? "popup " + quote(*name)
                                 : (frontendOpen() ? std::string("no popup") : std::string("the menu layer closed")));
         }},
        {"expect photos", "expect photos N",
         "counts the camera's photo records; a record arrives with its file, so frames run first (up to a "
         "second) while photos are still being written",
         [](R& r) { return readExpectCount(r, "a number of photos", "a whole number of photos"); },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             if (!app.Camera) return a._fail(c, "a camera", "none in this build");
             // The camera has to be checked before this, because the wait uses it without a check
             // of its own. False means the run already failed during a frame, and its message must
             // not be replaced by another.
             if (!a._awaitPhotos(c)) return false;
             const int count = app.Camera->countPhotos();
             if (count == static_cast<int>(c.number)) return true;
             std::string got = std::to_string(count) + " photos";
             // The wait gives up after a second, so photos may still be on their way when the
             // count is taken. Naming them in the message tells a slow write from a photo that was
             // never made.
             if (app.Camera->pendingPhotos() > 0)
                 got += " and " + std::to_string(app.Camera->pendingPhotos()) + " still being written";
             return a._fail(c, std::to_string(static_cast<int>(c.number)) + " photos", got);
         }},
        {"expect notes", "expect notes PHOTO N",
         "counts the notes images of the camera's photo PHOTO (1 the oldest), once those being written have landed",
         [](R& r) {
             return r.count(2, "a photo number and a number of notes") &&
                    r.whole(0, 1, kNoLimit, "a photo number from 1 (oldest first)", r.command.number) &&
                    r.whole(1, 0, kNoLimit, "a whole number of notes", r.command.number);
         },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             PhotoAlbum* album = app.PhotoAlbum.get();
             if (!album || !album->getView()) return a._fail(c, "a photo album", "none in this build");
             if (!a._awaitNotes(c)) return false;
             // The grammar has accepted this word as a whole number from 1, so the parsed value
             // can be used without a test.
             const auto index = static_cast<long long>(*parseNumber(c.words[0]));
             auto record = app.Camera ? app.Camera->getPhoto(index) : std::nullopt;
             if (!record) return a._fail(c, "photo " + c.words[0], "no such photo");
             const auto notes = album->getNotes(*record);
             // A photo for which the album returns no list of notes counts as having 0, so "expect
             // notes 1 0" holds for it.
             const int count = notes ? static_cast<int>(notes->size()) : 0;
             if (count == static_cast<int>(c.number)) return true;
             return a._fail(c, c.words[1] + " notes on photo " + c.words[0], std::to_string(count));
         }},
        {"expect album", "expect album open|closed|page N", "whether the photo album is open, and on which page",
         [](R& r) {
             const auto& e = r.w();
             if (e.empty()) return r.fail("open, closed or page N after expect album", "the end of the line");
             // The form with a page is told apart first because it has two words. "page 2" leaves
             // 2 in the number; open and closed leave the number unused.
             if (e[0] == "page")
                 return r.count(2, "page and a number") &&
                        r.whole(1, 1, kNoLimit, "a page number from 1", r.command.number);
             return r.count(1, "open or closed") && r.oneOf(0, {"open", "closed"}, "open, closed or page N");
         },
         [](A& a, const C& c) { return a._expectAlbum(c); }},
        {"expect prints", "expect prints N", "counts the prints popped out over the scene",
         [](R& r) { return readExpectCount(r, "a number of prints", "a whole number of prints"); },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             PhotoAlbum* album = app.PhotoAlbum.get();
             if (!album || !album->getView()) return a._fail(c, "a photo album", "none in this build");
             // Runs frames while note images are being written, and uses the album without
             // checking it, so the test for a missing album must stay above it.
             if (!a._awaitNotes(c)) return false;
             const int count = static_cast<int>(album->prints().size());
             if (count == static_cast<int>(c.number)) return true;
             return a._fail(c, std::to_string(static_cast<int>(c.number)) + " prints over the scene",
                            std::to_string(count));
         }},
        {"expect save", "expect save valid",
         "reads game.save as the next start would and checks that every part has its type",
         [](R& r) { return readChoice(r, 1, "valid", {"valid"}, "valid"); },
         [](A& a, const C& c) { return a._expectSaveValid(c); }},

        {"expect setting", "expect setting NAME JSON", "a setting's JSON value (null: neither set nor a default)",
         readFlag,
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             const std::string name = splitWord(c.rest).first;
             const Json value = app.Settings ? app.Settings->get(name).value_or(Json()) : Json();
             if (value == c.value) return true;
             return a._fail(c, "setting " + quote(name) + " " + c.value.dump(), value.dump());
         }},
        {"expect reveal", "expect reveal N", "counts the hotspots the reveal outlines now (0 while it shows nothing)",
         [](R& r) { return readExpectCount(r, "a number of outlined hotspots", "a whole number of hotspots"); },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             HUD* hud = app.SceneManager ? HUD::of(*app.SceneManager) : nullptr;
             HotspotReveal* reveal = hud ? hud->getReveal() : nullptr;
             const bool showing = reveal && reveal->isShowing();
             // The list is read only while the reveal shows, so a list it might still hold
             // afterwards does not count and "expect reveal 0" holds whenever nothing is outlined.
             const std::size_t shown = showing ? reveal->outlined().size() : 0;
             if (shown == static_cast<std::size_t>(c.number)) return true;
             std::string ids;
             // The first id opens the parenthesis and the message closes it: two hotspots give "2
             // (door, lamp)", and none gives a bare "0". A hotspot without an id appears as "?".
             if (showing)
                 for (Hotspot* h : reveal->outlined()) ids += (ids.empty() ? " (" : ", ") + h->getID().value_or("?");
             return a._fail(c, formatNumber(c.number) + " hotspots outlined",
                            std::to_string(shown) + (ids.empty() ? "" : ids + ")"));
         }},
        {"expect hint", "expect hint PUZZLE|none [SEEN]",
         "the puzzle the hint ladder would choose now, and how many of its hints were seen",
         [](R& r) {
             if (r.w().empty() || r.w().size() > 2)
                 return r.fail("a puzzle name or none, and the hints seen", r.wordsFrom(0));
             // -1 marks that no number of seen hints was given. A given one starts from 0, so the
             // two cannot be confused, and the play code compares the number only when it is 0 or
             // more.
             r.command.number = -1;
             return r.w().size() == 1 || r.whole(1, 0, kNoLimit, "a whole number of hints seen", r.command.number);
         },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             if (!app.Hints) return a._fail(c, "hints", "none in this build");
             const auto chosen = app.Hints->current();
             // Built before any comparison because each failure below reports it: the puzzle
             // chosen now with its hints seen, or "no hint".
             const std::string got =
                 chosen ? "hint for " + quote(*chosen) + ", " + std::to_string(app.Hints->shown(*chosen)) + " seen"
                        : std::string("no hint");
             const std::string& wanted = c.words[0];
             if (wanted == "none") return chosen ? a._fail(c, "no hint", got) : true;
             // The puzzle is compared before the number, so the hints seen are only asked for once
             // a puzzle has been chosen and is the wanted one.
             if (!chosen || *chosen != wanted) return a._fail(c, "hint for " + quote(wanted), got);
             if (c.number >= 0 && app.Hints->shown(*chosen) != static_cast<int>(c.number))
                 return a._fail(c, "hint for " + quote(wanted) + ", " + formatNumber(c.number) + " seen", got);
             return true;
         }},
        {"expect log", "expect log N", "counts the lines of the caption log",
         [](R& r) { return readExpectCount(r, "a number of logged lines", "a whole number of lines"); },
         [](A& a, const C& c) {
             auto& app = Vantor::instance();
             const std::size_t lines = app.Captions ? app.Captions->log().size() : 0;
             if (lines == static_cast<std::size_t>(c.number)) return true;
             return a._fail(c, formatNumber(c.number) + " lines in the caption log", std::to_string(lines));
         }},
        {"until", "until SECONDS CHECK",
         "plays frame after frame until the check (anything after expect) holds, failing once SECONDS of game "
         "time (at most 600) have gone by without it: for what takes a varying time, such as text typed at a "
         "random pace, so a script never depends on the seed's luck; while a transfer or a photo or note file "
         "is still being written it waits on, up to SECONDS of real time",
         [](R& r) {
             auto [seconds, check] = splitWord(r.command.rest);
             if (seconds.empty()) return r.fail("a number of seconds after until", "the end of the line");
             auto limit = parseNumber(seconds);
             if (!limit || *limit <= 0 || *limit > kLongestUntil)
                 return r.fail("a number of seconds above 0 and at most " + formatNumber(kLongestUntil),
                               quote(seconds));
             const Entry* refused = nullptr;
             // The check is read as a line of its own with "expect " put in front, by the same
             // code as any expect line. So it accepts exactly the same checks, and an action such
             // as tap is refused as an unknown kind. What was expected and got goes straight into
             // this reader.
             auto inner = _parseLine("expect " + check, r.command.line, r.expected, r.got, refused);
             if (!inner) {
                 // Passes on the row of the check that refused the line, so the blame falls on
                 // that check and not on until. For an unknown kind this is null, and _parseLine
                 // then names the until row.
                 r.refusedBy = refused;
                 return false;
             }
             inner->within = *limit;
             // The check's command replaces this one completely: name, words, value and row.
             // "until 5 expect"-style nesting is not needed: "until 5 scene hall" becomes the
             // command "expect scene" with within set to 5. That is why this row has no code of
             // its own.
             r.command = std::move(*inner);
             return true;
         },
         nullptr},
        {"random", "random ACTIONS SEED",
         "plays ACTIONS random taps, keys, drags, jumps to any scene of the game and pauses, the same ones for "
         "the same SEED: random play for the sanitizers; stops at the first unhandled error",
         [](R& r) {
             if (!r.count(2, "a number of actions and a seed")) return false;
             // The grammar writes doubles, so the seed passes through one. The bound 4294967295 is
             // the largest 32-bit unsigned value and a double holds it exactly, so the cast below
             // loses nothing.
             double seed = 0;
             if (!r.whole(0, 1, kMostRandomActions,
                          "a whole number of actions from 1 to " + formatNumber(kMostRandomActions), r.command.number) ||
                 !r.whole(1, 0, 4294967295.0, "a whole number seed from 0 to 4294967295", seed))
                 return false;
             r.command.seed = static_cast<std::uint32_t>(seed);
             return true;
         },
         [](A& a, const C& c) { return a._random(c); }},
        {"screenshot", "screenshot FILE", "saves what the screen shows as a PNG (the file is the rest of the line)",
         readFile, [](A& a, const C& c) { return a._saveScreenshot(c, c.rest); }},
        {"dump", "dump FILE", "writes the whole observable state as JSON", readFile,
         [](A& a, const C& c) { return a._writeDump(c, c.rest); }},
        // Read while the script is read, so it has neither grammar nor code of its own here.
        {"include", "include FILE",
         "plays another script's commands in its place (a relative name is taken from the including script's "
         "folder)",
         nullptr, nullptr},
    };
    // Returning a reference keeps the addresses of the rows the same for all callers, which the
    // pointers in the commands depend on.
    return entries;
}

namespace {

// The first words of the table, once each, in its order; and the kinds after expect.
std::string commandList() {
    // Rows that share a first word, such as "print" and "print move" or all the checks, are listed
    // once. The search through the names keeps the table's order, which a sorted set would lose.
    std::vector<std::string> names;
    for (const auto& entry : Autoplay::table()) {
        const std::string first = splitWord(entry.name).first;
        if (std::find(names.begin(), names.end(), first) == names.end()) names.push_back(first);
    }
    std::string out = "a command (";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out + ")";
}

// Takes the second part of every row named "expect ...", so a new check shows up in the error
// message without a change here.
std::string expectList() {
    std::vector<std::string> kinds;
    for (const auto& entry : Autoplay::table())
        if (auto [first, kind] = splitWord(entry.name); first == "expect") kinds.push_back(kind);
    std::string out;
    // The separator depends on the position: nothing before the first, " or " before the last and
    // a comma between the others, so three kinds read "scene, flag or item after expect".
    for (std::size_t i = 0; i < kinds.size(); ++i)
        out += (i == 0 ? "" : i + 1 == kinds.size() ? " or " : ", ") + kinds[i];
    return out + " after expect";
}

}  // namespace

std::string Autoplay::help() {
    std::size_t width = 0;
    // The longest usage sets where the help column begins, so one long usage line narrows the help
    // text of all rows.
    for (const auto& entry : table()) width = std::max(width, std::string(entry.usage).size());
    std::ostringstream out;
    out << "Autoplay script commands (one a line; \"#\" starts a comment; coordinates are centred):\n";
    // Each help text wrapped beside its usage, so the table reads in a terminal of 100 columns.
    constexpr std::size_t kColumns = 100;
    // Two spaces before the usage and at least two after it. With a width of 30, "tap ID" takes 2
    // + 6 + 26 = 34 columns, the same 34 that wrapped lines are indented by.
    const std::size_t indent = width + 4;
    for (const auto& entry : table()) {
        const std::string usage = entry.usage;
        out << "  " << usage << std::string(width - usage.size() + 2, ' ');
        std::size_t column = indent;
        bool first = true;
        for (const auto& word : words(entry.help)) {
            // The 1 is the space before the word. A word breaks the line only if another already
            // stands on it, so one wider than the column is printed whole and does not cause
            // endless empty lines.
            if (!first && column + 1 + word.size() > kColumns) {
                out << "\n" << std::string(indent, ' ');
                column = indent;
                first = true;
            }
            out << (first ? "" : " ") << word;
            // Counts just what was written: the first word of a line has no space in front of it.
            column += (first ? 0 : 1) + word.size();
            first = false;
        }
        out << "\n";
    }
    return out.str();
}

// Finds the row whose name matches, or null. A check is looked up by two words, "expect scene"; a
// bare "expect" gives a key ending in a space, which matches no row.
const Autoplay::Entry* Autoplay::_find(const std::string& name, const std::vector<std::string>& words) {
    std::string key = name;
    if (name == "expect") {
        key += " " + (words.empty() ? std::string() : words[0]);
    } else if (words.size() >= 2) {
        // A variant named by its second word: "print 1 move 10 0".
        const std::string variant = name + " " + words[1];
        // Two-word names are tried before the plain one. "print 1 move 10 0" finds "print move",
        // while "print 1 delete" finds no "print delete" and falls through to "print". Any new row
        // with a two-word name takes over the lines of its command that have that second word.
        for (const auto& entry : table())
            if (entry.name == variant) return &entry;
    }
    for (const auto& entry : table())
        if (entry.name == key) return &entry;
    return nullptr;
}

// Splits a line into name, rest and words, finds its row and lets the row's grammar fill the
// command. On a mistake the three output parameters describe it. It is re-entered by the until
// row, which reads its check through here, so it keeps its state in locals and parameters.
std::optional<Autoplay::Command> Autoplay::_parseLine(const std::string& text, int line, std::string& expected,
                                                      std::string& got, const Entry*& refused) {
    Command command;
    command.line = line;
    const auto [name, rest] = splitWord(text);
    command.name = name;
    command.rest = rest;
    command.words = words(rest);
    const Entry* entry = _find(name, command.words);
    refused = nullptr;
    // A row without a grammar is turned away like an unknown command. This is the case for
    // include, whose row is there for the help and the list of commands.
    if (!entry || !entry->read) {
        if (name == "expect") {
            const std::string kind = command.words.empty() ? std::string() : command.words[0];
            expected = expectList();
            got = kind.empty() ? std::string("the end of the line") : quote(kind);
        } else {
            expected = commandList();
            got = quote(name);
        }
        return std::nullopt;
    }
    Reader reader{command, name};
    // Shifts the line by one word so that a check's grammar sees its own arguments first: "expect
    // item lamp held" gets the name "expect item", the rest "lamp held" and the words lamp and
    // held. Row lookup had to come before this, as it needs the kind in word 0.
    if (name == "expect") {
        // The words after the kind are the check's own.
        const auto [kind, what] = splitWord(rest);
        command.name = "expect " + kind;
        command.rest = what;
        command.words = words(what);
        reader.label = command.name;
    }
    // Must be set before the grammar runs. The until grammar replaces the whole command, row
    // included, with that of its check; setting the row afterwards would put back the until row,
    // which has no code to play.
    command.entry = entry;
    if (!entry->read(reader)) {
        expected = std::move(reader.expected);
        got = std::move(reader.got);
        // A grammar that read another line inside its own names the inner row; in all other cases
        // it is the row found above.
        refused = reader.refusedBy ? reader.refusedBy : entry;
        return std::nullopt;
    }
    return command;
}

// --- Checks the table's rows share ---

bool Autoplay::_expect(const Command& c) {
    // Calls the check's own code, which returns true when it holds and otherwise records the
    // failure and returns false.
    return c.entry->play(*this, c);
}

bool Autoplay::_awaitNotes(const Command& c) {
    // A note counts once its image is written, which the next frame brings in headless runs.
    PhotoAlbum* album = Vantor::instance().PhotoAlbum.get();
    // One second of game time, counted in frames. The loop ends early once nothing is pending.
    const auto limit = static_cast<std::uint64_t>(platform::Runtime::fps());
    for (std::uint64_t i = 0; i < limit && album->pendingNotes() > 0; ++i)
        if (!_frames(c, 1)) return false;
    // Also true when the second is over and images are still pending: the caller then compares
    // what has arrived and reports the difference. False comes only from a frame that failed the
    // command.
    return true;
}

bool Autoplay::_awaitPhotos(const Command& c) {
    // A photo counts once its file is written, which the next frame brings in headless runs.
    Camera* camera = Vantor::instance().Camera.get();
    // The same bound and the same results as for notes. The caller must have checked that there is
    // a camera.
    const auto limit = static_cast<std::uint64_t>(platform::Runtime::fps());
    for (std::uint64_t i = 0; i < limit && camera->pendingPhotos() > 0; ++i)
        if (!_frames(c, 1)) return false;
    return true;
}

// Serves both "expect text" and "expect object", told apart by the command's name. They share the
// search for the element, so a missing one is reported in the same way, with the scene that was
// searched.
bool Autoplay::_expectElement(const Command& c) {
    auto& app = Vantor::instance();
    const auto& w = c.words;
    Scene* scene = app.SceneManager ? app.SceneManager->getCurrentScene() : nullptr;
    Object* object = scene ? scene->getObject(w[0]) : nullptr;
    if (!object)
        return _fail(c, "an element " + quote(w[0]) + " in the current scene",
                     scene ? "none in scene " + quote(scene->getName()) : std::string("no scene"));
    const auto& visual = object->getVisual();
    if (c.name == "expect text") {
        // The cast gives null for an element without a display node as well as for one of another
        // kind, so both end in the same message and no separate test is needed.
        auto* text = dynamic_cast<platform::TextNode*>(visual.get());
        if (!text) return _fail(c, "a text element " + quote(w[0]), "an element without text");
        // The wanted text is the line after the id with its outer spaces trimmed, and the shown
        // text must equal it exactly. Nothing after the id makes it empty, which asks for an empty
        // text.
        const std::string wanted = trim(splitWord(c.rest).second);
        if (text->text() == wanted) return true;
        return _fail(c, "text " + quote(wanted), quote(text->text()));
    }
    if (!visual) return _fail(c, "element " + quote(w[0]) + " " + w[1], "no display node");
    const bool visible = visual->isVisible;
    const float alpha = visual->alpha;
    std::ostringstream got;
    got << (visible ? "visible" : "hidden") << " at alpha " << alpha;
    const std::string& wanted = w[1];
    // visible and hidden look at the flag alone; on and off also look at alpha. A visible node at
    // alpha 0.01 is both "visible" and "off", and one at 0.3 is neither "on" nor "off", so a
    // half-faded light fails both checks.
    const bool ok = wanted == "visible" ? visible
                    : wanted == "hidden" ? !visible
                    : wanted == "on"     ? visible && alpha > 0.5f
                                         : !visible || alpha <= 0.02f;
    if (ok) return true;
    return _fail(c, "element " + quote(w[0]) + " " + wanted, got.str());
}

bool Autoplay::_expectAlbum(const Command& c) {
    auto& app = Vantor::instance();
    const auto& w = c.words;
    PhotoAlbum* album = app.PhotoAlbum.get();
    if (!album || !album->getView()) return _fail(c, "a photo album", "none in this build");
    // Stands after the test for a missing album, which the wait relies on.
    if (!_awaitNotes(c)) return false;
    // The page is asked for only while the album is open. The text is made up front because both
    // forms of the check report it.
    const std::string got = album->isOpen() ? "open on page " + std::to_string(PhotoAlbumView::of(*album)->getPage())
                                            : std::string("closed");
    if (w[0] == "page") {
        // A page number holds only for an open album, so a closed one fails with "closed"
        // whichever page it was last on.
        if (album->isOpen() && PhotoAlbumView::of(*album)->getPage() == static_cast<int>(c.number)) return true;
        return _fail(c, "the album open on page " + w[1], got);
    }
    if (album->isOpen() == (w[0] == "open")) return true;
    return _fail(c, "the album " + w[0], got);
}

}  // namespace vantor
