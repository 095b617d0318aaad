/*
 * Lays out a page of fixed credits and of the testers named in a data file. The constructor does
 * all the work: it reads the file, creates the labels and then moves the testers' list to suit its
 * measured height. testersLine() turns the parsed document into one line of text and takes a
 * document of any shape, so the page still comes up when the file is absent or malformed.
 */
#include "vantor/frontend/screens/Credits.h"

#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

// One title with the line under it. `id` is the stem of two widget ids, so "art" gives "art-title"
// and "art-person". `size` is the font size of the lower line alone; the titles are all 18.
struct Credit {
    const char* id;
    const char* title;
    const char* person;
    float x, y, size;
};

// The fixed lines of the page; the testers come from the data file.
const Credit kCredits[] = {
    {"design", "Design", "The Quillet studio", -150, -80, 13},
    {"art", "Art", "Drawn in code at build time", 0, -80, 13},
    {"code", "Code", "The Vantor framework", 150, -80, 13},
    {"music", "Music", "Tunes synthesised for the game", -120, -30, 10},
    {"extraArt", "Extra Art", "Fonts under the SIL Open Font License", 120, -30, 10},
};
constexpr const char* kSpecialThanks = "Everyone who played the early builds";

}  // namespace

std::string Credits::testersLine(const Json& credits) {
    if (!credits.is_object()) return {};
    auto it = credits.find("testers");
    if (it == credits.end() || !it->is_array()) return {};
    std::string line;
    // A flag and not the loop position decides on the separator, because entries that are not
    // strings are skipped: ["A", 5, "B"] gives "A • B", and [5, "B"] gives "B" with nothing before
    // it.
    bool first = true;
    for (const auto& name : *it) {
        if (!name.is_string()) continue;
        if (!first) line += " \u2022 ";
        line += name.get<std::string>();
        first = false;
    }
    return line;
}

Credits::Credits() : Screen("credits") {
    // Stays empty when the file is missing. The label below then gets an empty object in its
    // place, and so an empty line.
    std::optional<Json> data;
    if (platform::Storage::isFile(kDataFile, platform::Directory::Resource))
        data = Utils::decodeJsonFile(kDataFile, platform::Directory::Resource);
    else
        platform::log("File error: \"" + std::string(kDataFile) + "\" is missing; no testers are listed");
    // This only reports the problem: the document still goes to testersLine(), which returns an
    // empty line for it.
    if (data && !data->is_object())
        platform::log("File error: \"" + std::string(kDataFile) + "\" is not a JSON object");

    const std::string labelFont = font("label");
    auto label = [&](const std::string& id, const std::string& text, float x, float y, float size,
                     Json extra = Json::object()) {
        Json values = {{"id", id}, {"text", text}, {"font", labelFont}, {"fontSize", size}, {"x", x}, {"y", y}};
        // `extra` is merged last, so a key it shares with the common values replaces them.
        values.update(extra);
        createWidget("label", {.values = std::move(values)});
    };
    const Json sectionTitle = {{"shadowHeight", 0.5}};

    createWidget("image", {.values = {{"id", "back"},
                                      {"path", "game/frontend/images/mainMenu_dark.jpg"},
                                      {"xScale", 1.05},
                                      {"yScale", 1.05}}});
    label("title", "Credits", 0, -120, 40);
    for (const Credit& c : kCredits) {
        label(std::string(c.id) + "-title", c.title, c.x, c.y, 18, sectionTitle);
        // The person stands 20 below the title: a title at -80 has its line at -60.
        label(std::string(c.id) + "-person", c.person, c.x, c.y + 20, c.size);
    }
    label("testers-title", "Testers", 0, 20, 18, sectionTitle);
    // The y given here is provisional, as the height is known only once the text has wrapped to
    // 85% of the content width. The list's centre then goes half of both heights below the
    // title's: a title at 20 that is 18 high and a list 30 high give 20 + 9 + 15 = 44.
    label("testers-people", testersLine(data.value_or(Json::object())), 0, 20, 12,
          {{"width", 0.85 * contentWidth()}, {"align", "center"}});
    // The list starts right under its title however many lines it wraps to.
    if (Widget* title = getWidget("testers-title"); title && title->getVisual())
        if (Widget* people = getWidget("testers-people"); people && people->getVisual())
            people->getVisual()->y = title->getPosition().y + title->getHeight() / 2 + people->getHeight() / 2;
    label("specialThanks-title", "Special Thanks", 0, 100, 18, sectionTitle);
    label("specialThanks-people", kSpecialThanks, 0, 120, 12);
    createWidget("button", {.values = {{"id", "back"},
                                       {"text", "Back"},
                                       {"font", font("button")},
                                       {"fontSize", 20},
                                       {"width", 150},
                                       {"align", "left"},
                                       {"x", -160},
                                       {"y", 110}},
                            .onRelease = [](const std::string&, WidgetAt) {
                                if (auto& f = Vantor::instance().Frontend) f->showScreen("mainMenu");
                            }});
}

}  // namespace vantor
