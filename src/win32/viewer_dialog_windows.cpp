#include "viewer_dialog.h"

#include "area_pixels.h"
#include "information_dialog.h"
#include "ok_box.h"
#include "resource.h"
#include "system_services.h"
#include "wide_text.h"
#include "window_menu.h"

#include <bitloom/export.h>
#include <bitloom/viewer_files.h>
#include <bitloom/viewer_texts.h>

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bitloom {

namespace {

constexpr int kAreaIds[2] = {IDC_UNSELECTED_PICTURE, IDC_SELECTED_PICTURE};
constexpr UINT_PTR kAreaSubclass = 1;
// The details panel's width and the margins, in dialog units (a quarter of an average
// character across): room for most tooltypes.
constexpr int kDetailsWidthUnits = 176;
constexpr int kMarginUnits = 7;

std::wstring Shown(ViewerText text) {
    return Wide(Text(text));
}

// Pixels of the screen per pixel of the picture at zoom 1: whole multiples keep pixels sharp.
int DpiFactor(HWND window) {
    return std::max(1, int(GetDpiForWindow(window) / USER_DEFAULT_SCREEN_DPI));
}

void FillAboutBox(HWND box) {
    SetWindowTextW(box, Shown(ViewerText::AboutCaption).c_str());
    SetDlgItemTextW(box, IDC_ABOUT_VERSION, Shown(ViewerText::VersionLine).c_str());
    SetDlgItemTextW(box, IDC_ABOUT_COPYRIGHT, Shown(ViewerText::CopyrightLine).c_str());
    SetDlgItemTextW(box, IDC_ABOUT_FORMATS, Shown(ViewerText::FormatsLine).c_str());
}

// The report for the edit control, whose lines end in CR LF.
std::wstring PanelText(const std::string& text) {
    std::wstring shown;
    for (const wchar_t c : Wide(text)) {
        if (c == L'\n') shown += L'\r';
        shown += c;
    }
    return shown;
}

// Keys the details panel uses itself while it has the focus: moving and selecting, and
// copying the text.
bool IsPanelKey(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    switch (message.wParam) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
            return true;
        case 'C':
        case VK_INSERT:
            return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    }
    return false;
}

BOOL CALLBACK CollectControl(HWND control, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(control);
    return TRUE;
}

int DialogUnitsAcross(HWND dialog, int units) {
    RECT rect{0, 0, units, 0};
    MapDialogRect(dialog, &rect);
    return rect.right;
}

}  // namespace

ViewerDialog::ViewerDialog(HINSTANCE instance, std::optional<std::filesystem::path> startPath)
    : instance_(instance),
      controller_(*this, settings_),
      session_(controller_.Session()),
      startPath_(std::move(startPath)) {
    // The help document beside the program; the installed page and the bundled one follow.
    controller_.SetHelpFolders({ProgramFolder(), {}});
}

// The browser has long read the help page's copy by the time the window closes.
ViewerDialog::~ViewerDialog() {
    RemoveHelpCopy();
}

int ViewerDialog::Run() {
    std::vector<ACCEL> keys = CommandAccelerators();
    accelerators_ = CreateAcceleratorTableW(keys.data(), int(keys.size()));
    window_ = CreateDialogParamW(instance_, MAKEINTRESOURCEW(IDD_VIEWER), nullptr, DialogProc,
                                 reinterpret_cast<LPARAM>(this));
    if (window_ == nullptr) return 1;
    // The start path loads while the window is still hidden; an error box comes first.
    if (startPath_) session_.Open(*startPath_);
    if (window_ == nullptr) return 0;
    ShowWindow(window_, SW_SHOW);
    MSG message;
    while (window_ != nullptr && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (Intercepted(message)) continue;
        // The details panel keeps its own keys while it has the focus.
        const bool panelKey = GetFocus() == details_ && IsPanelKey(message);
        if (!panelKey && TranslateAcceleratorW(window_, accelerators_, &message)) continue;
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

bool ViewerDialog::Intercepted(const MSG& message) {
    if (message.message == WM_MOUSEWHEEL &&
        (GET_KEYSTATE_WPARAM(message.wParam) & MK_CONTROL) != 0 &&
        (message.hwnd == window_ || IsChild(window_, message.hwnd))) {
        controller_.WheelTurned(GET_WHEEL_DELTA_WPARAM(message.wParam));
        return true;
    }
    // Ctrl+A selects the whole report, which the edit control does not do of itself.
    if (message.hwnd == details_ && message.message == WM_KEYDOWN && message.wParam == 'A' &&
        (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        SendMessageW(details_, EM_SETSEL, 0, -1);
        return true;
    }
    return false;
}

INT_PTR CALLBACK ViewerDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<ViewerDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->window_ = window;
        self->InitDialog();
        return TRUE;
    }
    auto* self = reinterpret_cast<ViewerDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr ? self->Handle(message, wParam, lParam) : FALSE;
}

void ViewerDialog::InitDialog() {
    for (auto [id, text] : {std::pair{IDC_OPEN, ViewerText::OpenCommand},
                            std::pair{IDC_SAVE_UNSELECTED, ViewerText::SaveUnselectedCommand},
                            std::pair{IDC_SAVE_SELECTED, ViewerText::SaveSelectedCommand},
                            std::pair{int(IDOK), ViewerText::ExitCommand},
                            std::pair{IDC_HELP_BUTTON, ViewerText::HelpCommand}}) {
        SetDlgItemTextW(window_, id, Shown(text).c_str());
    }
    for (int i = 0; i < 2; ++i) {
        areas_[i] = GetDlgItem(window_, kAreaIds[i]);
        SetWindowSubclass(areas_[i], AreaProc, kAreaSubclass, reinterpret_cast<DWORD_PTR>(this));
    }

    const HICON icon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_APPLICATION_ICON));
    const HICON small = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APPLICATION_ICON), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));

    details_ = GetDlgItem(window_, IDC_DETAILS);
    status_ = GetDlgItem(window_, IDC_STATUS);
    CreateTips();
    CreateWindowMenu();
    RememberLayout();

    saveDialog_.emplace(window_);

    // The remembered rendering is in force before the first icon loads; the title and the
    // commands' states show before the window does.
    controller_.LoadSettings();
    SessionChanged();
}

void ViewerDialog::CreateWindowMenu() {
    HMENU menu = GetSystemMenu(window_, FALSE);
    if (menu == nullptr) return;
    const ViewerSubmenus submenus = AppendViewerCommands(menu);
    viewMenu_ = submenus.background;
    paletteMenu_ = submenus.palette;
    layerMenu_ = submenus.layer;
}

// The opening size is the smallest the window takes, and the layout every larger size
// grows from.
void ViewerDialog::RememberLayout() {
    RECT client;
    GetClientRect(window_, &client);
    openingClient_ = {client.right, client.bottom};
    RECT frame;
    GetWindowRect(window_, &frame);
    openingWindow_ = {frame.right - frame.left, frame.bottom - frame.top};
    detailsMargin_ = DialogUnitsAcross(window_, kMarginUnits);
    detailsRoom_ = DialogUnitsAcross(window_, kDetailsWidthUnits) + detailsMargin_;
    std::vector<HWND> controls;
    EnumChildWindows(window_, CollectControl, reinterpret_cast<LPARAM>(&controls));
    for (HWND control : controls) {
        if (control == details_ || GetParent(control) != window_) continue;
        RECT rect;
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
        places_.push_back({control, rect});
    }
}

INT_PTR ViewerDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            Command(LOWORD(wParam));
            return TRUE;
        case WM_SYSCOMMAND:
            if ((wParam & 0xF000) == 0) {
                SystemMenuCommand(wParam);
                return TRUE;
            }
            return FALSE;
        case WM_CONTEXTMENU: {
            // The window menu, also where the window has no title bar to open it from.
            HMENU menu = GetSystemMenu(window_, FALSE);
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (at.x == -1 && at.y == -1) GetCursorPos(&at);
            const UINT id = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0,
                                           window_, nullptr);
            if (id != 0) SendMessageW(window_, WM_SYSCOMMAND, id, 0);
            return TRUE;
        }
        case WM_NOTIFY: {
            auto* asked = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            if (asked->hdr.hwndFrom == tips_ && asked->hdr.code == TTN_GETDISPINFOW) {
                asked->lpszText =
                    const_cast<wchar_t*>(Tip(reinterpret_cast<HWND>(asked->hdr.idFrom)));
                return TRUE;
            }
            return FALSE;
        }
        case WM_DPICHANGED:
            InvalidateRect(window_, nullptr, TRUE);
            return FALSE;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) Layout();
            return TRUE;
        case WM_GETMINMAXINFO:
            LimitSize(*reinterpret_cast<MINMAXINFO*>(lParam));
            return TRUE;
        case WM_CLOSE:
            EndWindow();
            return TRUE;
    }
    return FALSE;
}

void ViewerDialog::Command(int id) {
    switch (id) {
        case IDC_APPLICATION_ICON:
            ShowAboutBox();
            return;
        case IDCANCEL:
            EndWindow();
            return;
    }
    if (const auto command = CommandOfId(UINT(id))) controller_.Execute(*command);
}

void ViewerDialog::SystemMenuCommand(WPARAM id) {
    const WPARAM masked = id & 0xFFF1;
    if (masked == IDM_ABOUT || masked == IDM_REGISTER) {
        Command(int(masked));
    } else {
        Command(int(id & 0xFFF0));
    }
}

void ViewerDialog::SessionChanged() {
    if (window_ == nullptr) return;
    SetWindowTextW(window_, Wide(session_.Title()).c_str());
    ShowCommandStates();
    if (status_ != nullptr) SetWindowTextW(status_, Wide(session_.Status()).c_str());
    // Only a new report replaces the panel's text, which keeps its scroll and selection.
    if (std::string report = session_.DetailsText(); details_ != nullptr && report != report_) {
        report_ = std::move(report);
        SetWindowTextW(details_, PanelText(report_).c_str());
    }
    ShowZoom();
    for (HWND area : areas_) {
        if (area != nullptr) InvalidateRect(area, nullptr, FALSE);
    }
    // The pictures show at once, also while a box about them is open.
    for (HWND area : areas_) {
        if (area != nullptr) UpdateWindow(area);
    }
}

void ViewerDialog::ViewChanged() {
    if (window_ == nullptr) return;
    ShowCommandStates();
    ShowZoom();
    for (HWND area : areas_) {
        if (area != nullptr) InvalidateRect(area, nullptr, FALSE);
    }
}

// The buttons' and menu entries' states from the controller: enabled, and the check marks
// (a radio mark for the entries of a choice).
void ViewerDialog::ShowCommandStates() {
    for (const CommandInfo& info : Commands()) {
        const UINT id = CommandId(info.command);
        const bool enabled = controller_.Enabled(info.command);
        if (info.menu == Menu::None) {
            if (HWND button = GetDlgItem(window_, int(id)); button != nullptr && info.text)
                EnableWindow(button, enabled);
            continue;
        }
        HMENU menu = GetSystemMenu(window_, FALSE);
        if (menu == nullptr) continue;
        EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
        const bool checked = controller_.Checked(info.command);
        if (info.mark == Mark::Radio) {
            MENUITEMINFOW item{};
            item.cbSize = sizeof(item);
            item.fMask = MIIM_FTYPE | MIIM_STATE;
            GetMenuItemInfoW(menu, id, FALSE, &item);
            item.fType |= MFT_RADIOCHECK;
            item.fState = (item.fState & ~UINT(MFS_CHECKED)) | (checked ? MFS_CHECKED : 0);
            SetMenuItemInfoW(menu, id, FALSE, &item);
        } else if (info.mark == Mark::Check) {
            CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
        }
    }
}

void ViewerDialog::ShowBox(const std::string& text, const std::string& caption, MessageKind kind) {
    const UINT icon = kind == MessageKind::Warning ? MB_ICONWARNING : 0;
    MessageBoxW(window_, Wide(text).c_str(), Wide(caption).c_str(), MB_OK | icon);
}

LRESULT CALLBACK ViewerDialog::AreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<ViewerDialog*>(data);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(area, &paint);
            self->PaintArea(area, dc);
            EndPaint(area, &paint);
            return 0;
        }
        case WM_PRINTCLIENT:
            self->PaintArea(area, reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case WM_DROPFILES:
            self->DropFiles(reinterpret_cast<HDROP>(wParam),
                            area == self->areas_[1] ? Picture::Selected : Picture::Unselected);
            return 0;
        case WM_NCDESTROY:
            RemoveWindowSubclass(area, AreaProc, kAreaSubclass);
            break;
    }
    return DefSubclassProc(area, message, wParam, lParam);
}

void ViewerDialog::PaintArea(HWND area, HDC dc) {
    const Picture picture = area == areas_[1] ? Picture::Selected : Picture::Unselected;
    RECT client;
    GetClientRect(area, &client);
    const std::vector<std::uint32_t> pixels =
        AreaPixels(session_.PictureBitmap(picture), controller_.ScreenScale(picture),
                   controller_.CurrentBackground(), client.right, client.bottom, controller_.Pan());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, DWORD(client.right), DWORD(client.bottom), 0, 0, 0,
                      UINT(client.bottom), pixels.data(), &info, DIB_RGB_COLORS);
}

// Hovering a picture shows its size, and hovering the status line its whole text, as in the
// Linux window; the text is asked for each time the tip shows, so it is that moment's.
void ViewerDialog::CreateTips() {
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                            nullptr, instance_, nullptr);
    if (tips_ == nullptr) return;
    std::vector<HWND> controls{areas_[0], areas_[1], status_};
    // The buttons name their keys, as the Linux window's do.
    for (const CommandInfo& info : Commands()) {
        if (info.menu != Menu::None || CommandTip(info.command).empty()) continue;
        if (HWND button = GetDlgItem(window_, int(CommandId(info.command))))
            controls.push_back(button);
    }
    for (HWND area : controls) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(area);
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

const wchar_t* ViewerDialog::Tip(HWND area) {
    if (area == status_) {
        tipText_ = Wide(session_.Status());
        return tipText_.c_str();
    }
    if (area != areas_[0] && area != areas_[1]) {
        const auto command = CommandOfId(UINT(GetDlgCtrlID(area)));
        tipText_ = command ? Wide(CommandTip(*command)) : std::wstring();
        return tipText_.c_str();
    }
    const Bitmap& bitmap =
        session_.PictureBitmap(area == areas_[1] ? Picture::Selected : Picture::Unselected);
    tipText_ =
        bitmap.Empty()
            ? Shown(ViewerText::NoPictureTip)
            : Wide(Filled(Text(ViewerText::PictureSizeTip),
                          {std::to_string(bitmap.Width()), std::to_string(bitmap.Height())}));
    return tipText_.c_str();
}

void ViewerDialog::DropFiles(HDROP drop, Picture picture) {
    std::vector<std::filesystem::path> names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Every name whole, however long.
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), UINT(name.size())));
        names.emplace_back(name);
    }
    DragFinish(drop);
    session_.DropOnPicture(picture, names);
}

SaveAnswer ViewerDialog::AskToSave(const std::string& question) {
    switch (MessageBoxW(window_, Wide(question).c_str(), Wide(Text(ViewerText::Caption)).c_str(),
                        MB_YESNOCANCEL | MB_ICONWARNING)) {
        case IDYES:
            return SaveAnswer::Save;
        case IDNO:
            return SaveAnswer::Discard;
        default:
            return SaveAnswer::Cancel;
    }
}

std::optional<IconInformation> ViewerDialog::AskForInformation(const IconInformation& shown) {
    return bitloom::AskForInformation(instance_, window_, shown);
}

std::optional<std::filesystem::path> ViewerDialog::AskForPictureFile(
    const std::filesystem::path& startFolder) {
    return bitloom::AskForPictureFile(window_, startFolder);
}

std::optional<std::filesystem::path> ViewerDialog::AskForIconName(
    const std::filesystem::path& icon) {
    return bitloom::AskForIconName(window_, icon);
}

std::optional<std::filesystem::path> ViewerDialog::AskForIconFile(
    const std::filesystem::path& startFolder) {
    return bitloom::AskForIconFile(window_, startFolder);
}

std::optional<std::filesystem::path> ViewerDialog::AskForPaletteFile(
    const std::filesystem::path& startFolder) {
    return bitloom::AskForPaletteFile(window_, startFolder);
}

SaveDialog& ViewerDialog::SaveDialogs() {
    return *saveDialog_;
}

void ViewerDialog::CopyToClipboard(const Bitmap& bitmap) {
    bitloom::CopyToClipboard(window_, bitmap);
}

PictureArea ViewerDialog::AreaOf(Picture picture) const {
    HWND area = AreaFor(picture);
    if (area == nullptr) return {};
    RECT client;
    GetClientRect(area, &client);
    return {client.right, client.bottom, client.right, client.bottom};
}

// Pixels of the screen per pixel of the picture at zoom 1: whole multiples keep pixels sharp.
int ViewerDialog::PixelsPerPoint() const {
    return window_ != nullptr ? DpiFactor(window_) : 1;
}

bool ViewerDialog::MouseOverSelected() const {
    POINT mouse;
    RECT area;
    GetCursorPos(&mouse);
    GetWindowRect(areas_[1], &area);
    return PtInRect(&area, mouse) != FALSE;
}

void ViewerDialog::ShowDetails(bool shown) {
    if (window_ == nullptr) return;
    const bool changes = DetailsShown() != shown;
    if (!shown && GetFocus() == details_) {
        SendMessageW(window_, WM_NEXTDLGCTL,
                     reinterpret_cast<WPARAM>(GetDlgItem(window_, IDC_OPEN)), TRUE);
    }
    ShowWindow(details_, shown ? SW_SHOWNA : SW_HIDE);
    RECT frame;
    GetWindowRect(window_, &frame);
    if (changes && !IsZoomed(window_)) {
        const int width = WidthWithDetails(frame.right - frame.left, detailsRoom_, shown, 0);
        SetWindowPos(window_, nullptr, 0, 0, width, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Layout();
}

bool ViewerDialog::DetailsShown() const {
    return details_ != nullptr && (GetWindowLongPtrW(details_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void ViewerDialog::Layout() {
    if (places_.empty()) return;
    RECT client;
    GetClientRect(window_, &client);
    const int room = DetailsShown() ? detailsRoom_ : 0;
    const int extraWidth = std::max(0, int(client.right) - room - int(openingClient_.cx));
    const int extraHeight = std::max(0, int(client.bottom) - int(openingClient_.cy));
    // The pictures share the extra width equally; what stands under the second moves with it.
    const int firstShare = extraWidth / 2;
    RECT second{};
    for (const ControlPlace& place : places_) {
        if (place.control == areas_[1]) second = place.rect;
    }
    HDWP moves = BeginDeferWindowPos(int(places_.size()) + 1);
    const auto place = [&moves](HWND control, const RECT& rect) {
        if (moves != nullptr) {
            moves = DeferWindowPos(moves, control, nullptr, rect.left, rect.top,
                                   rect.right - rect.left, rect.bottom - rect.top,
                                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
        }
    };
    for (const ControlPlace& control : places_) {
        RECT rect = control.rect;
        if (control.control == areas_[0]) {
            rect.right += firstShare;
            rect.bottom += extraHeight;
        } else if (control.control == areas_[1]) {
            rect.left += firstShare;
            rect.right += extraWidth;
            rect.bottom += extraHeight;
        } else if (control.control == status_) {
            // The status line stands under both pictures, across the whole width.
            rect.right += extraWidth;
            OffsetRect(&rect, 0, extraHeight);
        } else {
            OffsetRect(&rect, rect.left >= second.left ? firstShare : 0, extraHeight);
        }
        place(control.control, rect);
    }
    if (details_ != nullptr) {
        const int left = client.right - detailsRoom_;
        place(details_, RECT{left, detailsMargin_, client.right - detailsMargin_,
                             std::max(client.bottom - detailsMargin_, LONG(detailsMargin_))});
    }
    if (moves != nullptr) EndDeferWindowPos(moves);
    // Every control afresh: bits copied from where a control stood would stay behind.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    controller_.AreasChanged();
}

void ViewerDialog::LimitSize(MINMAXINFO& limits) const {
    if (places_.empty()) return;
    limits.ptMinTrackSize.x = openingWindow_.cx + (DetailsShown() ? detailsRoom_ : 0);
    limits.ptMinTrackSize.y = openingWindow_.cy;
}

void ViewerDialog::ShowZoom() {
    if (areas_[0] == nullptr) return;
    SetDlgItemTextW(window_, IDC_ZOOM_SHOWN, Wide(controller_.ZoomText()).c_str());
}

void ViewerDialog::ShowAboutBox() {
    ShowOkBox(instance_, IDD_ABOUTBOX, window_, FillAboutBox);
}

std::optional<std::string> ViewerDialog::OpenHelp(
    const std::optional<std::filesystem::path>& document) {
    return bitloom::OpenHelp(instance_, window_, document);
}

bool ViewerDialog::RegisterInfoFiles() {
    return RegisterInfoFileTypeWithBoxes(*this).ok();
}

void ViewerDialog::ShowMessage(const std::string& text, const std::string& caption,
                               MessageKind kind) {
    ShowBox(text, caption, kind);
}

void ViewerDialog::Exit() {
    EndWindow();
}

void ViewerDialog::EndWindow() {
    if (window_ == nullptr || !session_.MayDiscardChanges()) return;
    HWND window = window_;
    window_ = nullptr;
    // They go with the window menu.
    viewMenu_ = paletteMenu_ = layerMenu_ = nullptr;
    details_ = status_ = nullptr;
    DestroyWindow(window);
    PostQuitMessage(0);
}

}  // namespace bitloom
