#include "viewer_dialog.h"

#include "area_pixels.h"
#include "resource.h"
#include "system_services.h"
#include "wide_text.h"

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
#include <vector>

namespace bitloom {

namespace {

constexpr int kAreaIds[2] = {IDC_UNSELECTED_PICTURE, IDC_SELECTED_PICTURE};
constexpr UINT_PTR kAreaSubclass = 1;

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

void AppendItem(HMENU menu, UINT id, ViewerText text) {
    AppendMenuW(menu, MF_STRING, id, Shown(text).c_str());
}

}  // namespace

ViewerDialog::ViewerDialog(HINSTANCE instance, std::optional<std::filesystem::path> startPath)
    : instance_(instance), session_(*this), startPath_(std::move(startPath)) {}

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
        if (TranslateAcceleratorW(window_, accelerators_, &message)) continue;
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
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

    // The window menu: the system's commands, the viewer's, and the registration and the
    // About box last.
    if (HMENU menu = GetSystemMenu(window_, FALSE)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendItem(menu, IDM_ZOOM_IN, ViewerText::ZoomInCommand);
        AppendItem(menu, IDM_ZOOM_OUT, ViewerText::ZoomOutCommand);
        AppendItem(menu, IDM_ACTUAL_SIZE, ViewerText::ActualSizeCommand);
        AppendItem(menu, IDM_FIT, ViewerText::FitCommand);
        viewMenu_ = CreatePopupMenu();
        UINT id = IDM_BACKGROUND_FIRST;
        for (const BackgroundChoice& choice : kBackgroundChoices) {
            AppendItem(viewMenu_, id, choice.text);
            id += 16;
        }
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(viewMenu_),
                    Shown(ViewerText::BackgroundMenu).c_str());
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendItem(menu, IDM_NEXT_ICON, ViewerText::NextIconCommand);
        AppendItem(menu, IDM_PREVIOUS_ICON, ViewerText::PreviousIconCommand);
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendItem(menu, IDM_COPY_UNSELECTED, ViewerText::CopyUnselectedCommand);
        AppendItem(menu, IDM_COPY_SELECTED, ViewerText::CopySelectedCommand);
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendItem(menu, IDM_REGISTER, ViewerText::RegisterCommand);
        AppendItem(menu, IDM_ABOUT, ViewerText::AboutCommand);
    }

    view_ = LoadViewSettings(settings_);
    SetBackground(view_.background);
    SessionChanged();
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
        case WM_DPICHANGED:
            InvalidateRect(window_, nullptr, TRUE);
            return FALSE;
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
        case IDM_COPY: {
            POINT mouse;
            RECT area;
            GetCursorPos(&mouse);
            GetWindowRect(areas_[1], &area);
            CopyPicture(session_.PictureToCopy(PtInRect(&area, mouse) != FALSE));
            break;
        }
        case IDM_COPY_UNSELECTED: CopyPicture(Picture::Unselected); break;
        case IDM_COPY_SELECTED: CopyPicture(Picture::Selected); break;
        case IDM_ABOUT: ShowAboutBox(); break;
        case IDM_REGISTER: RegisterFileType(); break;
        default: {
            const int choice = (id - IDM_BACKGROUND_FIRST) / 16;
            if (id >= IDM_BACKGROUND_FIRST && (id - IDM_BACKGROUND_FIRST) % 16 == 0 &&
                choice < int(std::size(kBackgroundChoices))) {
                SetBackground(kBackgroundChoices[choice].background);
            }
        }
    }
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
            self->DropFiles(reinterpret_cast<HDROP>(wParam));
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
    const bool unselectedEmpty = session_.PictureBitmap(Picture::Unselected).Empty();
    const Picture picture = unselectedEmpty ? Picture::Selected : Picture::Unselected;
    return AreaScale(areas_[unselectedEmpty ? 1 : 0], session_.PictureBitmap(picture));
}

void ViewerDialog::PaintArea(HWND area, HDC dc) {
    const Bitmap& bitmap =
        session_.PictureBitmap(area == areas_[1] ? Picture::Selected : Picture::Unselected);
    RECT client;
    GetClientRect(area, &client);
    const double scale = AreaScale(area, bitmap) * DpiFactor(window_);
    const std::vector<std::uint32_t> pixels =
        AreaPixels(bitmap, scale, view_.background, client.right, client.bottom);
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

void ViewerDialog::DropFiles(HDROP drop) {
    std::vector<std::filesystem::path> names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Every name whole, however long.
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), UINT(name.size())));
        names.emplace_back(name);
    }
    DragFinish(drop);
    session_.Drop(names);
}

void ViewerDialog::OpenIcon() {
    if (const auto path = AskForIconFile(window_)) session_.Open(*path);
}

void ViewerDialog::SavePicture(Picture picture) {
    const SaveRequest request = ViewerSession::SaveRequestFor(picture);
    WindowsSaveDialog dialog(window_);
    try {
        SaveImage(dialog, request.title, request.defaultName, session_.PictureBitmap(picture));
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
    SaveViewSettings(settings_, view_);
    SessionChanged();
}

void ViewerDialog::SetBackground(Background background) {
    view_.background = background;
    if (viewMenu_ != nullptr) {
        const UINT first = IDM_BACKGROUND_FIRST;
        const UINT last = first + 16 * UINT(std::size(kBackgroundChoices) - 1);
        UINT chosen = first;
        for (std::size_t i = 0; i < std::size(kBackgroundChoices); ++i) {
            if (kBackgroundChoices[i].background == background) chosen = first + 16 * UINT(i);
        }
        CheckMenuRadioItem(viewMenu_, first, last, chosen, MF_BYCOMMAND);
    }
    SaveViewSettings(settings_, view_);
    SessionChanged();
}

void ViewerDialog::ShowAboutBox() {
    DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_ABOUTBOX), window_, AboutProc, 0);
}

void ViewerDialog::ShowHelp() {
    OpenHelp(instance_, window_);
}

void ViewerDialog::RegisterFileType() {
    RegistrationBoxes boxes(window_);
    RegisterInfoFileType(boxes);
}

void ViewerDialog::EndWindow() {
    if (window_ == nullptr) return;
    HWND window = window_;
    window_ = nullptr;
    viewMenu_ = nullptr;  // goes with the window menu
    DestroyWindow(window);
    PostQuitMessage(0);
}

}  // namespace bitloom
