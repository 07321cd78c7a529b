// Registering the ".info" file type with the desktop, so icon files open in Bitloom.
#pragma once

#include <bitloom/mime_type.h>

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bitloom {

// Where the registration shows a failure: a box with the caption, the text, one OK button
// and no icon. The window shows a real modal box; tests record.
class RegistrationMessages {
public:
    virtual ~RegistrationMessages() = default;
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
};

// Makes the desktop show ".info" files with Bitloom's document icon and open them in the
// running program. Failures are shown through messages in a box with the caption
// "Bitloom". Returns 0 when everything was written, -1 after a failure was shown.
int RegisterInfoFileType(RegistrationMessages& messages);

// The same with the program path given, for tests and for callers that know better than
// the running program where Bitloom lives.
int RegisterInfoFileType(RegistrationMessages& messages, const std::filesystem::path& programPath);

// The running program's own absolute path; empty when the system cannot tell.
std::filesystem::path RunningProgramPath();

// ---------------------------------------------------------------------------------------
// What is registered, as data

// Groups of four strings: extension key name, type key name, type description and icon
// index as decimal text. The icon index counts the program's icons 128, 136 and 140 from
// 0, so 2 is the ".info" document icon.
inline constexpr std::array<const char*, 4> fileTypeTable = {".info", "Bitloom.info",
                                                             "Amiga Icon File", "2"};

inline constexpr const char* kRegistrationCaption = "Bitloom";
// The program's application name, which X11 desktops see as its window class: the desktop
// entry names it (StartupWMClass) so that a shell matches the window to its launcher.
inline constexpr const char* kWindowClass = "Bitloom";
// The extension key always gets this class, whatever the table's description says.
inline constexpr const char* kExtensionKeyClass = "Amiga Icon File";
inline constexpr const char* kOpenVerbText = "&Open with Bitloom";
inline constexpr const char* kExtensionKeyError = "Error creating file type key ";
inline constexpr const char* kTypeKeyError = "Error creating file type target key ";

struct FileTypeGroup {
    std::string extensionKey;
    std::string typeKey;
    std::string description;
    std::string iconIndex;

    bool operator==(const FileTypeGroup&) const = default;
};

// The table's complete groups of four, in order; an incomplete group at the end is left out.
std::vector<FileTypeGroup> FileTypeGroups(std::span<const char* const> table);

// "<path>,<index>": the icon of the type, taken from the program file.
std::string IconValue(const std::string& programPath, const std::string& iconIndex);
// "\"<path>\" %1": the shell puts the opened file's path in place of %1.
std::string CommandValue(const std::string& programPath);

// One key of the registration, named by its path below HKEY_CLASSES_ROOT. Every key is
// created with its class; defaultValue, when present, becomes the key's unnamed value.
struct RegistryKey {
    std::vector<std::string> path;
    std::string keyClass;
    std::optional<std::string> defaultValue;

    bool operator==(const RegistryKey&) const = default;
};

// The keys written by WriteExtensionKey and WriteTypeKey, in the order they are created.
std::vector<RegistryKey> ExtensionKeyLayout(const std::string& extensionKey,
                                            const std::string& typeKey);
std::vector<RegistryKey> TypeKeyLayout(const std::string& typeKey, const std::string& description,
                                       const std::string& iconIndex,
                                       const std::string& programPath);
// Every key of every group of the table, extension key before type keys, group by group.
std::vector<RegistryKey> BuildKeyLayout(std::span<const char* const> table,
                                        const std::string& programPath);

// ---------------------------------------------------------------------------------------
// Writing

// Writes one group of the table into the system's file type database. Both operations
// return 0 on success or the system's error code of the first step that failed; steps
// done before a failure are not undone.
class FileTypeWriter {
public:
    virtual ~FileTypeWriter() = default;
    virtual int WriteExtensionKey(const std::string& extensionKey, const std::string& typeKey) = 0;
    virtual int WriteTypeKey(const std::string& typeKey, const std::string& description,
                             const std::string& iconIndex) = 0;
    // After a failed write: what could not be written, and why ("PATH: REASON"); empty where
    // the writer does not tell.
    virtual std::string FailureDetail() const { return {}; }
};

// Walks the table group by group through writer and shows the first failure through messages
// ("<error text> <key name>", then the writer's failure detail on a line of its own, caption
// "Bitloom"). Returns 0 or -1.
int RegisterFileTypeTable(RegistrationMessages& messages, FileTypeWriter& writer,
                          std::span<const char* const> table = fileTypeTable);

#if defined(_WIN32) || defined(BITLOOM_FAKE_WIN32_REGISTRY)
// The keys of the layout under HKEY_CLASSES_ROOT, written with RegCreateKeyExA,
// RegSetValueExA and RegCloseKey. Statuses are the registry's error codes.
class WindowsRegistryWriter : public FileTypeWriter {
public:
    explicit WindowsRegistryWriter(std::string programPath);
    int WriteExtensionKey(const std::string& extensionKey, const std::string& typeKey) override;
    int WriteTypeKey(const std::string& typeKey, const std::string& description,
                     const std::string& iconIndex) override;

private:
    std::string programPath;
};
#endif

#ifndef _WIN32
// The user's XDG folders the freedesktop writer writes below.
struct FreedesktopFolders {
    std::string dataHome;    // XDG_DATA_HOME, by default ~/.local/share
    std::string configHome;  // XDG_CONFIG_HOME, by default ~/.config

    // From the environment; a variable that is unset, empty or not an absolute path falls
    // back to its default below the home folder. Empty strings when there is no home.
    static FreedesktopFolders FromEnvironment();
};

// Icon names in the hicolor theme: the document icon under the type's icon name
// (kDocumentIconName) and the application icon under the program's name.
inline constexpr const char* kApplicationIconName = "bitloom";

// The file type in the desktop's own terms. Statuses are errno values.
//  - WriteExtensionKey: the shared-mime-info package <dataHome>/mime/packages/<typeKey>.xml
//    (glob "*<extensionKey>", magic E3 10 at offset 0), the document icon in
//    <dataHome>/icons/hicolor, then update-mime-database when it is installed.
//  - WriteTypeKey: the desktop entry <dataHome>/applications/<typeKey>.desktop that starts
//    the program with the file, the default association of the type in
//    <configHome>/mimeapps.list, then update-desktop-database when it is installed.
// Every file is written to a temporary file first and renamed over the old one.
class FreedesktopWriter : public FileTypeWriter {
public:
    FreedesktopWriter(std::string programPath, FreedesktopFolders folders);
    int WriteExtensionKey(const std::string& extensionKey, const std::string& typeKey) override;
    int WriteTypeKey(const std::string& typeKey, const std::string& description,
                     const std::string& iconIndex) override;
    std::string FailureDetail() const override { return failure; }

private:
    std::string programPath;
    FreedesktopFolders folders;
    std::string failure;  // of the last failed write
};
#endif

}  // namespace bitloom
