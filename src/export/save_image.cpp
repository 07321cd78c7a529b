// The save flow: ask for a name and a file type, make the extension match the type, write.
#include <bitloom/export.h>

#include <sys/stat.h>

#include "encoder_support.h"

namespace bitloom {
namespace {

// Whether something other than a folder already has this name. A folder is not offered
// for replacing: writing onto it fails with its own clear error.
bool ReplaceableFileExists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

}  // namespace

void SaveImage(SaveDialog& dialog, const std::string& title, const std::string& defaultName,
               const Bitmap& bitmap) {
    const SaveDialogResult chosen = dialog.Run(title, defaultName, SaveFilterString());
    if (!chosen.confirmed) return;

    // The selected file type alone decides the format; a typed extension never does.
    const FileType* type = FileTypeForIndex(chosen.fileTypeIndex);
    if (type == nullptr) return;

    // A BMP file of 0 by 0 pixels can be written, but image programs refuse it; no format
    // gets a picture without pixels from here, and nothing on disk is touched.
    detail::RefuseEmptyPicture(bitmap, type->name);

    const std::optional<std::string> path = FixUpExtension(chosen.path, chosen.extensionPosition,
                                                           chosen.extension, chosen.fileTypeIndex);
    if (!path) return;

    // The dialog confirmed replacing the name it showed; a name the fix-up produced has
    // not been confirmed yet.
    if (*path != chosen.path && ReplaceableFileExists(*path) && !dialog.ConfirmReplace(*path)) {
        return;
    }

    MakeEncoder(type->format)->EncodeToFile(*path, bitmap);
}

}  // namespace bitloom
