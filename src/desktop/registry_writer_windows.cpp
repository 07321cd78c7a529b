// Writes the registration's keys into the Windows registry under HKEY_CLASSES_ROOT.
#include "registry_file_type.h"

#include <windows.h>

namespace bitloom {

namespace {

struct OpenKey {
    const RegistryKey* key;
    HKEY handle;
};

bool IsAncestor(const std::vector<std::string>& ancestor, const std::vector<std::string>& path) {
    if (ancestor.size() >= path.size()) return false;
    for (std::size_t i = 0; i < ancestor.size(); ++i) {
        if (ancestor[i] != path[i]) return false;
    }
    return true;
}

void CloseAll(std::vector<OpenKey>& open) {
    for (const OpenKey& entry : open) RegCloseKey(entry.handle);
    open.clear();
}

// Creates (or opens) every key of the list in order and sets its default value. A key
// stays open while later keys lie below it and is closed as soon as the walk leaves it,
// so "DefaultIcon" closes before "shell" is created; the rest close together at the end
// in the order they were opened. The first failing call closes every open key and ends
// the walk with its status.
LONG WriteKeys(const std::vector<RegistryKey>& keys) {
    std::vector<OpenKey> open;
    for (const RegistryKey& key : keys) {
        for (auto it = open.begin(); it != open.end();) {
            if (IsAncestor(it->key->path, key.path)) {
                ++it;
            } else {
                RegCloseKey(it->handle);
                it = open.erase(it);
            }
        }
        // The parent is the deepest open ancestor; the rest of the path is created from it.
        HKEY parent = HKEY_CLASSES_ROOT;
        std::size_t parentDepth = 0;
        for (const OpenKey& entry : open) {
            if (entry.key->path.size() > parentDepth) {
                parent = entry.handle;
                parentDepth = entry.key->path.size();
            }
        }
        std::string name;
        for (std::size_t i = parentDepth; i < key.path.size(); ++i) {
            if (i > parentDepth) name += '\\';
            name += key.path[i];
        }

        HKEY handle = nullptr;
        DWORD disposition = 0;
        LONG status = RegCreateKeyExA(
            parent, name.c_str(), 0, const_cast<char*>(key.keyClass.c_str()),
            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &handle, &disposition);
        if (status != ERROR_SUCCESS) {
            CloseAll(open);
            return status;
        }
        open.push_back({&key, handle});
        if (key.defaultValue) {
            const std::string& value = *key.defaultValue;
            // The length counts the terminating zero.
            status = RegSetValueExA(handle, nullptr, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(value.c_str()),
                                    static_cast<DWORD>(value.size() + 1));
            if (status != ERROR_SUCCESS) {
                CloseAll(open);
                return status;
            }
        }
    }
    CloseAll(open);
    return ERROR_SUCCESS;
}

// The registry's error code is not shown: the error has no message.
Result<void> Written(LONG status) {
    if (status == ERROR_SUCCESS) return {};
    return Error{ErrorCode::FileAccess, {}};
}

}  // namespace

WindowsRegistryWriter::WindowsRegistryWriter(std::string programPath)
    : programPath(std::move(programPath)) {}

Result<void> WindowsRegistryWriter::WriteExtension(const FileAssociation& type) {
    return Written(WriteKeys(ExtensionKeys(type)));
}

Result<void> WindowsRegistryWriter::WriteType(const FileAssociation& type) {
    // Without the program's path the icon and the command would name no program.
    if (programPath.empty()) return Written(ERROR_FILE_NOT_FOUND);
    return Written(WriteKeys(TypeKeys(type, programPath)));
}

}  // namespace bitloom
