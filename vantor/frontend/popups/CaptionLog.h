#pragma once
// "captionLog": the lines spoken so far in this run, a page of them at a time, oldest at the
// top; it opens on the newest page. Older and Newer turn the pages, Close goes back to the menu.

#include <string>
#include <vector>

#include "vantor/frontend/Popup.h"

namespace vantor {

class CaptionLog : public Popup {
public:
    static constexpr const char* kName = "captionLog";
    static constexpr int kLinesPerPage = 8;

    CaptionLog(std::string name, Json options);
    void show() override;

    [[nodiscard]] int pageCount() const { return static_cast<int>(_pages.size()); }
    // From 1, the oldest page first.
    [[nodiscard]] int currentPage() const { return _page + 1; }
    void showPage(int page);

    // The log cut into pages of kLinesPerPage, oldest first; no pages for an empty log.
    [[nodiscard]] static std::vector<std::vector<std::string>> paginate(const std::vector<std::string>& lines);

private:
    std::vector<std::string> _pages;  // the widget id of each page's text
    int _page = 0;
};

}  // namespace vantor
