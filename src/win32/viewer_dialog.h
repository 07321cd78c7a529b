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

namespace bitloom {

class ViewerDialog final : public SessionView {
public:
    ViewerDialog(HINSTANCE instance, std::optional<std::filesystem::path> startPath);
    ViewerDialog(const ViewerDialog&) = delete;
    ViewerDialog& operator=(const ViewerDialog&) = delete;

    // Creates the window, loads the start path while it is hidden, shows it and runs its
    // messages until it closes. Returns the program's exit status.
    int Run();

    // SessionView
    void ShowBox(const std::string& text, const std::string& caption, MessageKind kind) override;
    void SessionChanged() override;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK AreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR data);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void InitDialog();
    void Command(int id);
    void SystemMenuCommand(WPARAM id);
    void PaintArea(HWND area, HDC dc);
    void DropFiles(HDROP drop);

    void OpenIcon();
    void SavePicture(Picture picture);
    void CopyPicture(std::optional<Picture> picture);
    void SetZoom(int zoom);
    void SetBackground(Background background);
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
    ViewerSession session_;
    RegistrySettingsStore settings_;
    ViewSettings view_;
    std::optional<std::filesystem::path> startPath_;
};

}  // namespace bitloom
