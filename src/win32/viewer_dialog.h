// The Windows window: the dialog of resource 103, a shell over the viewer's controller. It
// draws what the controller holds, hands it what the user does and shows its dialogs.
#pragma once

#include "registry_settings.h"
#include "system_services.h"

#include <bitloom/viewer_controller.h>
#include <bitloom/viewer_session.h>
#include <bitloom/viewer_view.h>

#include <windows.h>
// windows.h first: the shell's header builds on it.
#include <shellapi.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bitloom {

class ViewerDialog final : public ViewerFace, private MessageOwner {
public:
    ViewerDialog(HINSTANCE instance, std::optional<std::filesystem::path> startPath);
    ~ViewerDialog() override;
    ViewerDialog(const ViewerDialog&) = delete;
    ViewerDialog& operator=(const ViewerDialog&) = delete;

    // Creates the window, loads the start path while it is hidden, shows it and runs its
    // messages until it closes. Returns the program's exit status.
    int Run();

    // ViewerFace
    void ShowBox(const std::string& text, const std::string& caption, MessageKind kind) override;
    void SessionChanged() override;
    void ViewChanged() override;
    void ShowDetails(bool shown) override;
    PictureArea AreaOf(Picture picture) const override;
    int PixelsPerPoint() const override;
    bool MouseOverSelected() const override;
    std::optional<std::filesystem::path> AskForIconFile(
        const std::filesystem::path& startFolder) override;
    std::optional<std::filesystem::path> AskForPaletteFile(
        const std::filesystem::path& startFolder) override;
    SaveDialog& SaveDialogs() override;
    void CopyToClipboard(const Bitmap& bitmap) override;
    void ShowAboutBox() override;
    std::optional<std::string> OpenHelp(
        const std::optional<std::filesystem::path>& document) override;
    bool RegisterInfoFiles() override;
    void Exit() override;
    SaveAnswer AskToSave(const std::string& question) override;
    std::optional<IconInformation> AskForInformation(const IconInformation& shown) override;
    std::optional<std::filesystem::path> AskForPictureFile(
        const std::filesystem::path& startFolder) override;
    std::optional<std::filesystem::path> AskForIconName(const std::filesystem::path& icon) override;

private:
    // MessageOwner: the registration's boxes.
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageKind kind) override;
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK AreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR data);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // Messages the window takes before the accelerators and the dialog see them.
    bool Intercepted(const MSG& message);
    void InitDialog();
    void CreateWindowMenu();
    void RememberLayout();
    void Command(int id);
    void SystemMenuCommand(WPARAM id);
    void ShowCommandStates();
    void PaintArea(HWND area, HDC dc);
    void DropFiles(HDROP drop, Picture picture);
    void CreateTips();
    // What the tooltip of a picture area or of the status line says.
    const wchar_t* Tip(HWND control);
    HWND AreaFor(Picture picture) const { return areas_[picture == Picture::Selected ? 1 : 0]; }

    bool DetailsShown() const;
    // Places the controls for the window's size: the pictures take the room beyond the
    // opening size, the controls under them move along, the details panel stays at the right.
    void Layout();
    void LimitSize(MINMAXINFO& limits) const;
    void ShowZoom();
    void EndWindow();

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND areas_[2] = {nullptr, nullptr};
    HACCEL accelerators_ = nullptr;
    HMENU viewMenu_ = nullptr;
    HMENU paletteMenu_ = nullptr;
    HMENU layerMenu_ = nullptr;
    HWND details_ = nullptr;
    HWND status_ = nullptr;
    HWND tips_ = nullptr;   // the tooltips of the picture areas and the status line
    std::wstring tipText_;  // what the tooltip shown says
    std::string report_;    // what the details panel shows
    // Where each control stands at the opening size, in the client area; the details panel
    // is placed on its own.
    struct ControlPlace {
        HWND control;
        RECT rect;
    };
    std::vector<ControlPlace> places_;
    SIZE openingClient_{};
    SIZE openingWindow_{};
    // The room the details panel takes at the right: its width and a margin.
    int detailsRoom_ = 0;
    int detailsMargin_ = 0;
    std::optional<WindowsSaveDialog> saveDialog_;
    RegistrySettingsStore settings_;
    ViewController controller_;
    ViewerSession& session_;
    std::optional<std::filesystem::path> startPath_;
};

}  // namespace bitloom
