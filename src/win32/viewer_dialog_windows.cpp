#include "viewer_dialog.h"

#include "area_pixels.h"
#include "information_dialog.h"
#include "resource.h"
#include "system_services.h"
#include "wide_text.h"
#include "window_menu.h"

#include <bitloom/export.h>
#include <bitloom/registration.h>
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
// One step of a mouse wheel.
constexpr int kWheelNotch = WHEEL_DELTA;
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

// The registration's failures as plain boxes in front of the window.
class RegistrationBoxes final : public RegistrationMessages {
public:
    explicit RegistrationBoxes(HWND owner) : owner_(owner) {}
    void ShowMessage(const std::string& text, const std::string& caption) override {
        MessageBoxW(owner_, Wide(text).c_str(), Wide(caption).c_str(), MB_OK);
    }

private:
    HWND owner_;
};

INT_PTR CALLBACK AboutProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowTextW(box, Shown(ViewerText::AboutCaption).c_str());
            SetDlgItemTextW(box, IDC_ABOUT_VERSION, Shown(ViewerText::VersionLine).c_str());
            SetDlgItemTextW(box, IDC_ABOUT_COPYRIGHT,
                            Shown(ViewerText::CopyrightLine).c_str());
            SetDlgItemTextW(box, IDC_ABOUT_FORMATS, Shown(ViewerText::FormatsLine).c_str());
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(box, LOWORD(wParam));
                return TRUE;
            }
            break;
    }
    return FALSE;
}

// The index of a choice's command among count commands from first; nothing for another id.
std::optional<std::size_t> ChoiceIndex(int id, UINT first, std::size_t count) {
    if (id < int(first) || (id - int(first)) % int(kChoiceStep) != 0) return std::nullopt;
    const auto index = std::size_t((id - int(first)) / int(kChoiceStep));
    return index < count ? std::optional(index) : std::nullopt;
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

// Puts the radio mark on the chosen one of a submenu's first count entries.
void MarkChoice(HMENU menu, std::size_t count, std::size_t chosen) {
    if (menu != nullptr) {
        CheckMenuRadioItem(menu, 0, UINT(count - 1), UINT(chosen), MF_BYPOSITION);
    }
}

// Keys the details panel uses itself while it has the focus: moving and selecting, and
// copying the text.
bool IsPanelKey(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    switch (message.wParam) {
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
            return true;
        case 'C': case VK_INSERT:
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
    : instance_(instance), session_(*this), startPath_(std::move(startPath)) {}

// The browser has long read the help page's copy by the time the window closes.
ViewerDialog::~ViewerDialog() {
    RemoveHelpCopy();
}

int ViewerDialog::Run() {
    accelerators_ = LoadAcceleratorsW(instance_, MAKEINTRESOURCEW(IDR_ACCELERATORS));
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
        ZoomByWheel(GET_WHEEL_DELTA_WPARAM(message.wParam));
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

INT_PTR CALLBACK ViewerDialog::DialogProc(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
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
    CreatePictureTips();
    CreateWindowMenu();
    RememberLayout();

    // The remembered rendering is in force before the first icon loads, and before anything
    // saves the settings. A palette file that has gone since is said once; the pictures are
    // then drawn as they always were.
    view_ = LoadViewSettings(settings_);
    session_.SetRendering(view_.rendering);
    ShowRenderingChecks();
    SetDetailsShown(view_.detailsShown);
    SetBackground(view_.background);
}

void ViewerDialog::CreateWindowMenu() {
    HMENU menu = GetSystemMenu(window_, FALSE);
    if (menu == nullptr) return;
    const ViewerSubmenus submenus = AppendViewerCommands(menu);
    viewMenu_ = submenus.background;
    paletteMenu_ = submenus.palette;
    layerMenu_ = submenus.layer;
    editMenu_ = submenus.edit;
    kindsMenu_ = submenus.kinds;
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
                    const_cast<wchar_t*>(PictureTip(reinterpret_cast<HWND>(asked->hdr.idFrom)));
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
        case IDC_OPEN: OpenIcon(); break;
        case IDC_SAVE_UNSELECTED: SavePicture(Picture::Unselected); break;
        case IDC_SAVE_SELECTED: SavePicture(Picture::Selected); break;
        case IDC_HELP_BUTTON: ShowHelp(); break;
        case IDC_APPLICATION_ICON: ShowAboutBox(); break;
        case IDOK:
        case IDCANCEL: EndWindow(); break;
        case IDM_ZOOM_IN: SetZoom(ZoomedIn(view_.zoom, ShownScale())); break;
        case IDM_ZOOM_OUT: SetZoom(ZoomedOut(view_.zoom, ShownScale())); break;
        case IDM_ACTUAL_SIZE: SetZoom(kMinZoom); break;
        case IDM_FIT: SetZoom(kFitZoom); break;
        case IDM_NEXT_ICON: session_.ShowNext(); break;
        case IDM_PREVIOUS_ICON: session_.ShowPrevious(); break;
        case IDM_FIRST_ICON: session_.ShowFirst(); break;
        case IDM_LAST_ICON: session_.ShowLast(); break;
        case IDM_DETAILS: SetDetailsShown(!DetailsShown()); break;
        case IDM_PALETTE_FILE: ChoosePaletteFile(); break;
        case IDM_WORKBENCH_SELECTED: {
            Rendering rendering = session_.CurrentRendering();
            rendering.selected = rendering.selected == SelectedMode::Workbench
                                     ? SelectedMode::Stored
                                     : SelectedMode::Workbench;
            SetRendering(rendering);
            break;
        }
        case IDM_PAN_LEFT: Pan(-1, 0); break;
        case IDM_PAN_RIGHT: Pan(1, 0); break;
        case IDM_PAN_UP: Pan(0, -1); break;
        case IDM_PAN_DOWN: Pan(0, 1); break;
        case IDM_COPY: {
            POINT mouse;
            RECT area;
            GetCursorPos(&mouse);
            GetWindowRect(areas_[1], &area);
            CopyPicture(session_.PictureToCopy(PtInRect(&area, mouse) != FALSE));
            break;
        }
        case IDM_INFORMATION: ShowInformation(); break;
        case IDM_REPLACE_UNSELECTED: ReplacePicture(Picture::Unselected); break;
        case IDM_REPLACE_SELECTED: ReplacePicture(Picture::Selected); break;
        case IDM_SAVE_ICON: session_.SaveIcon(); break;
        case IDM_SAVE_ICON_AS: SaveIconAs(); break;
        case IDM_UNDO: session_.Undo(); break;
        case IDM_REDO: session_.Redo(); break;
        case IDM_DITHER: {
            PictureChoices choices = session_.CurrentPictureChoices();
            choices.dither = choices.dither == Dither::On ? Dither::Off : Dither::On;
            session_.SetPictureChoices(choices);
            break;
        }
        case IDM_COPY_UNSELECTED: CopyPicture(Picture::Unselected); break;
        case IDM_COPY_SELECTED: CopyPicture(Picture::Selected); break;
        case IDM_ABOUT: ShowAboutBox(); break;
        case IDM_REGISTER: RegisterFileType(); break;
        default: ChoiceCommand(id);
    }
}

// A background, palette or layer picked from its submenu.
void ViewerDialog::ChoiceCommand(int id) {
    if (const auto index = ChoiceIndex(id, IDM_BACKGROUND_FIRST, std::size(kBackgroundChoices))) {
        SetBackground(kBackgroundChoices[*index].background);
        return;
    }
    if (const auto index = ChoiceIndex(id, IDM_KIND_FIRST, std::size(kKindChoices))) {
        SwitchPictureKind(kKindChoices[*index].kind);
        return;
    }
    Rendering rendering = session_.CurrentRendering();
    if (const auto index = ChoiceIndex(id, IDM_PALETTE_FIRST, std::size(kPaletteChoices))) {
        rendering.palette = kPaletteChoices[*index].palette;
        rendering.paletteFile.clear();
    } else if (const auto layer = ChoiceIndex(id, IDM_LAYER_FIRST, std::size(kLayerChoices))) {
        rendering.layer = kLayerChoices[*layer].layer;
    } else {
        return;
    }
    SetRendering(rendering);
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
    const EnabledCommands enabled = session_.Enabled();
    EnableWindow(GetDlgItem(window_, IDC_SAVE_UNSELECTED), enabled.saveUnselected);
    EnableWindow(GetDlgItem(window_, IDC_SAVE_SELECTED), enabled.saveSelected);
    if (HMENU menu = GetSystemMenu(window_, FALSE)) {
        EnableMenuItem(menu, IDM_COPY_UNSELECTED, enabled.copyUnselected ? MF_ENABLED : MF_GRAYED);
        EnableMenuItem(menu, IDM_COPY_SELECTED, enabled.copySelected ? MF_ENABLED : MF_GRAYED);
    }
    ShowEditingState();
    if (status_ != nullptr) SetWindowTextW(status_, Wide(session_.Status()).c_str());
    // Only a new report replaces the panel's text, which keeps its scroll and selection.
    if (std::string report = session_.DetailsText(); details_ != nullptr && report != report_) {
        report_ = std::move(report);
        SetWindowTextW(details_, PanelText(report_).c_str());
    }
    // A new picture may reach less far past its area.
    pan_ = Panned(pan_, 0, 0, PanLimits());
    ShowZoom();
    for (HWND area : areas_) {
        if (area != nullptr) InvalidateRect(area, nullptr, FALSE);
    }
    // The pictures show at once, also while a box about them is open.
    for (HWND area : areas_) {
        if (area != nullptr) UpdateWindow(area);
    }
}

void ViewerDialog::ShowBox(const std::string& text, const std::string& caption,
                           MessageKind kind) {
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

double ViewerDialog::AreaScale(HWND area, const Bitmap& bitmap) const {
    const int factor = DpiFactor(window_);
    if (view_.zoom != kFitZoom) return double(view_.zoom);
    RECT client;
    GetClientRect(area, &client);
    return FitScale(bitmap.Width(), bitmap.Height(), client.right, client.bottom) / factor;
}

double ViewerDialog::ShownScale() const {
    const Picture picture = session_.ScaledPicture();
    return AreaScale(areas_[picture == Picture::Selected ? 1 : 0], session_.PictureBitmap(picture));
}

void ViewerDialog::PaintArea(HWND area, HDC dc) {
    const Bitmap& bitmap =
        session_.PictureBitmap(area == areas_[1] ? Picture::Selected : Picture::Unselected);
    RECT client;
    GetClientRect(area, &client);
    const double scale = AreaScale(area, bitmap) * DpiFactor(window_);
    const std::vector<std::uint32_t> pixels =
        AreaPixels(bitmap, scale, view_.background, client.right, client.bottom, pan_);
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

// Hovering a picture shows its size, as in the Linux window; the text is asked for each time
// the tip shows, so it is the picture's of that moment.
void ViewerDialog::CreatePictureTips() {
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                            nullptr, instance_, nullptr);
    if (tips_ == nullptr) return;
    for (HWND area : areas_) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(area);
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

const wchar_t* ViewerDialog::PictureTip(HWND area) {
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
    switch (MessageBoxW(window_, Wide(question).c_str(), Shown(ViewerText::Caption).c_str(),
                        MB_YESNOCANCEL | MB_ICONWARNING)) {
        case IDYES: return SaveAnswer::Save;
        case IDNO: return SaveAnswer::Discard;
        default: return SaveAnswer::Cancel;
    }
}

void ViewerDialog::ShowInformation() {
    if (!session_.Editable()) return;
    const IconInformation shown = session_.Information();
    if (const auto wanted = AskForInformation(instance_, window_, shown)) {
        session_.ApplyInformation(shown, *wanted);
    }
}

void ViewerDialog::ReplacePicture(Picture picture) {
    if (!session_.Editable()) return;
    if (const auto file = AskForPictureFile(window_, ShownFolder())) {
        session_.ReplacePicture(picture, *file);
    }
}

void ViewerDialog::SaveIconAs() {
    if (!session_.Editable()) return;
    const auto& current = session_.CurrentFile();
    if (const auto name = AskForIconName(window_, current ? *current : std::filesystem::path())) {
        session_.SaveIconAs(*name);
    }
}

void ViewerDialog::SwitchPictureKind(IconKind kind) {
    const IconKinds kinds = session_.PictureKinds();
    PictureChoices choices = session_.CurrentPictureChoices();
    choices.kinds = KindsSwitched(kinds, kind, (kinds & unsigned(kind)) == 0);
    session_.SetPictureChoices(choices);
}

// The editing commands enabled as the session says, the kinds the icon will carry checked.
void ViewerDialog::ShowEditingState() {
    if (editMenu_ == nullptr) return;
    const EnabledCommands enabled = session_.Enabled();
    const auto state = [](bool on) { return UINT(on ? MF_ENABLED : MF_GRAYED); };
    for (UINT id : {IDM_INFORMATION, IDM_REPLACE_UNSELECTED, IDM_REPLACE_SELECTED, IDM_SAVE_ICON,
                    IDM_SAVE_ICON_AS}) {
        EnableMenuItem(editMenu_, id, state(enabled.edit));
    }
    EnableMenuItem(editMenu_, IDM_UNDO, state(enabled.undo));
    EnableMenuItem(editMenu_, IDM_REDO, state(enabled.redo));
    const IconKinds kinds = session_.PictureKinds();
    UINT id = IDM_KIND_FIRST;
    for (const KindChoice& choice : kKindChoices) {
        EnableMenuItem(kindsMenu_, id, state(enabled.edit));
        CheckMenuItem(kindsMenu_, id, (kinds & unsigned(choice.kind)) ? MF_CHECKED : MF_UNCHECKED);
        id += kChoiceStep;
    }
    CheckMenuItem(editMenu_, IDM_DITHER,
                  session_.CurrentPictureChoices().dither == Dither::On ? MF_CHECKED : MF_UNCHECKED);
}

// The folder of the icon shown, where the open dialogs start, as in the Linux window.
std::filesystem::path ViewerDialog::ShownFolder() const {
    const auto& file = session_.CurrentFile();
    return file ? file->parent_path() : std::filesystem::path();
}

void ViewerDialog::OpenIcon() {
    if (const auto path = AskForIconFile(window_, ShownFolder())) session_.Open(*path);
}

void ViewerDialog::SavePicture(Picture picture) {
    const SaveRequest request = ViewerSession::SaveRequestFor(picture);
    WindowsSaveDialog dialog(window_);
    try {
        SaveImage(dialog, request.title, request.defaultName, session_.PictureBitmap(picture));
    } catch (const FileWriteError& error) {
        ShowBox(SaveFailureText(error), kErrorCaption, MessageKind::Warning);
    } catch (const std::exception& error) {
        ShowBox(error.what(), kErrorCaption, MessageKind::Warning);
    }
}

void ViewerDialog::CopyPicture(std::optional<Picture> picture) {
    if (!picture || session_.PictureBitmap(*picture).Empty()) return;
    CopyToClipboard(window_, session_.PictureBitmap(*picture));
}

void ViewerDialog::SetZoom(int zoom) {
    view_.zoom = ValidZoom(zoom);
    SaveSettings();
    SessionChanged();
}

void ViewerDialog::SetBackground(Background background) {
    view_.background = background;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < std::size(kBackgroundChoices); ++i) {
        if (kBackgroundChoices[i].background == background) chosen = i;
    }
    MarkChoice(viewMenu_, std::size(kBackgroundChoices), chosen);
    SaveSettings();
    SessionChanged();
}

void ViewerDialog::SetRendering(const Rendering& rendering) {
    const bool drawn = session_.SetRendering(rendering);
    ShowRenderingChecks();
    if (drawn) SaveSettings();
}

void ViewerDialog::ChoosePaletteFile() {
    // The palette file's folder, else the icon's.
    const std::filesystem::path& current = session_.CurrentRendering().paletteFile;
    if (const auto file =
            AskForPaletteFile(window_, current.empty() ? ShownFolder() : current.parent_path())) {
        Rendering rendering = session_.CurrentRendering();
        rendering.paletteFile = *file;
        SetRendering(rendering);
    }
}

void ViewerDialog::ShowRenderingChecks() {
    const Rendering& rendering = session_.CurrentRendering();
    // The file's entry follows the named palettes.
    std::size_t palette = std::size(kPaletteChoices);
    for (std::size_t i = 0; i < std::size(kPaletteChoices); ++i) {
        if (rendering.paletteFile.empty() && kPaletteChoices[i].palette == rendering.palette) {
            palette = i;
        }
    }
    MarkChoice(paletteMenu_, std::size(kPaletteChoices) + 1, palette);
    std::size_t layer = 0;
    for (std::size_t i = 0; i < std::size(kLayerChoices); ++i) {
        if (kLayerChoices[i].layer == rendering.layer) layer = i;
    }
    MarkChoice(layerMenu_, std::size(kLayerChoices), layer);
    if (HMENU menu = GetSystemMenu(window_, FALSE)) {
        const bool workbench = rendering.selected == SelectedMode::Workbench;
        CheckMenuItem(menu, IDM_WORKBENCH_SELECTED, workbench ? MF_CHECKED : MF_UNCHECKED);
    }
}

void ViewerDialog::SetDetailsShown(bool shown) {
    const bool changes = DetailsShown() != shown;
    if (!shown && GetFocus() == details_) {
        SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window_, IDC_OPEN)),
                     TRUE);
    }
    ShowWindow(details_, shown ? SW_SHOWNA : SW_HIDE);
    if (HMENU menu = GetSystemMenu(window_, FALSE)) {
        CheckMenuItem(menu, IDM_DETAILS, shown ? MF_CHECKED : MF_UNCHECKED);
    }
    RECT frame;
    GetWindowRect(window_, &frame);
    if (changes && !IsZoomed(window_)) {
        // The panel takes room of its own rather than from the pictures, and gives it back.
        const int width = frame.right - frame.left + (shown ? detailsRoom_ : -detailsRoom_);
        SetWindowPos(window_, nullptr, 0, 0, width, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Layout();
    SaveSettings();
}

bool ViewerDialog::DetailsShown() const {
    return details_ != nullptr && (GetWindowLongPtrW(details_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void ViewerDialog::SaveSettings() {
    view_.detailsShown = DetailsShown();
    view_.rendering = session_.CurrentRendering();
    SaveViewSettings(settings_, view_);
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
    // Larger areas leave less of the pictures to move to, and a fitted picture grows.
    pan_ = Panned(pan_, 0, 0, PanLimits());
    ShowZoom();
}

void ViewerDialog::LimitSize(MINMAXINFO& limits) const {
    if (places_.empty()) return;
    limits.ptMinTrackSize.x = openingWindow_.cx + (DetailsShown() ? detailsRoom_ : 0);
    limits.ptMinTrackSize.y = openingWindow_.cy;
}

void ViewerDialog::ZoomByWheel(int delta) {
    wheelRest_ += delta;
    for (; wheelRest_ >= kWheelNotch; wheelRest_ -= kWheelNotch) Command(IDM_ZOOM_IN);
    for (; wheelRest_ <= -kWheelNotch; wheelRest_ += kWheelNotch) Command(IDM_ZOOM_OUT);
}

PanOffset ViewerDialog::PanLimits() const {
    PanOffset limit;
    for (const Picture picture : {Picture::Unselected, Picture::Selected}) {
        HWND area = areas_[picture == Picture::Selected ? 1 : 0];
        if (area == nullptr) continue;
        const Bitmap& bitmap = session_.PictureBitmap(picture);
        const double scale = AreaScale(area, bitmap) * DpiFactor(window_);
        RECT client;
        GetClientRect(area, &client);
        limit = LargerLimit(limit, PanLimit(ShownSide(bitmap.Width(), scale),
                                            ShownSide(bitmap.Height(), scale), client.right,
                                            client.bottom));
    }
    return limit;
}

void ViewerDialog::Pan(int stepsRight, int stepsDown) {
    const PanOffset moved = Panned(pan_, stepsRight * kPanStep, stepsDown * kPanStep, PanLimits());
    if (moved == pan_) return;
    pan_ = moved;
    for (HWND area : areas_) InvalidateRect(area, nullptr, FALSE);
}

void ViewerDialog::ShowZoom() {
    if (areas_[0] == nullptr) return;
    SetDlgItemTextW(window_, IDC_ZOOM_SHOWN, Wide(ZoomDisplay(view_.zoom, ShownScale())).c_str());
}

void ViewerDialog::ShowAboutBox() {
    DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_ABOUTBOX), window_, AboutProc, 0);
}

void ViewerDialog::ShowHelp() {
    if (const auto why = OpenHelp(instance_, window_)) {
        session_.Say(Filled(Text(ViewerText::HelpNotOpened), {*why}));
    }
}

void ViewerDialog::RegisterFileType() {
    RegistrationBoxes boxes(window_);
    // A failure has said so in its box.
    if (RegisterInfoFileType(boxes) == 0) session_.Say(Text(ViewerText::FileTypeRegistered));
}

void ViewerDialog::EndWindow() {
    if (window_ == nullptr || !session_.MayDiscardChanges()) return;
    HWND window = window_;
    window_ = nullptr;
    // They go with the window menu.
    viewMenu_ = paletteMenu_ = layerMenu_ = editMenu_ = kindsMenu_ = nullptr;
    details_ = status_ = nullptr;
    DestroyWindow(window);
    PostQuitMessage(0);
}

}  // namespace bitloom
