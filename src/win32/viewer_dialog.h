// The Windows window: the dialog of resource 103, a shell over the viewer's session. It shows
// the session's pictures and title and hands the session what the user does.
#pragma once

#include "registry_settings.h"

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

class ViewerDialog final : public SessionView {
public:
    ViewerDialog(HINSTANCE instance, std::optional<std::filesystem::path> startPath);
    ~ViewerDialog() override;
    ViewerDialog(const ViewerDialog&) = delete;
    ViewerDialog& operator=(const ViewerDialog&) = delete;

    // Creates the window, loads the start path while it is hidden, shows it and runs its
    // messages until it closes. Returns the program's exit status.
    int Run();

    // SessionView
    void ShowBox(const std::string& text, const std::string& caption, MessageKind kind) override;
    void SessionChanged() override;
    SaveAnswer AskToSave(const std::string& question) override;

private:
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
    void ChoiceCommand(int id);
    void SystemMenuCommand(WPARAM id);
    void PaintArea(HWND area, HDC dc);
    void DropFiles(HDROP drop, Picture picture);
    void CreatePictureTips();
    const wchar_t* PictureTip(HWND area);
    void ShowInformation();
    void ReplacePicture(Picture picture);
    void SaveIconAs();
    void SwitchPictureKind(IconKind kind);
    void ShowEditingState();

    std::filesystem::path ShownFolder() const;
    void OpenIcon();
    void SavePicture(Picture picture);
    void CopyPicture(std::optional<Picture> picture);
    void SetZoom(int zoom);
    void SetBackground(Background background);
    void SetRendering(const Rendering& rendering);
    void ChoosePaletteFile();
    void ShowRenderingChecks();
    void SetDetailsShown(bool shown);
    bool DetailsShown() const;
    void SaveSettings();
    // Places the controls for the window's size: the pictures take the room beyond the
    // opening size, the controls under them move along, the details panel stays at the right.
    void Layout();
    void LimitSize(MINMAXINFO& limits) const;
    void ZoomByWheel(int delta);
    void Pan(int stepsRight, int stepsDown);
    PanOffset PanLimits() const;
    void ShowZoom();
    double ShownScale() const;
    double AreaScale(HWND area, const Bitmap& bitmap) const;
    void ShowAboutBox();
    void ShowHelp();
    void RegisterFileType();
    void EndWindow();

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND areas_[2] = {nullptr, nullptr};
    HACCEL accelerators_ = nullptr;
    HMENU viewMenu_ = nullptr;
    HMENU paletteMenu_ = nullptr;
    HMENU layerMenu_ = nullptr;
    HMENU editMenu_ = nullptr;
    HMENU kindsMenu_ = nullptr;
    HWND details_ = nullptr;
    HWND status_ = nullptr;
    HWND tips_ = nullptr;   // the picture areas' tooltips: the picture's size
    std::wstring tipText_;  // what the tooltip shown says
    std::string report_;  // what the details panel shows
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
    // One offset for both pictures, so they move together.
    PanOffset pan_;
    // What is left of a Ctrl+wheel turn short of one step (touchpads send small ones).
    int wheelRest_ = 0;
    ViewerSession session_;
    RegistrySettingsStore settings_;
    ViewSettings view_;
    std::optional<std::filesystem::path> startPath_;
};

}  // namespace bitloom
