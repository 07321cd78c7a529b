// What the Windows window asks of the system: the open and save dialogs, the clipboard and
// the help page.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/export.h>
#include <bitloom/save_dialog.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace bitloom {

// The open dialog for one icon file, starting in folder (when there is one); nothing when it
// is cancelled. A typed name of a file that does not exist, in a folder that does, is handed
// on like any other.
std::optional<std::filesystem::path> AskForIconFile(HWND owner,
                                                    const std::filesystem::path& folder);
// The open dialog for a GIMP palette file, starting in folder; nothing when it is cancelled.
std::optional<std::filesystem::path> AskForPaletteFile(HWND owner,
                                                       const std::filesystem::path& folder);
// The open dialog for a picture file to put into the icon, starting in folder; nothing when
// it is cancelled.
std::optional<std::filesystem::path> AskForPictureFile(HWND owner,
                                                       const std::filesystem::path& folder);
// The save dialog of Save Icon As, in the icon's folder and offering its name; it asks before
// replacing a file.
std::optional<std::filesystem::path> AskForIconName(HWND owner, const std::filesystem::path& icon);

// The system's save dialog, which asks about replacing the name it reports itself.
class WindowsSaveDialog final : public SaveDialog {
public:
    explicit WindowsSaveDialog(HWND owner) : owner_(owner) {}
    SaveDialogResult Run(const std::string& title, const std::string& defaultName,
                         const std::string& filter) override;
    bool ConfirmReplace(const std::string& path) override;

private:
    HWND owner_;
    std::wstring title_;
};

// Puts the picture on the clipboard with its transparency: as a 32-bit CF_DIBV5 with straight
// alpha and as a "PNG" file, which programs that know alpha prefer.
void CopyToClipboard(HWND owner, const Bitmap& bitmap);

// The folder bitloom.exe stands in.
std::filesystem::path ProgramFolder();
// Opens the help document found beside the program when there is one, else the installed help
// page (help\index.html beside the program), else the page bundled in the program, written
// out for the browser; nothing when it opened, else why not, in the system's words.
std::optional<std::string> OpenHelp(HINSTANCE instance, HWND owner,
                                    std::optional<std::filesystem::path> document);
// Removes the bundled page's copy, once the window closes.
void RemoveHelpCopy();

}  // namespace bitloom
