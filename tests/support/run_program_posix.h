// Running a built program as its users do: in a folder, with its standard output and
// standard error captured in files (so neither is a terminal).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "read_whole.h"

namespace bitloom::testing {

struct ProgramRun {
    int status = -1;  // the exit status, or -1 when the program did not end normally
    std::string out;
    std::string err;
};

// args[0] is the program. stdoutPath, when given, is opened as its standard output instead
// of a capture file (out then stays empty).
inline ProgramRun RunProgramIn(const std::filesystem::path& folder, std::vector<std::string> args,
                               const std::filesystem::path& stdoutPath = {}) {
    const std::filesystem::path outFile = folder / ".stdout";
    const std::filesystem::path errFile = folder / ".stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::filesystem::path& outTarget = stdoutPath.empty() ? outFile : stdoutPath;
        const int out = ::open(outTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ProgramRun result;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(outFile);
    result.err = ReadText(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return result;
}

}  // namespace bitloom::testing
