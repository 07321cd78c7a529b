// The registration's content as data: the keys and values built from the file type table
// and the program path. The Windows writer writes exactly these keys; tests read them.
#include <bitloom/registration.h>

namespace bitloom {

std::vector<FileTypeGroup> FileTypeGroups(std::span<const char* const> table) {
    std::vector<FileTypeGroup> groups;
    for (std::size_t i = 0; i + 4 <= table.size(); i += 4) {
        groups.push_back({table[i], table[i + 1], table[i + 2], table[i + 3]});
    }
    return groups;
}

std::string IconValue(const std::string& programPath, const std::string& iconIndex) {
    return programPath + "," + iconIndex;
}

std::string CommandValue(const std::string& programPath) {
    // %1 stays unquoted: the program takes everything after its own name as one path.
    return "\"" + programPath + "\" %1";
}

std::vector<RegistryKey> ExtensionKeyLayout(const std::string& extensionKey,
                                            const std::string& typeKey) {
    return {{{extensionKey}, kExtensionKeyClass, typeKey}};
}

std::vector<RegistryKey> TypeKeyLayout(const std::string& typeKey, const std::string& description,
                                       const std::string& iconIndex,
                                       const std::string& programPath) {
    return {
        {{typeKey}, description, description},
        {{typeKey, "DefaultIcon"}, description, IconValue(programPath, iconIndex)},
        {{typeKey, "shell"}, description, std::nullopt},
        {{typeKey, "shell", "open"}, description, kOpenVerbText},
        {{typeKey, "shell", "open", "command"}, description, CommandValue(programPath)},
    };
}

std::vector<RegistryKey> BuildKeyLayout(std::span<const char* const> table,
                                        const std::string& programPath) {
    std::vector<RegistryKey> keys;
    for (const FileTypeGroup& group : FileTypeGroups(table)) {
        for (RegistryKey& key : ExtensionKeyLayout(group.extensionKey, group.typeKey)) {
            keys.push_back(std::move(key));
        }
        for (RegistryKey& key :
             TypeKeyLayout(group.typeKey, group.description, group.iconIndex, programPath)) {
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

}  // namespace bitloom
