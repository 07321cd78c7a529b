/*
 * Shows the usage text as a table sized to its content. ShowUsageBox opens the template through
 * ShowOkBox, which calls FillUsageBox before the box appears. LayOut then splits the text with
 * UsageRows, measures both columns, creates one label per cell and finally resizes the box.
 * Measuring has to come first, since the second column's position depends on the widest text of
 * the first.
 */
#include "usage_box.h"

#include "ok_box.h"
#include "resource.h"
#include "wide_text.h"

#include <bitloom/viewer_texts.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace bitloom {

namespace {

// The usage text's lines as two columns: before the first tab, and what follows the tabs.
std::vector<std::pair<std::wstring, std::wstring>> UsageRows() {
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    const std::wstring text = Wide(Text(ViewerText::UsageText));
    const auto trimmed = [](std::wstring part) {
        const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
        while (!part.empty() && blank(part.back())) part.pop_back();
        part.erase(part.begin(), std::find_if_not(part.begin(), part.end(), blank));
        return part;
    };
    std::size_t start = 0;
    // With "a\tb\nc" the lines are 0 to 3 and 4 to 5, then start is 6 and the loop ends. The <=
    // keeps an empty last line after a closing newline as a row of its own.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(L'\n', start), text.size());
        const std::wstring line = text.substr(start, end - start);
        // A line without a tab goes whole into the first column and leaves the second empty.
        const std::size_t tab = std::min(line.find(L'\t'), line.size());
        rows.emplace_back(trimmed(line.substr(0, tab)), trimmed(line.substr(tab)));
        start = end + 1;
    }
    return rows;
}

// Measures in the font currently selected into dc, so the box's font must be selected first.
int TextWidth(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

// Lays the rows out in two columns measured in the box's own font, then fits the box and
// its button around them.
void LayOut(HWND box) {
    const auto rows = UsageRows();
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
    HDC dc = GetDC(box);
    // A fresh device context has the system font, whose widths would not fit the labels. The old
    // font goes back before the context is released.
    const HGDIOBJ old = SelectObject(dc, font);
    int first = 0;
    int second = 0;
    for (const auto& [left, right] : rows) {
        first = std::max(first, TextWidth(dc, left));
        second = std::max(second, TextWidth(dc, right));
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    // MapDialogRect turns dialog units into pixels: left and right by the font's average width,
    // top and bottom by its height. Four horizontal units are one average character, so the gap is
    // about three characters wide.
    RECT units{7, 7, 4, 14};  // margin, margin, gap between the columns, button height
    MapDialogRect(box, &units);
    const int margin = units.left;
    const int gap = units.right * 3;
    const int line = metrics.tmHeight + metrics.tmExternalLeading;
    int y = margin;
    for (const auto& [left, right] : rows) {
        for (const auto& [text, x, width] :
             {std::tuple{left, margin, first}, std::tuple{right, margin + first + gap, second}}) {
            // SS_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
            HWND label = CreateWindowExW(0, L"STATIC", text.c_str(),
                                         WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, x, y, width,
                                         line, box, nullptr, nullptr, nullptr);
            // A new control starts with the system font. The labels only borrow the box's font, so
            // nothing is freed here.
            SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
        y += line;
    }
    HWND ok = GetDlgItem(box, IDOK);
    RECT button;
    GetWindowRect(ok, &button);
    const int buttonWidth = button.right - button.left;
    // Never narrower than the button with its margins, even when the text is short.
    const int clientWidth =
        std::max(margin + first + gap + second + margin, buttonWidth + 2 * margin);
    const int clientHeight = y + margin + units.bottom + margin;
    SetWindowPos(ok, nullptr, (clientWidth - buttonWidth) / 2, y + margin, buttonWidth,
                 units.bottom, SWP_NOZORDER);
    // Grows the client size by border and caption. Left and top become negative, so the window's
    // size is the difference of the edges.
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(box, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(box, GWL_EXSTYLE)));
    SetWindowPos(box, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void FillUsageBox(HWND box) {
    SetWindowTextW(box, Wide(Text(ViewerText::UsageCaption)).c_str());
    LayOut(box);
}

}  // namespace

// No owner: wWinMain calls this instead of opening the viewer's window.
void ShowUsageBox(HINSTANCE instance) {
    ShowOkBox(instance, IDD_USAGE, nullptr, FillUsageBox);
}

}  // namespace bitloom
