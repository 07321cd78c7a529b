// The file type in freedesktop terms: a shared-mime-info package, icons in the hicolor
// theme, a desktop entry and the default association, below the user's XDG folders.
#include <bitloom/registration.h>

#include "embedded_icons.h"
#include "freedesktop_format.h"
#include "posix_files.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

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

// A failed step: status, with what failed written into failure as "WHAT: REASON".
int Failed(int status, std::string& failure, const std::string& what, const std::string& reason) {
    failure = what + ": " + reason;
    return status;
}

int Failed(int status, std::string& failure, const std::string& what) {
    return Failed(status, failure, what, std::generic_category().message(status));
}

int WriteFileInFolder(const std::string& folder, const std::string& name, std::string_view content,
                      std::string& failure) {
    const std::string path = folder + "/" + name;
    if (const int status = MakeDirectories(folder); status != 0)
        return Failed(status, failure, path);
    if (const Result<void> written = WriteFileAtomically(path, content); !written)
        return Failed(EIO, failure, path, written.error().message);
    return 0;
}

int InstallIcons(const std::string& dataHome, std::span<const IconFile> files, const char* context,
                 const char* iconName, std::string& failure) {
    const std::string theme = dataHome + "/icons/hicolor";
    for (const IconFile& file : files) {
        const std::string folder = theme + "/" + std::string(file.sizeFolder) + "/" + context;
        const std::string name = iconName + std::string(file.extension);
        if (const int status = WriteFileInFolder(folder, name, file.bytes, failure); status != 0)
            return status;
    }
    // Icon theme caches are trusted only while they are newer than the theme's folder.
    if (!files.empty()) TouchNow(theme);
    return 0;
}

// Brings the desktop's cache of folder up to date with the tool, when it is installed.
int UpdateCache(const std::string& tool, const std::string& folder, std::string& failure) {
    if (const int status = RunToolIfInstalled(tool, {folder}); status != 0)
        return Failed(status, failure, folder, tool + " failed");
    return 0;
}

const char* const kNoHome = "no home folder to write in";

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
    if (folders.dataHome.empty()) return Failed(ENOENT, failure, "XDG_DATA_HOME", kNoHome);
    if (!IsPlainFileName(typeKey)) return Failed(EINVAL, failure, typeKey, "not a file name");
    const std::string mimeFolder = folders.dataHome + "/mime";
    const std::string packages = mimeFolder + "/packages";
    const std::optional<std::string> package = MimePackage(extensionKey);
    if (!package) return Failed(EILSEQ, failure, packages + "/" + typeKey + ".xml");

    if (const int status = WriteFileInFolder(packages, typeKey + ".xml", *package, failure);
        status != 0) {
        return status;
    }
    if (const int status = InstallIcons(folders.dataHome, DocumentIconFiles(), "mimetypes",
                                        kDocumentIconName, failure);
        status != 0) {
        return status;
    }
    return UpdateCache("update-mime-database", mimeFolder, failure);
}

// The description and the icon index have no place of their own here: freedesktop
// desktops take a type's text and icon from the MIME package, which WriteExtensionKey
// writes with the type's text and the document icon (icon index 2).
int FreedesktopWriter::WriteTypeKey(const std::string& typeKey, const std::string&,
                                    const std::string&) {
    if (folders.dataHome.empty()) return Failed(ENOENT, failure, "XDG_DATA_HOME", kNoHome);
    if (folders.configHome.empty()) return Failed(ENOENT, failure, "XDG_CONFIG_HOME", kNoHome);
    if (!IsPlainFileName(typeKey)) return Failed(EINVAL, failure, typeKey, "not a file name");
    const std::string desktopId = typeKey + ".desktop";
    const std::string applications = folders.dataHome + "/applications";
    const std::string entryPath = applications + "/" + desktopId;
    // The entry must name the program itself, never something looked up in PATH.
    if (programPath.empty() || programPath.front() != '/') {
        return Failed(ENOENT, failure, entryPath,
                      programPath.empty() ? "the program's own path is not known"
                                          : "the program's path is not absolute");
    }
    const std::optional<std::string> entry = DesktopEntry(programPath);
    if (!entry) {
        return Failed(EILSEQ, failure, entryPath,
                      "the program's path cannot stand in a desktop entry");
    }

    if (const int status = InstallIcons(folders.dataHome, ApplicationIconFiles(), "apps",
                                        kApplicationIconName, failure);
        status != 0) {
        return status;
    }
    if (const int status = WriteFileInFolder(applications, desktopId, *entry, failure);
        status != 0) {
        return status;
    }

    const std::string mimeappsPath = folders.configHome + "/mimeapps.list";
    std::string mimeapps;
    if (const int status = ReadFileIfExists(mimeappsPath, mimeapps); status != 0)
        return Failed(status, failure, mimeappsPath);
    const std::string updated = SetDefaultApplication(mimeapps, kAmigaIconMimeType, desktopId);
    if (const int status = WriteFileInFolder(folders.configHome, "mimeapps.list", updated, failure);
        status != 0) {
        return status;
    }
    return UpdateCache("update-desktop-database", applications, failure);
}

}  // namespace bitloom
