// Drives bitloom.exe from outside, as a test under Wine needs: finds its windows by their
// titles, sends them commands, reads and closes message boxes by window messages (keys sent
// to a new Wine window are easily lost), and looks for pictures on the screen.
//   window_driver wait TITLE                  the full title of a visible window whose title
//                                             contains TITLE (waits up to 60 s)
//   window_driver gone TITLE                  waits until no such window is left
//   window_driver absent CAPTION SECONDS      succeeds when no window of exactly that caption
//                                             shows for so long
//   window_driver command TITLE ID            posts WM_COMMAND ID to it
//   window_driver syscommand TITLE ID         posts WM_SYSCOMMAND ID to it
//   window_driver box CAPTION [BUTTON]        waits for a box with the caption, prints its texts
//                                             (one line each), then clicks BUTTON (default: the
//                                             first button)
//   window_driver texts TITLE                 prints the texts of the window's controls
//   window_driver find TITLE PICTURE.bmp [N]  succeeds when the window shows the picture,
//                                             enlarged N times (default 1), pixel for pixel
//   window_driver shot TITLE FILE.bmp [ID]    writes what the window (or its control ID) shows
//   window_driver moved BEFORE.bmp AFTER.bmp DX DY
//                                             succeeds when AFTER shows BEFORE moved DX pixels
//                                             left and DY up, and differs from it
//   window_driver key TITLE VK                posts the key's press and release to it
//   window_driver wheel TITLE DELTA           posts a turn of the mouse wheel with Ctrl held
//   window_driver control TITLE ID            prints "shown" or "hidden" and the control's
//                                             client size, then its text
//   window_driver fits CAPTION                succeeds when every text of the box of exactly that
//                                             caption shows whole in its control, measured
//                                             in the dialog font at the box's DPI
//   window_driver columns CAPTION             prints each text of the box with the left edge of
//                                             its control, relative to the box
//   window_driver hover TITLE ID              puts the mouse over the control and prints the text
//                                             of the tooltip that shows (waits up to 10 s)
//   window_driver resize TITLE WIDTH HEIGHT   asks the window for that outer size
//   window_driver open TITLE PATH [TYPE]      fills a file dialog's name, picks its file type
//                                             TYPE (1-based) and presses its OK button
//   window_driver centre TITLE ID             prints the screen position of a control's centre
//   window_driver start COMMANDLINE           starts a program with exactly that command line
//   window_driver type TITLE KEYS...          brings the window to the front and types through
//                                             the system's input, as a keyboard does: each of
//                                             KEYS is text:TEXT, or a key (a letter, a digit,
//                                             Return, Escape, Tab, End, Home, Down, Up) with
//                                             ctrl+, shift+ and alt+ before it
// Exit status 0 on success, 1 on failure, with a message on standard error.
#include <windows.h>

#include "wide_text.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using bitloom::Utf8;
using bitloom::Wide;

std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length);
    std::wstring text(std::size_t(length) + 1, L'\0');
    SendMessageTimeoutW(window, WM_GETTEXT, WPARAM(text.size()),
                        reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 2000, nullptr);
    text.resize(wcslen(text.c_str()));
    return text;
}

struct Search {
    std::wstring part;
    bool exact;
    HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (!IsWindowVisible(window)) return TRUE;
    const std::wstring title = TextOf(window);
    if (search->exact ? title == search->part : title.find(search->part) != std::wstring::npos) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND Find(const std::wstring& part, bool exact = false) {
    Search search{part, exact, nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A new Wine prefix starts its desktop with the first window, which takes a while.
HWND Wait(const std::wstring& part, bool exact = false) {
    for (int i = 0; i < 600; ++i) {
        if (HWND window = Find(part, exact)) return window;
        Sleep(100);
    }
    return nullptr;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
    return TRUE;
}

std::vector<HWND> Children(HWND window) {
    std::vector<HWND> children;
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, top row first
};

// Uncompressed 24- and 32-bit BMP files, as bitloom-convert writes them.
bool ReadBmp(const char* path, Picture& picture) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return false;
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 |
               std::uint32_t(file[at + 2]) << 16 | std::uint32_t(file[at + 3]) << 24;
    };
    const std::uint32_t offset = u32(10);
    const int width = int(u32(18));
    const int rawHeight = int(u32(22));
    const int bits = file[28];
    if ((bits != 24 && bits != 32) || width <= 0 || rawHeight == 0) return false;
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    const std::size_t stride = (std::size_t(width) * (bits / 8) + 3) & ~std::size_t(3);
    if (offset + stride * std::size_t(height) > file.size()) return false;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const int row = rawHeight < 0 ? y : height - 1 - y;
        const unsigned char* p = file.data() + offset + stride * std::size_t(row);
        for (int x = 0; x < width; ++x, p += bits / 8) {
            picture.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        }
    }
    return true;
}

// What the window's client area shows on the screen (without a window manager, Wine draws
// no frame around it).
Picture Capture(HWND window) {
    RECT rect;
    GetClientRect(window, &rect);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    Picture picture;
    picture.width = rect.right - rect.left;
    picture.height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.width, picture.height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const auto* source = static_cast<const std::uint32_t*>(bits);
    picture.pixels.assign(source,
                          source + std::size_t(picture.width) * std::size_t(picture.height));
    for (std::uint32_t& pixel : picture.pixels) pixel &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

bool WriteBmp(const char* path, const Picture& picture) {
    std::ofstream out(path, std::ios::binary);
    const std::uint32_t size = std::uint32_t(picture.pixels.size() * 4);
    BITMAPFILEHEADER file{0x4D42, 54 + size, 0, 0, 54};
    BITMAPINFOHEADER info{
        sizeof(info), picture.width, -picture.height, 1, 32, BI_RGB, size, 0, 0, 0, 0};
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    out.write(reinterpret_cast<const char*>(picture.pixels.data()), size);
    return bool(out);
}

// Whether the screen shows the picture enlarged `factor` times somewhere.
bool Contains(const Picture& screen, const Picture& picture, int factor) {
    const int width = picture.width * factor;
    const int height = picture.height * factor;
    for (int top = 0; top + height <= screen.height; ++top) {
        for (int left = 0; left + width <= screen.width; ++left) {
            bool same = true;
            for (int y = 0; same && y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t want =
                        picture.pixels[std::size_t(y / factor) * std::size_t(picture.width) +
                                       std::size_t(x / factor)];
                    if (screen.pixels[std::size_t(top + y) * std::size_t(screen.width) +
                                      std::size_t(left + x)] != want) {
                        same = false;
                        break;
                    }
                }
            }
            if (same) {
                std::printf("%d %d\n", left, top);
                return true;
            }
        }
    }
    return false;
}

// Whether after shows before moved by (dx, dy), where both overlap, and is not the same.
bool Moved(const Picture& before, const Picture& after, int dx, int dy) {
    if (before.width != after.width || before.height != after.height) return false;
    if (before.pixels == after.pixels) return false;
    for (int y = 0; y + dy < after.height; ++y) {
        for (int x = 0; x + dx < after.width; ++x) {
            if (after.pixels[std::size_t(y) * std::size_t(after.width) + std::size_t(x)] !=
                before.pixels[std::size_t(y + dy) * std::size_t(before.width) +
                              std::size_t(x + dx)]) {
                return false;
            }
        }
    }
    return true;
}

void Press(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

// One key with its modifiers, or false for a name it does not know.
bool TypeKey(std::string keys) {
    std::vector<WORD> held;
    for (const auto& [prefix, key] : {std::pair<std::string, WORD>{"ctrl+", VK_CONTROL},
                                      {"shift+", VK_SHIFT},
                                      {"alt+", VK_MENU}}) {
        if (keys.rfind(prefix, 0) == 0) {
            held.push_back(key);
            keys.erase(0, prefix.size());
        }
    }
    WORD key = 0;
    const std::pair<const char*, WORD> named[] = {
        {"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB}, {"End", VK_END},
        {"Home", VK_HOME},     {"Down", VK_DOWN},     {"Up", VK_UP}};
    for (const auto& [name, code] : named) {
        if (keys == name) key = code;
    }
    if (key == 0 && keys.size() == 1 && std::isalnum(static_cast<unsigned char>(keys[0]))) {
        key = WORD(std::toupper(static_cast<unsigned char>(keys[0])));
    }
    if (key == 0) return false;
    for (WORD modifier : held) Press(modifier, false);
    Press(key, false);
    Press(key, true);
    for (auto it = held.rbegin(); it != held.rend(); ++it) Press(*it, true);
    return true;
}

void TypeText(const std::wstring& text) {
    for (const wchar_t c : text) {
        INPUT input[2]{};
        for (INPUT& one : input) {
            one.type = INPUT_KEYBOARD;
            one.ki.wScan = WORD(c);
            one.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
        Sleep(5);
    }
}

int Fail(const char* what, const char* name) {
    std::fprintf(stderr, "window_driver: %s: %s\n", what, name);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Fail("usage", "see the comment at the top of window_driver.cpp");
    // Sizes and fonts in the screen's own pixels, as the DPI-aware program sees them.
    SetProcessDPIAware();
    const std::string verb = argv[1];
    const std::wstring title = Wide(argv[2]);
    if (verb == "start") {
        // The command line as given: no quotes added, as the shell's registered command has it.
        std::wstring line = title;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
            return Fail("cannot start", argv[2]);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return 0;
    }
    if (verb == "moved" && argc > 5) {
        Picture before;
        Picture after;
        if (!ReadBmp(argv[2], before)) return Fail("cannot read", argv[2]);
        if (!ReadBmp(argv[3], after)) return Fail("cannot read", argv[3]);
        return Moved(before, after, std::atoi(argv[4]), std::atoi(argv[5]))
                   ? 0
                   : Fail("not moved as asked", argv[3]);
    }
    if (verb == "absent" && argc > 3) {
        for (int i = 0; i < std::atoi(argv[3]) * 10; ++i) {
            if (Find(title, true) != nullptr) return Fail("there is a window", argv[2]);
            Sleep(100);
        }
        return 0;
    }
    if (verb == "gone") {
        for (int i = 0; i < 200; ++i) {
            if (Find(title) == nullptr) return 0;
            Sleep(100);
        }
        return Fail("still there", argv[2]);
    }
    HWND window = Wait(title, verb == "box" || verb == "fits" || verb == "columns");
    if (window == nullptr) return Fail("no window", argv[2]);
    if (verb == "wait") {
        std::printf("%s\n", Utf8(TextOf(window)).c_str());
    } else if ((verb == "command" || verb == "syscommand") && argc > 3) {
        PostMessageW(window, verb == "command" ? WM_COMMAND : WM_SYSCOMMAND,
                     WPARAM(std::strtoul(argv[3], nullptr, 0)), 0);
    } else if (verb == "texts" || verb == "box") {
        HWND button = nullptr;
        for (HWND child : Children(window)) {
            const std::wstring text = TextOf(child);
            const std::wstring kind = ClassOf(child);
            if (kind == L"Button" && button == nullptr && (argc < 4 || text == Wide(argv[3]))) {
                button = child;
            }
            if (!text.empty()) std::printf("%s\n", Utf8(text).c_str());
        }
        if (verb == "box") {
            if (button == nullptr) return Fail("no such button", argc > 3 ? argv[3] : "any");
            PostMessageW(button, BM_CLICK, 0, 0);
        }
    } else if (verb == "find" && argc > 3) {
        Picture picture;
        if (!ReadBmp(argv[3], picture)) return Fail("cannot read", argv[3]);
        const int factor = argc > 4 ? std::atoi(argv[4]) : 1;
        // The window may still be painting: look again for a while.
        for (int i = 0; i < 30; ++i) {
            if (Contains(Capture(window), picture, factor)) return 0;
            Sleep(200);
        }
        return Fail("picture not shown", argv[3]);
    } else if (verb == "shot" && argc > 3) {
        HWND shown = argc > 4 ? GetDlgItem(window, int(std::strtol(argv[4], nullptr, 0))) : window;
        if (shown == nullptr) return Fail("no control", argv[4]);
        if (!WriteBmp(argv[3], Capture(shown))) return Fail("cannot write", argv[3]);
    } else if (verb == "key" && argc > 3) {
        // Through the program's message loop, as a key typed in the window arrives.
        const auto key = WPARAM(std::strtoul(argv[3], nullptr, 0));
        PostMessageW(window, WM_KEYDOWN, key, 1);
        PostMessageW(window, WM_KEYUP, key, LPARAM(0xC0000001));
    } else if (verb == "wheel" && argc > 3) {
        RECT rect;
        GetWindowRect(window, &rect);
        const int delta = std::atoi(argv[3]);
        PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(short(delta))),
                     MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    } else if (verb == "control" && argc > 3) {
        HWND control = GetDlgItem(window, int(std::strtol(argv[3], nullptr, 0)));
        if (control == nullptr) return Fail("no control", argv[3]);
        RECT rect;
        GetClientRect(control, &rect);
        std::printf("%s %ld %ld\n%s\n", IsWindowVisible(control) ? "shown" : "hidden", rect.right,
                    rect.bottom, Utf8(TextOf(control)).c_str());
    } else if (verb == "fits") {
        // The dialogs' font: "MS Shell Dlg", 8 points, at the DPI the box is drawn at.
        HDC dc = GetDC(nullptr);
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        HFONT font = CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
        HGDIOBJ old = SelectObject(dc, font);
        int cut = 0;
        for (HWND child : Children(window)) {
            const std::wstring text = TextOf(child);
            if (ClassOf(child) != L"Static" || text.empty()) continue;
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) > SS_RIGHT) continue;
            RECT room;
            GetClientRect(child, &room);
            RECT needed{0, 0, room.right, 0};
            DrawTextW(dc, text.c_str(), int(text.size()), &needed,
                      DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
            std::printf("%s: %ldx%ld needed, %ldx%ld there at %d dpi\n", Utf8(text).c_str(),
                        needed.right, needed.bottom, room.right, room.bottom, dpi);
            if (needed.bottom > room.bottom || needed.right > room.right) ++cut;
        }
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        DeleteObject(font);
        if (cut > 0) return Fail("texts cut off in", argv[2]);
    } else if (verb == "hover" && argc > 3) {
        HWND control = GetDlgItem(window, int(std::strtol(argv[3], nullptr, 0)));
        if (control == nullptr) return Fail("no control", argv[3]);
        RECT rect;
        GetWindowRect(control, &rect);
        const int x = (rect.left + rect.right) / 2;
        const int y = (rect.top + rect.bottom) / 2;
        // From outside the window in, as a hand moves the mouse.
        RECT frame;
        GetWindowRect(window, &frame);
        SetCursorPos(frame.left - 5, frame.top - 5);
        Sleep(200);
        for (int i = 0; i < 100; ++i) {
            // The mouse rests for a while, as a tooltip waits for; then it moves a little.
            if (i % 15 == 0) SetCursorPos(x + i / 15 % 2, y);
            Sleep(100);
            Search tip{L"", false, nullptr};
            EnumWindows(
                [](HWND shown, LPARAM data) -> BOOL {
                    if (!IsWindowVisible(shown) || ClassOf(shown) != L"tooltips_class32")
                        return TRUE;
                    if (TextOf(shown).empty()) return TRUE;
                    reinterpret_cast<Search*>(data)->found = shown;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&tip));
            if (tip.found != nullptr) {
                std::printf("%s\n", Utf8(TextOf(tip.found)).c_str());
                return 0;
            }
        }
        return Fail("no tooltip over", argv[3]);
    } else if (verb == "columns") {
        for (HWND child : Children(window)) {
            const std::wstring text = TextOf(child);
            if (ClassOf(child) != L"Static" || text.empty()) continue;
            RECT rect;
            GetWindowRect(child, &rect);
            MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
            std::printf("%ld %s\n", rect.left, Utf8(text).c_str());
        }
    } else if (verb == "resize" && argc > 4) {
        SetWindowPos(window, nullptr, 0, 0, std::atoi(argv[3]), std::atoi(argv[4]),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (verb == "open" && argc > 3) {
        // The name field of the system's open and save dialogs (cmb13, or edt1 in old ones).
        HWND name = GetDlgItem(window, 0x47C);
        if (name == nullptr) name = GetDlgItem(window, 0x480);
        if (name == nullptr) return Fail("no name field in", argv[2]);
        if (argc > 4) {
            // The file type list (cmb1) first: the dialog may touch the name when the type
            // changes. It learns of the choice from its notifications.
            HWND types = GetDlgItem(window, 0x470);
            if (types == nullptr) return Fail("no file type list in", argv[2]);
            SendMessageW(types, CB_SETCURSEL, WPARAM(std::atoi(argv[4]) - 1), 0);
            // A user's pick sends both notifications, in this order; Wine's dialog acts on
            // the first, Windows' on either.
            for (const WORD notification : {WORD(CBN_SELENDOK), WORD(CBN_SELCHANGE)}) {
                SendMessageW(window, WM_COMMAND, MAKEWPARAM(0x470, notification),
                             reinterpret_cast<LPARAM>(types));
            }
        }
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(argv[3]).c_str()));
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
    } else if (verb == "type" && argc > 3) {
        SetForegroundWindow(window);
        Sleep(200);
        for (int i = 3; i < argc; ++i) {
            const std::string key = argv[i];
            if (key.rfind("text:", 0) == 0) {
                TypeText(Wide(key.c_str() + 5));
            } else if (!TypeKey(key)) {
                return Fail("unknown key", argv[i]);
            }
            // Each key's effect (a dialog opening, a field taking the focus) before the next.
            Sleep(150);
        }
    } else if (verb == "centre" && argc > 3) {
        HWND control = GetDlgItem(window, int(std::strtol(argv[3], nullptr, 0)));
        if (control == nullptr) return Fail("no control", argv[3]);
        RECT rect;
        GetWindowRect(control, &rect);
        std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    } else {
        return Fail("unknown command", argv[1]);
    }
    return 0;
}
