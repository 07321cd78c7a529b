// The save dialog's model, in no toolkit's terms: its file types by 1-based index, its filter
// string, the rule that makes a chosen name's extension match the type, what a dialog reports,
// and the save flow for one picture. Both windows' save dialogs fill it in.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/export.h>
#include <bitloom/result.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace bitloom {

// The file type of a dialog index, or null for any index outside 1 to 4.
const FileType* FileTypeForIndex(int index);
// The dialog's filter, from the table: "Bitmap files (*.bmp)|*.bmp|JPEG files (*.jpg)|*.jpg|...||".
const char* SaveFilterString();

// Makes the chosen name's extension match the file type: extension is what follows the
// last "." of the file name (empty without one), extensionPosition its offset in path.
// Returns the path to write, or nothing for an index outside 1 to 4.
std::optional<std::string> FixUpExtension(const std::string& path, std::size_t extensionPosition,
                                          const std::string& extension, int fileTypeIndex);

// The extension of a path's file name as a save dialog reports it: the characters after
// the last "." of the file name, and their offset within path. A "." in a folder name does
// not count. A name without "." or ending in "." has an empty extension and position
// path.size(). Helps a dialog fill in SaveDialogResult.
struct FileNameExtension {
    std::string extension;
    std::size_t position = 0;
};
FileNameExtension ExtensionOfPath(const std::string& path);

// What a confirmed save dialog reports. Names are text: UTF-8 on Windows, the system's bytes
// elsewhere (see bitloom/file_names.h).
struct SaveDialogResult {
    bool confirmed = false;
    std::string path;                     // full path of the chosen file
    int fileTypeIndex = 1;                // 1-based index of the selected file type
    std::string extension;                // characters after the last "." of the file name
    std::uint16_t extensionPosition = 0;  // offset of that extension within path
};

// The save dialog and the boxes of the save flow, behind an interface so the flow runs
// without a window.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // Shows the dialog with the title, the initial file name (no extension), the filter
    // string and BMP selected; the dialog itself confirms replacing an existing file.
    virtual SaveDialogResult Run(const std::string& title, const std::string& defaultName,
                                 const std::string& filter) = 0;
    // Asked when the extension fix-up turned the chosen name into that of an existing
    // file: true to replace it.
    virtual bool ConfirmReplace(const std::string& path) = 0;
};

// The whole save flow for one picture. Fails with the writer's error when the picture cannot
// be written (a file that cannot be said in the system's words: see SaveFailureText on
// Windows); the caller shows it. A cancelled dialog is no failure.
Result<void> SaveImage(SaveDialog& dialog, const std::string& title, const std::string& defaultName,
                       const Bitmap& bitmap);

}  // namespace bitloom
