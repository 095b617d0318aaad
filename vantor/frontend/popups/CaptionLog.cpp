/*
 * Builds a label for each page of the caption log up front, then turns pages by showing and hiding
 * those labels. The constructor copies the log once, so an open popup does not pick up lines added
 * afterwards. Page texts are found again by the ids "page1", "page2" and so on. _page counts from
 * 0 while the public page numbers count from 1; showPage moves it and show applies it again.
 */
#include "vantor/frontend/popups/CaptionLog.h"

#include <algorithm>

#include "vantor/core/Vantor.h"
#include "vantor/frontend/widgets/Label.h"
#include "vantor/game/Captions.h"

namespace vantor {

namespace {

constexpr float kTitleY = -125;
constexpr float kTextTop = -95;
constexpr float kTextWidth = 420;
constexpr float kButtonsY = 130;
constexpr float kPageNumberY = 108;

}  // namespace

std::vector<std::vector<std::string>> CaptionLog::paginate(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> pages;
    // Twenty lines give starts of 0, 8 and 16; the min ends the last page at 20, so it holds four
    // lines.
    for (std::size_t i = 0; i < lines.size(); i += kLinesPerPage)
        pages.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(i),
                           lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), i + kLinesPerPage)));
    return pages;
}

CaptionLog::CaptionLog(std::string name, Json options) : Popup(std::move(name), std::move(options)) {
    addTitle("Caption Log", kTitleY);
    std::vector<std::string> lines;
    if (auto& captions = Vantor::instance().Captions) lines.assign(captions->log().begin(), captions->log().end());
    const auto pages = paginate(lines);
    if (pages.empty()) addCaption("empty", "Nothing has been said yet.", 0);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::string text;
        for (const auto& line : pages[p]) text += (text.empty() ? "" : "\n") + line;
        const std::string id = "page" + std::to_string(p + 1);
        // Top-aligned: a label is placed by its centre, so it goes half its height down.
        createWidget("label", {.values = {{"id", id},
                                          {"text", text},
                                          {"font", font("label")},
                                          {"fontSize", 11},
                                          {"width", kTextWidth},
                                          {"align", "left"},
                                          {"y", kTextTop}}});
        // The height is known only once the label exists, so y is corrected afterwards: a text 100
        // high moves to -95 + 50 = -45.
        if (auto* label = dynamic_cast<Label*>(getWidget(id)); label && label->textNode())
            label->getVisual()->y = kTextTop + label->textNode()->height() / 2;
        _pages.push_back(id);
        if (pages.size() > 1)
            addCaption("pageNumber" + std::to_string(p + 1),
                       "Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size()), kPageNumberY);
    }
    // An empty log gives -1 here, which the max lifts to 0.
    _page = std::max(0, pageCount() - 1);
    if (pageCount() > 1) {
        addButton("older", "Older", -150, kButtonsY, [this] { showPage(currentPage() - 1); });
        addButton("newer", "Newer", 150, kButtonsY, [this] { showPage(currentPage() + 1); });
    }
    addButton("close", "Close", 0, kButtonsY, [] { closeSelf(); });
}

void CaptionLog::showPage(int page) {
    // std::clamp needs a low bound no greater than the high one, and an empty log would ask for 1
    // to 0.
    if (_pages.empty()) return;
    _page = std::clamp(page, 1, pageCount()) - 1;
    for (int p = 0; p < pageCount(); ++p)
        for (const std::string& id : {_pages[p], "pageNumber" + std::to_string(p + 1)})
            if (Widget* w = getWidget(id)) p == _page ? w->show() : w->hide();
    if (Widget* w = getWidget("older")) _page > 0 ? w->show() : w->hide();
    if (Widget* w = getWidget("newer")) _page + 1 < pageCount() ? w->show() : w->hide();
}

// Pages are picked after Screen::show so that showPage decides last what is visible.
void CaptionLog::show() {
    Screen::show();
    showPage(currentPage());
}

}  // namespace vantor
