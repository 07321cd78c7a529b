// Hidden entries on Windows: those with the hidden attribute, as Explorer hides them.
#include <bitloom/viewer_files.h>

#include <bitloom/file_names.h>

#include <windows.h>

namespace bitloom {

bool IsHiddenEntry(const std::filesystem::directory_entry& entry) {
    const DWORD attributes = GetFileAttributesW(files::SystemPath(entry.path()).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

}  // namespace bitloom
