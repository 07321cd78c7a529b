// Temporary folders, environment overrides and child processes for the freedesktop tests.
#pragma once

#include "read_whole.h"
#include "temp_folder.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bitloom::testing_support {

using testing::TempFolder;

// Sets or unsets environment variables and restores them when it goes.
class EnvironmentOverride {
public:
    ~EnvironmentOverride();
    void Set(const std::string& name, const std::optional<std::string>& value);

private:
    std::map<std::string, std::optional<std::string>> saved;
};

using testing::ReadText;
void WriteFile(const std::string& path, const std::string& content,
               std::filesystem::perms permissions = std::filesystem::perms(0644));
bool Exists(const std::string& path);

// Every regular file below root, by its path relative to root, with its content.
std::map<std::string, std::string> Snapshot(const std::string& root);

struct RunResult {
    int exitStatus = -1;
    std::string output;  // standard output
};
// Runs argv[0] (looked up in PATH) with the arguments, in the current environment.
RunResult RunProgram(const std::vector<std::string>& argv);
bool ToolInstalled(const std::string& tool);

}  // namespace bitloom::testing_support
