// The file type in freedesktop terms: a shared-mime-info package, icons in the hicolor
// theme, a desktop entry and the default association, below the user's XDG folders.
#include <bitloom/registration.h>

#include "embedded_icons.h"
#include "freedesktop_format.h"
#include "posix_files.h"

#include <cerrno>
#include <cstdlib>

namespace bitloom {

namespace {

using namespace freedesktop;

std::string FolderFromEnvironment(const char* variable, const std::string& home,
                                  const char* fallbackBelowHome) {
    // Relative values are invalid in the XDG scheme and are ignored like unset ones.
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    if (home.empty()) return {};
    return home + fallbackBelowHome;
}

// A key name becomes a file name: it must stay one name inside its folder.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

int WriteFileInFolder(const std::string& folder, const std::string& name,
                      std::string_view content) {
    if (const int status = MakeDirectories(folder); status != 0) return status;
    return WriteFileAtomically(folder + "/" + name, content);
}

int InstallIcons(const std::string& dataHome, std::span<const IconFile> files, const char* context,
                 const char* iconName) {
    const std::string theme = dataHome + "/icons/hicolor";
    for (const IconFile& file : files) {
        const std::string folder = theme + "/" + std::string(file.sizeFolder) + "/" + context;
        const std::string name = iconName + std::string(file.extension);
        if (const int status = WriteFileInFolder(folder, name, file.bytes); status != 0) {
            return status;
        }
    }
    // Icon theme caches are trusted only while they are newer than the theme's folder.
    if (!files.empty()) TouchNow(theme);
    return 0;
}

}  // namespace

FreedesktopFolders FreedesktopFolders::FromEnvironment() {
    const std::string home = HomeFolder();
    return {FolderFromEnvironment("XDG_DATA_HOME", home, "/.local/share"),
            FolderFromEnvironment("XDG_CONFIG_HOME", home, "/.config")};
}

FreedesktopWriter::FreedesktopWriter(std::string programPath, FreedesktopFolders folders)
    : programPath(std::move(programPath)), folders(std::move(folders)) {}

int FreedesktopWriter::WriteExtensionKey(const std::string& extensionKey,
                                         const std::string& typeKey) {
    if (folders.dataHome.empty()) return ENOENT;
    if (!IsPlainFileName(typeKey)) return EINVAL;
    const std::optional<std::string> package = MimePackage(extensionKey);
    if (!package) return EILSEQ;

    const std::string mimeFolder = folders.dataHome + "/mime";
    if (const int status = WriteFileInFolder(mimeFolder + "/packages", typeKey + ".xml", *package);
        status != 0) {
        return status;
    }
    if (const int status =
            InstallIcons(folders.dataHome, DocumentIconFiles(), "mimetypes", kDocumentIconName);
        status != 0) {
        return status;
    }
    return RunToolIfInstalled("update-mime-database", {mimeFolder});
}

// The description and the icon index have no place of their own here: freedesktop
// desktops take a type's text and icon from the MIME package, which WriteExtensionKey
// writes with the type's text and the document icon (icon index 2).
int FreedesktopWriter::WriteTypeKey(const std::string& typeKey, const std::string&,
                                    const std::string&) {
    if (folders.dataHome.empty() || folders.configHome.empty()) return ENOENT;
    // The entry must name the program itself, never something looked up in PATH.
    if (programPath.empty() || programPath.front() != '/') return ENOENT;
    if (!IsPlainFileName(typeKey)) return EINVAL;
    const std::optional<std::string> entry = DesktopEntry(programPath);
    if (!entry) return EILSEQ;

    if (const int status =
            InstallIcons(folders.dataHome, ApplicationIconFiles(), "apps", kApplicationIconName);
        status != 0) {
        return status;
    }
    const std::string desktopId = typeKey + ".desktop";
    const std::string applications = folders.dataHome + "/applications";
    if (const int status = WriteFileInFolder(applications, desktopId, *entry); status != 0) {
        return status;
    }

    const std::string mimeappsPath = folders.configHome + "/mimeapps.list";
    std::string mimeapps;
    if (const int status = ReadFileIfExists(mimeappsPath, mimeapps); status != 0) return status;
    const std::string updated = SetDefaultApplication(mimeapps, kAmigaIconMimeType, desktopId);
    if (const int status = WriteFileInFolder(folders.configHome, "mimeapps.list", updated);
        status != 0) {
        return status;
    }
    return RunToolIfInstalled("update-desktop-database", {applications});
}

}  // namespace bitloom
