// bitloom-convert on trees that came from somewhere else: names with escape sequences, two
// spellings of one folder, folders it cannot enter, standard output that fails, and runs
// stopped by a signal. Fixtures are built here, byte by byte and link by link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "extreme_shapes.h"
#include "run_program_posix.h"
#include "temp_folder.h"

namespace bitloom {
namespace {

namespace fs = std::filesystem;

using testing::ReadText;

void WriteText(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The lines of a text, without their line breaks.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// A real icon with a colour icon block appended whose chunk id is an escape sequence that
// clears the screen; loading it shows a message naming the chunk, and both pictures stand.
std::string IconWithEscapeChunk() {
    std::string icon = ReadText(fs::path(BITLOOM_SAMPLES_DIR) / "planar-Eric_Gerard-New.info");
    const std::string form =
        std::string("ICON") + "\x1b[2J" + std::string("\0\0\x03\xe8", 4) + "xx";
    icon += "FORM";
    icon += std::string(1, '\0') + std::string(1, '\0') + std::string(1, '\0') + char(form.size());
    return icon + form;
}
const char* const kEscapeChunkMessage = "Colour icon chunk \"\\x1b[2J\" is longer than its block.";

bool IsWholePng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

class HostileTreeTest : public ::testing::Test {
protected:
    using Result = testing::ProgramRun;

    // Runs bitloom-convert in the test folder; stdoutPath, when given, is opened as its
    // standard output instead of a capture file.
    Result Run(std::vector<std::string> args, const std::string& stdoutPath = {}) {
        args.insert(args.begin(), BITLOOM_CONVERT);
        return testing::RunProgramIn(dir, std::move(args), stdoutPath);
    }

    // Every entry below folder (relative), with "/" after folders.
    std::set<std::string> Tree(const fs::path& folder) const {
        std::set<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(dir / folder)) {
            const std::string name = fs::relative(entry.path(), dir / folder).string();
            entries.insert(entry.is_directory() ? name + "/" : name);
        }
        return entries;
    }

    testing::TempFolder folder;
    const fs::path dir{folder.Path()};
};

TEST_F(HostileTreeTest, NamesAndChunkIdsReachTheTerminalEscapedOneMessageALine) {
    const std::string name = "clear\x1b[2J\nline.info";
    WriteText(dir / "in" / name, IconWithEscapeChunk());
    WriteText(dir / "in" /
                  "bad\x9b"
                  "1m.info",
              "not an icon");
    const Result r = Run({"-q", "-r", "-o", "out", "in"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(Lines(r.err),
              (std::vector<std::string>{
                  "in/bad\\x9b1m.info: Unable to read icon header. Wrong magic number.",
                  std::string("in/clear\\x1b[2J\\x0aline.info: ") + kEscapeChunkMessage}));
    // The pictures keep the name as it is; only what is shown is escaped.
    EXPECT_TRUE(fs::exists(dir / "out" / "clear\x1b[2J\nline.unselected.png"));

    const Result info = Run({"--info", "-r", "in"});
    EXPECT_EQ(info.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(Lines(info.out).size(), 2u);
}

TEST_F(HostileTreeTest, InfoKeepsNamesThatAreNotUtf8Apart) {
    const std::string icon =
        ReadText(fs::path(BITLOOM_SAMPLES_DIR) / "planar-Eric_Gerard-New.info");
    WriteText(dir / "in" / "a\xfe.info", icon);
    WriteText(dir / "in" / "a\xff.info", icon);
    WriteText(dir / "in" / "b\xc3\xa9.info", icon);
    const Result r = Run({"--info", "-r", "in"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    std::vector<nlohmann::json> parsed;
    for (const auto& line : lines) parsed.push_back(nlohmann::json::parse(line));
    EXPECT_EQ(parsed[0]["path"], parsed[1]["path"]) << "both show U+FFFD";
    EXPECT_EQ(parsed[0]["path_bytes"], "696e2f61fe2e696e666f");  // in/a\xfe.info
    EXPECT_EQ(parsed[1]["path_bytes"], "696e2f61ff2e696e666f");
    EXPECT_EQ(parsed[2]["path"], "in/b\xc3\xa9.info");
    EXPECT_FALSE(parsed[2].contains("path_bytes")) << "UTF-8 names need no bytes";
}

TEST_F(HostileTreeTest, OneOutputFileReachedThroughALinkIsWrittenOnce) {
    const std::string icon =
        ReadText(fs::path(BITLOOM_SAMPLES_DIR) / "planar-Eric_Gerard-New.info");
    WriteText(dir / "a" / "X.info", icon);
    WriteText(dir / "a" / "X.INFO", icon);
    fs::create_directory_symlink("a", dir / "alink");
    const Result r = Run({"a/X.info", "alink/X.INFO"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "alink/X.INFO: not writing alink/X.unselected.png: an earlier input in this run "
              "writes it\n"
              "alink/X.INFO: not writing alink/X.selected.png: an earlier input in this run "
              "writes it\n"
              "2 icons: 1 converted, 1 failed; 2 files written\n");
}

TEST_F(HostileTreeTest, AFailingStandardOutputIsAnError) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    WriteText(dir / "a.info", ReadText(fs::path(BITLOOM_SAMPLES_DIR) / "NewIcons-new.info"));
    const Result r = Run({"-q", "--info", "a.info"}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bitloom-convert: cannot write to standard output: No space left on device\n");
}

TEST_F(HostileTreeTest, RecursionReportsWhatItCannotEnter) {
    WriteText(dir / "in" / "a.info", ReadText(fs::path(BITLOOM_SAMPLES_DIR) / "NewIcons-new.info"));
    // A folder nested deeper than a path may be long: made one level at a time from inside.
    const std::string level(200, 'd');
    fs::path deep = dir / "in";
    const long pathMax = pathconf(dir.c_str(), _PC_PATH_MAX);
    ASSERT_GT(pathMax, 0);
    const fs::path here = fs::current_path();
    fs::current_path(deep);
    std::size_t depth = 0;
    for (; depth * (level.size() + 1) < std::size_t(pathMax) + 400; ++depth) {
        // Beside the first level too deep to be looked at, names short enough to be: the walk
        // knows it may look into this folder, but the deeper one still cannot be looked at.
        const std::size_t prefix = std::string("in/").size() + depth * (level.size() + 1);
        if (prefix + 16 < std::size_t(pathMax) && prefix + level.size() >= std::size_t(pathMax))
            for (int i = 0; i < 20; ++i) WriteText("s" + std::to_string(i) + ".txt", "x");
        fs::create_directory(level);
        fs::current_path(level);
    }
    WriteText("lost.info", "x");
    fs::current_path(here);

    bool protectedFolder = false;
    if (geteuid() != 0) {  // root enters any folder
        fs::create_directories(dir / "in" / "locked");
        WriteText(dir / "in" / "locked" / "b.info", "x");
        protectedFolder = chmod((dir / "in" / "locked").c_str(), 0600) == 0;
    }
    const Result r = Run({"-q", "--info", "-r", "in"});
    if (protectedFolder) chmod((dir / "in" / "locked").c_str(), 0700);
    // Removed from the bottom up, each level from inside the one above.
    fs::current_path(dir / "in");
    for (std::size_t i = 0; i < depth; ++i) fs::current_path(level);
    fs::remove("lost.info");
    for (std::size_t i = 0; i < depth; ++i) {
        fs::current_path("..");
        fs::remove(level);
        for (int j = 0; j < 20; ++j) fs::remove("s" + std::to_string(j) + ".txt");
    }
    fs::current_path(here);
    EXPECT_EQ(r.status, 1);
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), protectedFolder ? 3u : 2u) << r.out;
    std::size_t reported = 0;
    for (const auto& line : lines) {
        const auto entry = nlohmann::json::parse(line);
        if (entry["path"] == "in/a.info") continue;
        ++reported;
        // Said of the entry that cannot be looked at, not of a folder the walk tried to enter.
        const bool locked = entry["path"] == "in/locked/b.info";
        EXPECT_EQ(entry.value("error", ""),
                  locked ? "Cannot read: Permission denied" : "Cannot read: File name too long")
            << line;
    }
    EXPECT_EQ(reported, lines.size() - 1);
}

// The pictures of one icon: a name the file system takes, with picture names it does not.
TEST_F(HostileTreeTest, FailuresLeaveNoFolderBehindAndOverlongPathsAreSaidPlainly) {
    const long nameMax = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 20);
    const std::string name(std::size_t(nameMax) - 5, 'n');
    const std::string icon =
        ReadText(fs::path(BITLOOM_SAMPLES_DIR) / "planar-Eric_Gerard-New.info");
    WriteText(dir / (name + ".info"), icon);
    const Result r = Run({"-q", "-f", "jpg", "-o", "out/new", name + ".info"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err).size(), 2u) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out")) << "made for pictures that never came";

    WriteText(dir / "a.info", icon);
    std::string longPath = "o";
    while (longPath.size() < 5000) longPath += "/" + std::string(200, 'x');
    const Result overlong = Run({"-q", "-o", longPath, "a.info"});
    EXPECT_EQ(overlong.status, 1);
    const std::string said =
        "bitloom-convert: Cannot create folder " + longPath + ": File name too long; stopped";
    EXPECT_EQ(Lines(overlong.err), (std::vector<std::string>{said}));
    EXPECT_FALSE(fs::exists(dir / "o"));
}

// --- a run stopped by a signal ------------------------------------------------------

struct StopCase {
    int signal;
    int status;
    const char* name;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StoppedRunTest : public HostileTreeTest, public ::testing::WithParamInterface<StopCase> {};

// Standard error is a pipe of one page that the test does not read at first: the run's
// messages fill it and the run waits, many icons from its end, until the signal has come.
TEST_P(StoppedRunTest, EndsCleanlyWithWholeFilesAndSaysSo) {
    const StopCase& stop = GetParam();
    constexpr int kIcons = 120;
    const std::string icon = IconWithEscapeChunk();
    for (int i = 0; i < kIcons; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%04d-", i);
        WriteText(dir / "in" / (name + std::string(180, 'i') + ".info"), icon);
    }
    int errPipe[2];
    ASSERT_EQ(pipe(errPipe), 0);
    fcntl(errPipe[1], F_SETPIPE_SZ, 4096);
    const pid_t pid = fork();
    if (pid == 0) {
        const int none = open("/dev/null", O_WRONLY);
        if (none < 0 || dup2(none, 1) < 0 || dup2(errPipe[1], 2) < 0 || chdir(dir.c_str()) != 0)
            _exit(127);
        close(errPipe[0]);
        execl(BITLOOM_CONVERT, BITLOOM_CONVERT, "-j", "2", "-r", "-o", "out", "in", nullptr);
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    close(errPipe[1]);
    // Waits until the pipe is nearly full, so the program is held mid-run.
    int queued = 0;
    for (int tries = 0; tries < 600 && queued < 3000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ioctl(errPipe[0], FIONREAD, &queued);
    }
    EXPECT_GE(queued, 3000);
    kill(pid, stop.signal);
    std::string err;
    char buffer[4096];
    for (ssize_t got; (got = read(errPipe[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, std::size_t(got));
    close(errPipe[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), stop.status);

    const auto lines = Lines(err);
    ASSERT_FALSE(lines.empty());
    const std::string summary = lines.back();
    EXPECT_NE(summary.find(std::string("; interrupted by ") + stop.name), std::string::npos)
        << summary;
    const int reported = std::stoi(summary);
    EXPECT_LT(reported, kIcons) << summary;
    EXPECT_EQ(int(lines.size()) - 1, reported) << "one message for each icon worked on";

    // Every icon worked on has both pictures, whole; nothing else is left behind.
    std::set<std::string> expected;
    for (const auto& line : lines) {
        if (line.rfind("in/", 0) != 0) continue;
        const std::string base = line.substr(3, line.find(".info:") - 3);
        expected.insert(base + ".unselected.png");
        expected.insert(base + ".selected.png");
    }
    EXPECT_EQ(Tree("out"), expected);
    for (const auto& file : expected) EXPECT_TRUE(IsWholePng(dir / "out" / file)) << file;
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedRunTest,
                         ::testing::Values(StopCase{SIGINT, 130, "SIGINT"},
                                           StopCase{SIGTERM, 143, "SIGTERM"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures of extreme shapes (a side of 0, one pixel, the longest rows and columns) and
// tiny files claiming huge pictures, converted with every render option and the extreme
// scalings. Every run ends with its own status, never a signal, reports each icon it could
// not convert in a line, and every file it wrote is a whole PNG.
TEST_F(HostileTreeTest, ExtremePicturesConvertWithEveryOption) {
    std::size_t icons = 0;
    for (const testing::ShapedIcon& icon : testing::ExtremeShapeIcons()) {
        WriteText(dir / "in" / (icon.name + ".info"),
                  std::string(icon.bytes.begin(), icon.bytes.end()));
        ++icons;
    }
    const auto writeBytes = [&](const std::string& name, const testing::Bytes& bytes) {
        WriteText(dir / "in" / name, std::string(bytes.begin(), bytes.end()));
        ++icons;
    };
    writeBytes("zero-height.info", testing::ZeroHeightPictureIcon());
    writeBytes("claims-16384x1024.info", testing::HugeClaimIcon(16384, 1024));
    const std::vector<std::vector<std::string>> optionSets = {
        {},
        {"--alpha"},
        {"--layer", "classic", "--alpha"},
        {"--layer", "newicon"},
        {"--layer", "colour"},
        {"--selected", "workbench"},
        {"--selected", "workbench", "--alpha", "--layer", "classic"},
        {"--scale", "16", "--alpha"},
        {"--fit", "1", "--selected", "workbench"},
        {"--fit", "4096", "--alpha"},
        {"--fit", "64", "-f", "bmp"},
    };
    std::size_t cases = 0;
    for (const auto& options : optionSets) {
        std::vector<std::string> args = {"-r", "--sync", "none", "-o", "out"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("in");
        const Result r = Run(args);
        std::string shown;
        for (const auto& option : options) shown += option + " ";
        EXPECT_TRUE(r.status == 0 || r.status == 1) << shown << "status " << r.status << "\n"
                                                    << r.err;
        // Every message line names an icon, and the run ends with its summary.
        for (const std::string& line : Lines(r.err)) {
            EXPECT_TRUE(line.starts_with("in/") || line.find(" icons: ") != std::string::npos)
                << shown << line;
        }
        if (fs::exists(dir / "out")) {
            for (const auto& entry : fs::recursive_directory_iterator(dir / "out")) {
                if (entry.path().extension() == ".png") {
                    EXPECT_TRUE(IsWholePng(entry.path())) << shown << entry.path();
                }
            }
            fs::remove_all(dir / "out");
        }
        cases += icons;
    }
    std::printf("[ sweep    ] %zu icons with %zu option sets: %zu conversions\n", icons,
                optionSets.size(), cases);
}

}  // namespace
}  // namespace bitloom
