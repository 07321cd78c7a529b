// The file type in the Windows registry's terms: the keys below HKEY_CLASSES_ROOT that make
// the shell show the type's files with the program's icon and open them with the program.
#pragma once

#include "file_type_writer.h"

#include <optional>
#include <string>
#include <vector>

namespace bitloom {

// The extension's key always gets this class, whatever the type's description says.
inline constexpr const char* kExtensionKeyClass = "Amiga Icon File";

// "<path>,<index>": the type's icon, taken from the program file.
std::string IconValue(const std::string& programPath, int iconIndex);
// "\"<path>\" %1": the shell puts the opened file's path in place of %1.
std::string CommandValue(const std::string& programPath);

// One key, named by its path below HKEY_CLASSES_ROOT. Every key is created with its class;
// defaultValue, when present, becomes the key's unnamed value.
struct RegistryKey {
    std::vector<std::string> path;
    std::string keyClass;
    std::optional<std::string> defaultValue;

    bool operator==(const RegistryKey&) const = default;
};

// The keys of each step, in the order they are created: the extension's key naming the
// type, then the type's key with its icon and open command.
std::vector<RegistryKey> ExtensionKeys(const FileAssociation& type);
std::vector<RegistryKey> TypeKeys(const FileAssociation& type, const std::string& programPath);
// Both, the extension's key first.
std::vector<RegistryKey> RegistryKeys(const FileAssociation& type, const std::string& programPath);

// Writes the keys with RegCreateKeyExA, RegSetValueExA and RegCloseKey. The steps' errors
// carry no message: the registry's error code is not shown.
class WindowsRegistryWriter : public FileTypeWriter {
public:
    explicit WindowsRegistryWriter(std::string programPath);
    Result<void> WriteExtension(const FileAssociation& type) override;
    Result<void> WriteType(const FileAssociation& type) override;

private:
    std::string programPath;
};

}  // namespace bitloom
