// Running bitloom-icon as its users do: the built program in a temporary folder, with
// bitloom-convert --info to check what it wrote.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <read_whole.h>
#include <run_program_posix.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <temp_folder.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace bitloom {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::ReadText;

const fs::path kData = fs::path(BITLOOM_TEST_DATA_DIR) / "document";

using RunResult = testing::ProgramRun;

inline void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

class IconToolTest : public ::testing::Test {
protected:
    // Runs a program in the temporary folder.
    RunResult RunProgram(const char* program, std::vector<std::string> args) {
        args.insert(args.begin(), program);
        return testing::RunProgramIn(dir_, std::move(args));
    }
    RunResult Run(std::vector<std::string> args) {
        return RunProgram(BITLOOM_ICON, std::move(args));
    }

    // What bitloom-convert --info says of an icon.
    json Info(const std::string& name) {
        const RunResult r = RunProgram(BITLOOM_CONVERT, {"--info", name});
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }

    fs::path Copy(const std::string& name, const std::string& as = "") {
        const fs::path target = dir_ / (as.empty() ? name : as);
        fs::create_directories(target.parent_path());
        fs::copy_file(kData / name, target, fs::copy_options::overwrite_existing);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        return target;
    }

    testing::TempFolder folder_;
    const fs::path dir_{folder_.Path()};
};

}  // namespace bitloom
