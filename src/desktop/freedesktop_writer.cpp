// The file type in freedesktop terms: a shared-mime-info package, icons in the hicolor
// theme, a desktop entry and the default association, below the user's XDG folders.
#include "freedesktop_writer.h"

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

// A failed step: what failed and why, "WHAT: REASON".
Error Failed(ErrorCode code, const std::string& what, const std::string& reason) {
    return {code, what + ": " + reason};
}

Error Failed(int status, const std::string& what) {
    return Failed(ErrorCode::FileAccess, what, std::generic_category().message(status));
}

Result<void> WriteFileInFolder(const std::string& folder, const std::string& name,
                               std::string_view content) {
    const std::string path = folder + "/" + name;
    if (const int status = MakeDirectories(folder); status != 0) return Failed(status, path);
    if (const Result<void> written = WriteFileAtomically(path, content); !written)
        return Failed(ErrorCode::FileAccess, path, written.error().message);
    return {};
}

Result<void> InstallIcons(const std::string& dataHome, std::span<const IconFile> files,
                          const char* context, const char* iconName) {
    const std::string theme = dataHome + "/icons/hicolor";
    for (const IconFile& file : files) {
        const std::string folder = theme + "/" + std::string(file.sizeFolder) + "/" + context;
        const std::string name = iconName + std::string(file.extension);
        if (Result<void> written = WriteFileInFolder(folder, name, file.bytes); !written)
            return written;
    }
    // Icon theme caches are trusted only while they are newer than the theme's folder.
    if (!files.empty()) TouchNow(theme);
    return {};
}

// Brings the desktop's cache of folder up to date with the tool, when it is installed.
Result<void> UpdateCache(const std::string& tool, const std::string& folder) {
    if (const int status = RunToolIfInstalled(tool, {folder}); status != 0)
        return Failed(ErrorCode::FileAccess, folder, tool + " failed");
    return {};
}

// What a step needs before it writes: the folders it writes in (the data folder, and the
// configuration folder where it is given) and an identifier that can name its files.
Result<void> CheckNames(const FreedesktopFolders& folders, bool needsConfig,
                        const std::string& identifier) {
    const char* const noHome = "no home folder to write in";
    if (folders.dataHome.empty()) return Failed(ErrorCode::FileAccess, "XDG_DATA_HOME", noHome);
    if (needsConfig && folders.configHome.empty())
        return Failed(ErrorCode::FileAccess, "XDG_CONFIG_HOME", noHome);
    if (!IsPlainFileName(identifier))
        return Failed(ErrorCode::BadData, identifier, "not a file name");
    return {};
}

}  // namespace

FreedesktopFolders FreedesktopFolders::FromEnvironment() {
    const std::string home = HomeFolder();
    return {FolderFromEnvironment("XDG_DATA_HOME", home, "/.local/share"),
            FolderFromEnvironment("XDG_CONFIG_HOME", home, "/.config")};
}

FreedesktopWriter::FreedesktopWriter(std::string programPath, FreedesktopFolders folders)
    : programPath(std::move(programPath)), folders(std::move(folders)) {}

Result<void> FreedesktopWriter::WriteExtension(const FileAssociation& type) {
    if (Result<void> checked = CheckNames(folders, false, type.identifier); !checked)
        return checked;
    const std::string mimeFolder = folders.dataHome + "/mime";
    const std::string packages = mimeFolder + "/packages";
    const std::optional<std::string> package = MimePackage(type.extension);
    if (!package) {
        return Failed(ErrorCode::BadData, packages + "/" + type.identifier + ".xml",
                      std::generic_category().message(EILSEQ));
    }

    if (Result<void> written = WriteFileInFolder(packages, type.identifier + ".xml", *package);
        !written) {
        return written;
    }
    if (Result<void> installed =
            InstallIcons(folders.dataHome, DocumentIconFiles(), "mimetypes", kDocumentIconName);
        !installed) {
        return installed;
    }
    return UpdateCache("update-mime-database", mimeFolder);
}

Result<void> FreedesktopWriter::WriteType(const FileAssociation& type) {
    if (Result<void> checked = CheckNames(folders, true, type.identifier); !checked) return checked;
    const std::string desktopId = type.identifier + ".desktop";
    const std::string applications = folders.dataHome + "/applications";
    const std::string entryPath = applications + "/" + desktopId;
    // The entry must name the program itself, never something looked up in PATH.
    if (programPath.empty() || programPath.front() != '/') {
        return Failed(ErrorCode::FileAccess, entryPath,
                      programPath.empty() ? "the program's own path is not known"
                                          : "the program's path is not absolute");
    }
    const std::optional<std::string> entry = DesktopEntry(programPath);
    if (!entry) {
        return Failed(ErrorCode::BadData, entryPath,
                      "the program's path cannot stand in a desktop entry");
    }

    if (Result<void> installed =
            InstallIcons(folders.dataHome, ApplicationIconFiles(), "apps", kApplicationIconName);
        !installed) {
        return installed;
    }
    if (Result<void> written = WriteFileInFolder(applications, desktopId, *entry); !written)
        return written;

    const std::string mimeappsPath = folders.configHome + "/mimeapps.list";
    std::string mimeapps;
    if (const int status = ReadFileIfExists(mimeappsPath, mimeapps); status != 0)
        return Failed(status, mimeappsPath);
    const std::string updated = SetDefaultApplication(mimeapps, kAmigaIconMimeType, desktopId);
    if (Result<void> written = WriteFileInFolder(folders.configHome, "mimeapps.list", updated);
        !written) {
        return written;
    }
    return UpdateCache("update-desktop-database", applications);
}

}  // namespace bitloom
