// Checks the ".info" type's keys in the current user's classes against the layout the
// window's "Register .info Filetype" command writes, built from the same file type.
//   file-type-keys present PROGRAM.exe [--without-window]   every key there, each default
//                                                            value as the layout has it
//   file-type-keys absent                                    none of the keys there
// --without-window checks only the extension key and the type's own key: the other keys
// name the window's program, which such an install does not have.
#include "registry_file_type.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string KeyName(const std::vector<std::string>& path) {
    std::string name = "Software\\Classes";
    for (const std::string& part : path) name += "\\" + part;
    return name;
}

bool KeyExists(const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

std::optional<std::string> DefaultValue(const std::string& name) {
    char data[2048] = {};
    DWORD bytes = sizeof data - 1;
    if (RegGetValueA(HKEY_CURRENT_USER, name.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, data,
                     &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::string(data);
}

int CheckPresent(const std::string& program, bool withWindow) {
    int failures = 0;
    std::size_t index = 0;
    for (const bitloom::RegistryKey& key :
         bitloom::RegistryKeys(bitloom::InfoFileAssociation(), program)) {
        const bool typeOnly = index++ < 2;
        if (!withWindow && !typeOnly) continue;
        const std::string name = KeyName(key.path);
        if (!KeyExists(name)) {
            std::fprintf(stderr, "missing key %s\n", name.c_str());
            ++failures;
            continue;
        }
        if (!key.defaultValue) continue;
        const std::optional<std::string> value = DefaultValue(name);
        if (value != key.defaultValue) {
            std::fprintf(stderr, "%s: default value \"%s\", expected \"%s\"\n", name.c_str(),
                         value.value_or("(none)").c_str(), key.defaultValue->c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

int CheckAbsent() {
    int failures = 0;
    for (const bitloom::RegistryKey& key :
         bitloom::RegistryKeys(bitloom::InfoFileAssociation(), "")) {
        if (KeyExists(KeyName(key.path))) {
            std::fprintf(stderr, "key left: %s\n", KeyName(key.path).c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "absent") return CheckAbsent();
    if ((args.size() == 2 || (args.size() == 3 && args[2] == "--without-window")) &&
        args[0] == "present") {
        return CheckPresent(args[1], args.size() == 2);
    }
    std::fprintf(stderr, "usage: file-type-keys present PROGRAM.exe [--without-window] | absent\n");
    return 2;
}
