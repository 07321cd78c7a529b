// The window menu as the window builds it, in a real window's system menu with the system's
// own entries (Restore, Move, Size, Minimize, Maximize, Close): every entry of each menu has
// a letter no other entry of that menu has, and the entries with keys show them. Needs a
// display (window_test.sh runs it), as a window does.
#include "window_menu.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <map>
#include <string>
#include <vector>

namespace bitloom {
namespace {

struct Entry {
    std::wstring text;
    HMENU submenu;
    UINT command;
};

// The system's commands of every Windows window menu.
constexpr UINT kSystemsCommands[] = {SC_RESTORE,  SC_MOVE,     SC_SIZE,
                                     SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};

// Wine adds "&About Wine" to every window menu, which Windows does not have.
bool IsWinesOwn(const Entry& entry) {
    if (entry.command < 0xF000) return false;
    for (const UINT command : kSystemsCommands) {
        if (entry.command == command) return false;
    }
    return true;
}

std::vector<Entry> EntriesOf(HMENU menu) {
    std::vector<Entry> entries;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU | MIIM_ID;
        item.dwTypeData = text;
        item.cch = 255;
        EXPECT_TRUE(GetMenuItemInfoW(menu, UINT(i), TRUE, &item));
        if (item.fType & MFT_SEPARATOR) continue;
        entries.push_back({text, item.hSubMenu, item.wID});
    }
    return entries;
}

// The letter after a single "&", lower case; none when there is none.
wchar_t Mnemonic(const std::wstring& text) {
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != L'&') continue;
        if (text[at + 1] != L'&') return wchar_t(std::towlower(text[at + 1]));
        ++at;
    }
    return 0;
}

void ExpectOwnLetters(HMENU menu, const std::string& name) {
    SCOPED_TRACE(name);
    std::map<wchar_t, std::wstring> taken;
    for (const Entry& entry : EntriesOf(menu)) {
        if (IsWinesOwn(entry)) continue;
        const wchar_t letter = Mnemonic(entry.text);
        EXPECT_NE(letter, 0) << Utf8(entry.text) << " has no letter";
        const auto [at, inserted] = taken.emplace(letter, entry.text);
        EXPECT_TRUE(inserted) << Utf8(entry.text) << " and " << Utf8(at->second)
                              << " share their letter";
        if (entry.submenu != nullptr) ExpectOwnLetters(entry.submenu, Utf8(entry.text));
    }
}

class WindowMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main window's frame: resizable, with minimise and maximise boxes.
        window_ = CreateWindowExW(
            WS_EX_APPWINDOW, L"STATIC", L"menu test",
            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME, 0,
            0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr) << GetLastError();
        menu_ = GetSystemMenu(window_, FALSE);
        ASSERT_NE(menu_, nullptr);
    }
    void TearDown() override {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    HWND window_ = nullptr;
    HMENU menu_ = nullptr;
};

TEST_F(WindowMenuTest, EveryEntryHasALetterOfItsOwnBesideTheSystemsEntries) {
    for (const UINT command : kSystemsCommands) {
        ASSERT_NE(GetMenuState(menu_, command, MF_BYCOMMAND), UINT(-1))
            << "the system's menu lacks command " << command;
    }
    const std::size_t systems = EntriesOf(menu_).size();
    const ViewerSubmenus submenus = AppendViewerCommands(menu_);
    ASSERT_NE(submenus.background, nullptr);
    ASSERT_NE(submenus.palette, nullptr);
    ASSERT_NE(submenus.layer, nullptr);
    EXPECT_GT(EntriesOf(menu_).size(), systems + 10);
    ExpectOwnLetters(menu_, "window menu");
}

// Windows' menus show an entry's key after a tab, right-aligned.
TEST_F(WindowMenuTest, EntriesWithKeysShowThem) {
    AppendViewerCommands(menu_);
    std::map<std::wstring, std::wstring> keys;
    const auto collect = [&keys](HMENU menu, auto& self) -> void {
        for (const Entry& entry : EntriesOf(menu)) {
            const std::size_t tab = entry.text.find(L'\t');
            if (tab != std::wstring::npos)
                keys[entry.text.substr(0, tab)] = entry.text.substr(tab + 1);
            if (entry.submenu != nullptr) self(entry.submenu, self);
        }
    };
    collect(menu_, collect);
    const std::map<std::wstring, std::wstring> expected = {
        {L"&Zoom In", L"Ctrl++"},
        {L"Zoom &Out", L"Ctrl+-"},
        {L"Ac&tual Size", L"Ctrl+0"},
        {L"&Fit", L"F"},
        {L"Icon &Details", L"I"},
        {L"&Next Icon", L"Page Down"},
        {L"&Previous Icon", L"Page Up"},
        {L"&First Icon", L"Home"},
        {L"&Last Icon", L"End"},
        {L"&Information...", L"Ctrl+I"},
        {L"&Undo", L"Ctrl+Z"},
        {L"&Redo", L"Ctrl+Y"},
        {L"Sa&ve Icon", L"Ctrl+Shift+I"},
    };
    for (const auto& [entry, key] : expected) {
        EXPECT_EQ(keys[entry], key) << Utf8(entry);
    }
}

}  // namespace
}  // namespace bitloom
