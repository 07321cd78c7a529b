// bitloom-convert.exe on Windows, run as a user runs it: names beyond the code page in and
// out, paths beyond MAX_PATH, a junction in a walked tree, and Ctrl+C in the middle of a run.
#include <bitloom/file_names.h>

#include <gtest/gtest.h>
#include <temp_folder.h>
#include <windows.h>
#include <windows_folders.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bitloom::cli {
namespace {

using testing::NamesIn;

namespace fs = std::filesystem;
using files::SystemPath;

const fs::path kConverter = BITLOOM_CONVERT;
const fs::path kIconTool = BITLOOM_ICON_TOOL;
const fs::path kIcon = fs::path(BITLOOM_SAMPLES_DIR) / "NewIcons-new.info";

fs::path Utf8Path(const char8_t* text) {
    return fs::path(std::u8string(text));
}

struct RunResult {
    DWORD status = 0;
    std::string out;
    std::string err;
};

// Reads a pipe to its end on a thread of its own, so that a full pipe never holds the child.
class PipeReader {
public:
    PipeReader(HANDLE pipe)
        : thread_([this, pipe] {
              char buffer[4096];
              DWORD got = 0;
              while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
                  text_.append(buffer, got);
              CloseHandle(pipe);
          }) {}
    std::string Finish() {
        thread_.join();
        return text_;
    }

private:
    std::string text_;
    std::thread thread_;
};

std::wstring Quoted(const std::wstring& argument) {
    // Enough for the arguments here: none has a quote or ends in a backslash.
    return L"\"" + argument + L"\"";
}

// Starts the program (the converter unless told) with standard output and error on pipes.
// flags go to CreateProcessW.
struct Started {
    PROCESS_INFORMATION process{};
    std::unique_ptr<PipeReader> out, err;
};
Started Start(const std::vector<std::wstring>& arguments, DWORD flags = 0,
              const fs::path& program = kConverter) {
    std::wstring line = Quoted(program.native());
    for (const auto& argument : arguments) line += L" " + Quoted(argument);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    EXPECT_TRUE(CreatePipe(&outRead, &outWrite, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&errRead, &errWrite, &inherit, 0));
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    Started started;
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                               nullptr, &startup, &started.process))
        << GetLastError();
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    started.out = std::make_unique<PipeReader>(outRead);
    started.err = std::make_unique<PipeReader>(errRead);
    return started;
}

RunResult Finish(Started& started, DWORD timeoutMs = 60000) {
    RunResult run;
    EXPECT_EQ(WaitForSingleObject(started.process.hProcess, timeoutMs), WAIT_OBJECT_0);
    GetExitCodeProcess(started.process.hProcess, &run.status);
    CloseHandle(started.process.hProcess);
    CloseHandle(started.process.hThread);
    run.out = started.out->Finish();
    run.err = started.err->Finish();
    return run;
}

RunResult Convert(const std::vector<std::wstring>& arguments) {
    Started started = Start(arguments);
    return Finish(started);
}

RunResult RunProgram(const fs::path& program, const std::vector<std::wstring>& arguments) {
    Started started = Start(arguments, 0, program);
    return Finish(started);
}

void CopyIcon(const fs::path& to) {
    ASSERT_TRUE(CopyFileW(SystemPath(kIcon).c_str(), SystemPath(to).c_str(), FALSE))
        << files::TextFromPath(to) << ": " << GetLastError();
}

TEST(ConverterOnWindows, UnicodeNamesGoInAndComeOutUnchanged) {
    testing::TempFolder temp;
    const fs::path folder = fs::path(temp.Path()) / Utf8Path(u8"アイコン");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const fs::path icon = folder / Utf8Path(u8"ディスク\U0001F600.info");
    CopyIcon(icon);
    const fs::path out = fs::path(temp.Path()) / L"out";

    const RunResult run = Convert({L"-q", L"-o", out.native(), icon.native()});
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(NamesIn(out), (std::vector<std::wstring>{
                                Utf8Path(u8"ディスク\U0001F600.selected.png").native(),
                                Utf8Path(u8"ディスク\U0001F600.unselected.png").native()}));

    // --info through a pipe: the name as UTF-8 bytes, lines ending in "\n" alone.
    const RunResult info = Convert({L"--info", icon.native()});
    EXPECT_EQ(info.status, 0u) << info.err;
    EXPECT_NE(info.out.find(reinterpret_cast<const char*>(u8"ディスク\U0001F600.info")),
              std::string::npos)
        << info.out;
    EXPECT_EQ(info.out.find('\r'), std::string::npos);
    EXPECT_EQ(info.out.back(), '\n');
}

// "/?" shows the help, as Windows programs do; messages show a path with its separators as
// they are, escaping only what a console would act on.
TEST(ConverterOnWindows, SlashQuestionMarkShowsTheHelpAndMessagesKeepTheSeparators) {
    const RunResult help = Convert({L"--help"});
    const RunResult asked = Convert({L"/?"});
    EXPECT_EQ(asked.status, 0u) << asked.err;
    EXPECT_EQ(asked.out, help.out);
    EXPECT_NE(asked.out.find("Usage: bitloom-convert"), std::string::npos) << asked.out;

    testing::TempFolder temp;
    const fs::path tree = fs::path(temp.Path()) / L"tree";
    ASSERT_TRUE(CreateDirectoryW(tree.c_str(), nullptr));
    const fs::path broken = tree / L"broken.info";
    std::ofstream(broken, std::ios::binary) << std::string(100, 'x');
    const RunResult run = Convert({L"-q", broken.native()});
    EXPECT_EQ(run.status, 1u);
    const std::string shown = files::TextFromPath(broken);
    ASSERT_NE(shown.find('\\'), std::string::npos);
    EXPECT_EQ(run.err.rfind(shown + ": ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("\\\\"), std::string::npos) << run.err;
}

// Every command-line program takes "/?" for --help, wherever it stands.
TEST(ProgramsOnWindows, SlashQuestionMarkAsksEachProgramForItsHelp) {
    struct Case {
        const fs::path& program;
        std::vector<std::wstring> asked;
        std::vector<std::wstring> help;
        const char* usage;
    };
    const Case cases[] = {
        {kConverter, {L"/?"}, {L"--help"}, "Usage: bitloom-convert"},
        {kConverter, {L"-q", L"/?"}, {L"-q", L"--help"}, "Usage: bitloom-convert"},
        {kIconTool, {L"/?"}, {L"--help"}, "Usage: bitloom-icon"},
        {kIconTool, {L"set", L"/?"}, {L"set", L"--help"}, "Usage: bitloom-icon set"},
        {kIconTool, {L"get", L"/?"}, {L"get", L"--help"}, "Usage: bitloom-icon get"},
    };
    for (const Case& c : cases) {
        const std::string program = files::TextFromPath(c.program.filename());
        SCOPED_TRACE(program + " " + files::TextFromPath(c.asked.back()));
        const RunResult help = RunProgram(c.program, c.help);
        const RunResult asked = RunProgram(c.program, c.asked);
        EXPECT_EQ(asked.status, 0u) << asked.err;
        EXPECT_EQ(asked.err, "");
        EXPECT_EQ(asked.out, help.out);
        EXPECT_NE(asked.out.find(c.usage), std::string::npos) << asked.out;
    }
    // Only "/?" itself: a name that starts with it is a name.
    const RunResult named = RunProgram(kIconTool, {L"get", L"/?x", L"KEY"});
    EXPECT_EQ(named.status, 1u);
    EXPECT_EQ(named.out, "");
}

TEST(ConverterOnWindows, PathsLongerThanMaxPathAreReadAndWritten) {
    testing::TempFolder temp;
    fs::path deep = fs::path(temp.Path());
    while (deep.native().size() < 300) {
        deep /= std::wstring(50, L'f');
        ASSERT_TRUE(CreateDirectoryW(SystemPath(deep).c_str(), nullptr)) << GetLastError();
    }
    CopyIcon(deep / L"Disk.info");
    const fs::path out = deep / L"out" / L"sub";

    const RunResult run = Convert({L"-q", L"-r", L"-o", out.native(), deep.native()});
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(NamesIn(out),
              (std::vector<std::wstring>{L"Disk.selected.png", L"Disk.unselected.png"}));
}

TEST(ConverterOnWindows, AWalkDoesNotEnterAJunctionItWasNotGiven) {
    testing::TempFolder temp;
    const fs::path icons = fs::path(temp.Path()) / L"icons";
    ASSERT_TRUE(fs::create_directories(icons / L"sub"));
    CopyIcon(icons / L"sub" / L"Disk.info");
    if (!testing::MakeJunction(icons / L"link", icons / L"sub")) {
        GTEST_SKIP() << "this system makes no junctions: " << GetLastError();
    }
    const fs::path out = fs::path(temp.Path()) / L"out";

    const RunResult run = Convert({L"-q", L"-r", L"-o", out.native(), icons.native()});
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(NamesIn(out), std::vector<std::wstring>{L"sub"});
    EXPECT_EQ(NamesIn(out / L"sub"),
              (std::vector<std::wstring>{L"Disk.selected.png", L"Disk.unselected.png"}));
}

// The console the converter shares with this test, for Ctrl+Break to reach it.
bool HaveConsole() {
    return GetConsoleWindow() != nullptr || AllocConsole() || GetConsoleCP() != 0;
}

TEST(ConverterOnWindows, CtrlBreakInTheMiddleOfARunLeavesNoTemporaryFile) {
    // Ctrl+Break travels through a console; Wine without a display has none to give.
    if (!HaveConsole()) GTEST_SKIP() << "no console to send Ctrl+Break through: " << GetLastError();
    testing::TempFolder temp;
    const fs::path icons = fs::path(temp.Path()) / L"icons";
    ASSERT_TRUE(fs::create_directory(icons));
    constexpr int kIcons = 400;
    for (int i = 0; i < kIcons; ++i) CopyIcon(icons / (L"icon" + std::to_wstring(i) + L".info"));
    const fs::path out = fs::path(temp.Path()) / L"out";

    // A process group of its own, so that the break reaches the converter and not this test;
    // each file synced and both pictures written, so the run takes a while.
    Started started = Start({L"-j", L"1", L"--sync", L"each", L"-o", out.native(), icons.native()},
                            CREATE_NEW_PROCESS_GROUP);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (NamesIn(out).size() < 20 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, started.process.dwProcessId))
        << GetLastError();
    const RunResult run = Finish(started);

    EXPECT_EQ(run.status, 130u) << run.err;
    EXPECT_NE(run.err.find("interrupted by SIGINT"), std::string::npos) << run.err;
    const std::vector<std::wstring> names = NamesIn(out);
    EXPECT_LT(names.size(), std::size_t(2 * kIcons)) << "the run ended before the break";
    for (const auto& name : names) {
        EXPECT_EQ(name.find(L".bitloom-save-"), std::wstring::npos) << files::TextFromPath(name);
    }
}

}  // namespace
}  // namespace bitloom::cli
