// Temporary folders, environment overrides and child processes for the freedesktop tests.
#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bitloom::testing_support {

namespace fs = std::filesystem;

// These helpers let a test change its surroundings, run a program in them and look at what came
// out. EnvironmentOverride edits the environment of the test process itself, which RunProgram's
// child inherits, so overrides must be set before the program starts and live until it ends. The
// file helpers write, find and read back files, and the destructor puts the variables back.
EnvironmentOverride::~EnvironmentOverride() {
    for (const auto& [name, value] : saved) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

void EnvironmentOverride::Set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first Set of a name saves the old value; a second one would otherwise save the
    // first override and restore that.
    if (!saved.count(name)) {
        const char* old = std::getenv(name.c_str());
        saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

void WriteFile(const std::string& path, const std::string& content, fs::perms permissions) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    fs::permissions(path, permissions);
}

bool Exists(const std::string& path) {
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing.
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] = ReadText(entry.path().string());
        }
    }
    return files;
}

RunResult RunProgram(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        // The child's standard output is now its own copy of the write end, so both original
        // descriptors can go.
        close(pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    // While the parent held this write end, read would never report the end of the output.
    close(pipeFds[1]);
    RunResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got > 0) {
            result.output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status and gives -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool ToolInstalled(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/" + tool).c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace bitloom::testing_support
