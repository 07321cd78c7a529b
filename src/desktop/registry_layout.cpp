// The registration's keys as data, built from the file type and the program path. The Windows
// writer writes exactly these keys; tests read them.
#include "registry_file_type.h"

#include <string>

namespace bitloom {

std::string IconValue(const std::string& programPath, int iconIndex) {
    return programPath + "," + std::to_string(iconIndex);
}

std::string CommandValue(const std::string& programPath) {
    // %1 stays unquoted: the program takes everything after its own name as one path.
    return "\"" + programPath + "\" %1";
}

std::vector<RegistryKey> ExtensionKeys(const FileAssociation& type) {
    return {{{type.extension}, kExtensionKeyClass, type.identifier}};
}

std::vector<RegistryKey> TypeKeys(const FileAssociation& type, const std::string& programPath) {
    const std::string& id = type.identifier;
    const std::string& description = type.description;
    return {
        {{id}, description, description},
        {{id, "DefaultIcon"}, description, IconValue(programPath, type.documentIcon)},
        {{id, "shell"}, description, std::nullopt},
        {{id, "shell", "open"}, description, type.openActionText},
        {{id, "shell", "open", "command"}, description, CommandValue(programPath)},
    };
}

std::vector<RegistryKey> RegistryKeys(const FileAssociation& type, const std::string& programPath) {
    std::vector<RegistryKey> keys = ExtensionKeys(type);
    for (RegistryKey& key : TypeKeys(type, programPath)) keys.push_back(std::move(key));
    return keys;
}

}  // namespace bitloom
