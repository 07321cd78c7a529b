// bitloom-icon as its users run it: the built program on temporary folders of real icons,
// each result checked with bitloom-convert --info and the window's reader.
#include "icon_tool_fixture.h"
#include "result_checks.h"

#include <bitloom/icon.h>
#include <bitloom/icon_document.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <icon_builder.h>
#include <read_whole.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <temp_folder.h>
#include <unistd.h>
#include <write_protected_folder.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

namespace bitloom {
namespace {

using testing::Bytes;
using testing::ReadWhole;
const char* const kClassic = "classic-ahi-tool.info";
const char* const kNewIcon = "newicon-format-tool.info";
const char* const kDrawer = "classic-def_drawer.info";

// The pictures the window shows for an icon, as bytes.
std::pair<Bytes, Bytes> Pictures(const fs::path& icon) {
    // The owner collects whatever the reader reports, so an empty list of texts means the icon
    // loaded without complaint.
    testing::RecordingOwner owner;
    Bitmap unselected, selected;
    testing::RecordingReader reader(owner, unselected, selected);
    reader.LoadIconFile(icon.string());
    EXPECT_EQ(owner.Texts(), std::vector<std::string>{});
    // Copies whole rows, BytesPerLine times the height, so two pictures compare equal only if
    // every stored byte does.
    const auto bytes = [](const Bitmap& b) {
        return Bytes(b.Bits(), b.Bits() + b.BytesPerLine() * std::size_t(b.Height()));
    };
    return {bytes(unselected), bytes(selected)};
}

TEST_F(IconToolTest, EditsApplyInOrderAndShowInTheReport) {
    const fs::path icon = Copy(kClassic);
    // Taken before the edit, to show later that changing the fields and tooltypes leaves both
    // pictures as they were.
    const auto pictures = Pictures(icon);
    // The order matters here: KEY=2 replaces Key=1 because names match without regard to case,
    // --disable then --enable cancel out, and DONOTWAIT, given last, ends up last in the list.
    const RunResult r = Run({"set",
                             "--tooltype",
                             "Key=1",
                             "--tooltype",
                             "KEY=2",
                             "--disable",
                             "key",
                             "--enable",
                             "KEY",
                             "--stack",
                             "8192",
                             "--position",
                             "10,-20",
                             "--type",
                             "project",
                             "--default-tool",
                             "SYS:Utilities/MultiView",
                             "--tooltype",
                             "DONOTWAIT",
                             kClassic});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "1 icon: 1 changed, 0 already so, 0 failed\n");
    const json info = Info(kClassic);
    EXPECT_EQ(info["icon_type"], "project");
    EXPECT_EQ(info["stack_size"], 8192);
    EXPECT_EQ(info["position"], json({{"x", 10}, {"y", -20}}));
    EXPECT_EQ(info["default_tool"], "SYS:Utilities/MultiView");
    const auto toolTypes = info["tooltypes"].get<std::vector<std::string>>();
    // One tooltype of the name, spelt as the last edit gave it.
    EXPECT_EQ(std::count(toolTypes.begin(), toolTypes.end(), "KEY=2"), 1);
    EXPECT_EQ(toolTypes.back(), "DONOTWAIT");
    EXPECT_EQ(Pictures(icon), pictures);

    // The lookup finds the enabled KEY and prints its value alone, without the name.
    RunResult get = Run({"get", kClassic, "KEY"});
    EXPECT_EQ(get.status, 0);
    EXPECT_EQ(get.out, "2\n");
    get = Run({"get", kClassic, "donotwait"});
    EXPECT_EQ(get.out, "\n");                   // a flag has no value
    get = Run({"get", kClassic, "PUBSCREEN"});  // disabled: Workbench does not see it
    EXPECT_EQ(get.status, 1);
    EXPECT_EQ(get.out, "");
    get = Run({"get", "--tooltypes", kClassic});
    EXPECT_EQ(get.status, 0);
    // The expected text is built from the converter's list, so the two programs are checked
    // against each other: one tooltype a line, in the icon's order.
    std::string expected;
    for (const auto& t : toolTypes) expected += t + "\n";
    EXPECT_EQ(get.out, expected);
}

TEST_F(IconToolTest, AnIconAlreadyAsAskedIsNotRewritten) {
    const fs::path icon = Copy(kClassic);
    // The inode number is kept because equal bytes alone would not reveal a rewrite: replacing the
    // file by a new one of the same content gives it another inode.
    struct stat before {};
    ASSERT_EQ(::stat(icon.c_str(), &before), 0);
    // Each edit asks for what the icon already has: its own stack size read back through Info, a
    // key that is not there to remove, and no position.
    const RunResult r =
        Run({"set", "--stack", std::to_string(Info(kClassic)["stack_size"].get<int>()),
             "--remove-tooltype", "NOSUCHKEY", "--position", "none", kClassic});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "1 icon: 0 changed, 1 already so, 0 failed\n");
    struct stat after {};
    ASSERT_EQ(::stat(icon.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // not even replaced by the same bytes
    EXPECT_EQ(ReadWhole(icon), ReadWhole(kData / kClassic));
}

TEST_F(IconToolTest, DryRunSaysWhatWouldChangeAndWritesNothing) {
    Copy(kClassic);
    Copy(kDrawer);
    // With -o the report names the file that would be written, and the tooltypes file gets a line
    // of its own. The expected text lists --view name but not --stack 4096.
    const RunResult r = Run({"set", "--dry-run", "--stack", "4096", "--view", "name",
                             "--tooltypes-to", "out.txt", "-o", "new.info", kDrawer});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kDrawer) + ": would write new.info with --view name\n" + kDrawer +
                         ": would write the tooltypes to out.txt\n");
    // The tool icon has no drawer window, so --view date fails for it and its --position 1,2 is
    // not applied either: an icon takes the edits together or not at all. The drawer icon is still
    // handled, which gives one would change, one failed, and status 1.
    const RunResult all =
        Run({"set", "-n", "--position", "1,2", "--view", "date", kClassic, kDrawer});
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(all.out, std::string(kDrawer) + ": would change --position 1,2, --view date\n");
    EXPECT_EQ(all.err, std::string(kClassic) +
                           ": --view date: the icon has no drawer window; not changed\n"
                           "2 icons: 1 would change, 0 already so, 1 failed\n");
    // The exact listing of the folder shows that neither new.info nor out.txt was made.
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{kClassic, kDrawer}));
    EXPECT_EQ(ReadWhole(dir_ / kDrawer), ReadWhole(kData / kDrawer));
}

// What bitloom-icon prints is its result: losing it is a failure, said with its cause.
TEST_F(IconToolTest, AFailingStandardOutputIsAnErrorWithItsCause) {
    // Linux's /dev/full accepts being opened but fails each write with "No space left on device",
    // the cause expected below.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    Copy(kClassic);
    // Puts WHO into the icon so that get has a value to print. The reference bytes are read after
    // this edit, not before it.
    ASSERT_EQ(Run({"set", "-q", "--tooltype", "WHO=me", kClassic}).status, 0);
    const Bytes icon = ReadWhole(dir_ / kClassic);
    const std::string cannot =
        "bitloom-icon: cannot write to standard output: No space left on device\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Only standard output is broken, so the error still reaches standard error. The dry run goes
    // on to print its summary there, while get has none to print.
    const Case cases[] = {
        {{"get", kClassic, "--tooltypes"}, cannot},
        {{"get", kClassic, "WHO"}, cannot},
        {{"set", "-n", "--tooltype", "NEW=1", kClassic},
         cannot + "1 icon: 1 would change, 0 already so, 0 failed\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Run has no way to redirect output, so the program's path is put in front by hand and
        // RunProgramIn is called with the file for standard output.
        args.insert(args.begin(), BITLOOM_ICON);
        const RunResult r = testing::RunProgramIn(dir_, args, "/dev/full");
        EXPECT_EQ(r.status, 1) << args[1];
        EXPECT_EQ(r.err, c.err) << args[1];
    }
    EXPECT_EQ(ReadWhole(dir_ / kClassic), icon);
}

TEST_F(IconToolTest, OutputWritesTheEditedIconElsewhere) {
    Copy(kDrawer);
    const RunResult r = Run({"set", "--drawer", "10,20,300,200", "-o", "copy.info", kDrawer});
    EXPECT_EQ(r.status, 0) << r.err;
    // With -o the edit goes to the new file alone; the icon it was read from keeps its bytes.
    EXPECT_EQ(ReadWhole(dir_ / kDrawer), ReadWhole(kData / kDrawer));
    EXPECT_EQ(Info("copy.info")["drawer"]["width"], 300);
    // Written even when the icon is already so: the file was asked for.
    const RunResult again =
        Run({"set", "--stack", std::to_string(Info(kDrawer)["stack_size"].get<int>()), "-o",
             "same.info", kDrawer});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadWhole(dir_ / "same.info"), ReadWhole(kData / kDrawer));
}

// The ends of each field's range are taken, each into its own field.
TEST_F(IconToolTest, ADrawerWindowTakesTheEndsOfEachFieldsRange) {
    Copy(kDrawer);
    // These are the last accepted values, one step inside the ones that the options test sees
    // refused. All four differ, so a value stored in the wrong field would be noticed.
    const RunResult r =
        Run({"set", "--drawer", "-32768,32767,0,65535", "-o", "edges.info", kDrawer});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto drawer = Info("edges.info")["drawer"];
    EXPECT_EQ(drawer["left"], -32768);
    EXPECT_EQ(drawer["top"], 32767);
    EXPECT_EQ(drawer["width"], 0);
    EXPECT_EQ(drawer["height"], 65535);
}

// Tried as a new user would: a tool icon for a program, made from an existing icon, checked
// with the converter, and the change undone from the backup.
TEST_F(IconToolTest, AToolIconFromAnExistingOneAndBackFromItsBackup) {
    // Starts from a drawer icon on purpose, so that the change to a tool also has drawer data to
    // remove.
    const fs::path icon = Copy(kDrawer, "MyTool.info");
    const Bytes original = ReadWhole(icon);
    const RunResult r = Run({"set", "--backup", "--type", "tool", "--default-tool", "", "--stack",
                             "16384", "--tooltype", "PUBSCREEN=Workbench", "--tooltype",
                             "DONOTWAIT", "--position", "none", "MyTool.info"});
    EXPECT_EQ(r.status, 0) << r.err;
    const json info = Info("MyTool.info");
    EXPECT_EQ(info["icon_type"], "tool");
    // Changing the type to tool takes the drawer window and its second data block out of the icon,
    // and the empty problems list below shows that the result still reads without complaint.
    EXPECT_EQ(info["drawer"], nullptr);
    EXPECT_EQ(info["drawer_data2"], nullptr);
    EXPECT_EQ(info["stack_size"], 16384);
    EXPECT_EQ(info["position"], nullptr);
    // The whole list is compared, so the new tooltypes must stand in the order given with nothing
    // else beside them.
    EXPECT_EQ(info["tooltypes"], json::array({"PUBSCREEN=Workbench", "DONOTWAIT"}));
    EXPECT_EQ(info["problems"], json::array());
    // A second run keeps the first backup: the icon as it was before any edit.
    EXPECT_EQ(Run({"set", "--backup", "--stack", "32768", "MyTool.info"}).status, 0);
    EXPECT_EQ(ReadWhole(dir_ / "MyTool.info.bak"), original);
    // The rename puts the backup in place of the twice edited icon, which is all that undoing
    // takes.
    fs::rename(dir_ / "MyTool.info.bak", icon);
    EXPECT_EQ(ReadWhole(icon), original);
}

TEST_F(IconToolTest, TooltypesFromAndToATextFile) {
    Copy(kNewIcon);
    // Kept to compare the pictures after the tooltypes have been replaced: a NewIcon stores its
    // pictures as text among the tooltypes, so a careless replacement would lose them.
    const json before = Info(kNewIcon);
    // Line ends of any system, blank lines, and UTF-8 that ISO 8859-1 holds.
    WriteFile(dir_ / "in.txt", "NAME=M\xc3\xbcller\r\n\r\nDONOTWAIT\n(OFF)");
    // Both options are given in one run, so out.txt shows the list after in.txt was applied. The
    // blank line is gone, CR LF has become LF, the last line has gained an end, and the NewIcon's
    // own lines are not written out.
    const RunResult r =
        Run({"set", "--tooltypes-from", "in.txt", "--tooltypes-to", "out.txt", kNewIcon});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadText(dir_ / "out.txt"), "NAME=M\xc3\xbcller\nDONOTWAIT\n(OFF)\n");
    const json after = Info(kNewIcon);
    // The NewIcon's own lines stay after the new ones, and its pictures with them.
    EXPECT_EQ(after["tooltypes"], json::array({"NAME=M\xc3\xbcller", "DONOTWAIT", "(OFF)", " ",
                                               "*** DON'T EDIT THE FOLLOWING LINES!! ***"}));
    EXPECT_EQ(after["newicon"], before["newicon"]);
    EXPECT_EQ(after["unselected"], before["unselected"]);
    // In the icon the text is ISO 8859-1, as the Amiga reads it.
    const std::string bytes = ReadText(dir_ / kNewIcon);
    // The two UTF-8 bytes C3 BC are stored as the single byte FC; the get below turns them back.
    EXPECT_NE(bytes.find("NAME=M\xfcller"), std::string::npos);
    EXPECT_EQ(Run({"get", kNewIcon, "name"}).out, "M\xc3\xbcller\n");
}

// Four icons, three of them failing for different reasons: one is cut short, one is plain text,
// and one is sound but lies in a folder that refuses writes. Only good.info may change.
TEST_F(IconToolTest, ABatchGoesOnPastIconsItCannotEdit) {
    Copy(kClassic, "icons/good.info");
    const Bytes whole = ReadWhole(kData / kClassic);
    // 300 bytes end inside the first picture, as the expected message says. The stream is a
    // temporary, closed at the end of the statement, so the file is complete on disk before the
    // tool reads it.
    std::ofstream(dir_ / "icons/cut.info", std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), 300);
    WriteFile(dir_ / "icons/text.info", "not an icon at all");
    const fs::path locked = Copy(kClassic, "icons/locked/locked.info");
    const Bytes cut = ReadWhole(dir_ / "icons/cut.info");
    RunResult r;
    int lockedError = 0;
    {
        // The braces limit the protection to the run itself, since the checks below and the
        // removal of the folder come after it.
        testing::WriteProtectedFolder protect((dir_ / "icons/locked").string());
        if (!protect.Ok()) GTEST_SKIP() << "cannot protect a folder here";
        // The system's error depends on how the folder is protected, so its number is taken from
        // the guard and turned into the expected text below.
        lockedError = protect.Error();
        r = Run({"set", "-r", "--stack", "9000", "icons"});
    }
    EXPECT_EQ(r.status, 1);
    // Standard error is compared as a whole, which also fixes the order of the messages: by path,
    // cut, locked, text, then the summary.
    EXPECT_EQ(r.err,
              "icons/cut.info: not an icon that can be edited: file ends inside the unselected "
              "image; not changed\n"
              "icons/locked/locked.info: cannot write icons/locked/locked.info: " +
                  std::system_category().message(lockedError) +
                  "; not changed\n"
                  "icons/text.info: not an icon that can be edited: not an icon file (neither a "
                  "DiskObject nor a "
                  "PNG icon); not changed\n"
                  "4 icons: 1 changed, 0 already so, 3 failed\n");
    EXPECT_EQ(Info("icons/good.info")["stack_size"], 9000);
    EXPECT_EQ(ReadWhole(dir_ / "icons/cut.info"), cut);
    EXPECT_EQ(ReadWhole(locked), whole);
    // Nothing was left behind where the writes failed.
    std::vector<std::string> names;
    // The names are sorted because a directory iterator gives them in no set order.
    for (const auto& entry : fs::directory_iterator(dir_ / "icons"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cut.info", "good.info", "locked", "text.info"}));
}

// Standard error is a pipe of one page that the test does not read at first: the messages of
// the damaged icons fill it and the run waits, many icons from its end, until the signal comes.
TEST_F(IconToolTest, AStoppedRunEndsCleanlyWithEveryIconWholeAndSaysSo) {
    // Half of the 200 icons are sound and half are cut, so at most 100 can be edited and 100 have
    // a message to print.
    constexpr int kIcons = 200;
    const Bytes whole = ReadWhole(kData / kClassic);
    for (int i = 0; i < kIcons; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%04d-", i);
        // The long name makes each message long: 5 characters, 150 times i and .info come to 160.
        // Fewer than 26 such messages fit into 4096 bytes, so the 100 from the cut icons cannot
        // all be queued.
        const fs::path icon = dir_ / "in" / (name + std::string(150, 'i') + ".info");
        fs::create_directories(icon.parent_path());
        // Every other icon is cut short, and says so on standard error.
        std::ofstream(icon, std::ios::binary)
            .write(reinterpret_cast<const char*>(whole.data()),
                   std::streamsize(i % 2 ? 300 : whole.size()));
    }
    int errPipe[2];
    ASSERT_EQ(::pipe(errPipe), 0);
    ::fcntl(errPipe[1], F_SETPIPE_SZ, 4096);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child drops standard output, sends standard error into the pipe and enters the
        // temporary folder, so that "in" is found. If a step fails it leaves through _exit, which
        // skips the test program's own exit handlers and buffers copied by the fork.
        const int none = ::open("/dev/null", O_WRONLY);
        if (none < 0 || ::dup2(none, 1) < 0 || ::dup2(errPipe[1], 2) < 0 ||
            ::chdir(dir_.c_str()) != 0)
            ::_exit(127);
        ::close(errPipe[0]);
        ::execl(BITLOOM_ICON, BITLOOM_ICON, "set", "-j", "2", "-r", "--tooltype", "STOPPED=1", "in",
                nullptr);
        ::_exit(127);
    }
    // The parent then closes its copy of the write end; while that stayed open, the read loop
    // below would never see the end of the pipe.
    ASSERT_GT(pid, 0);
    ::close(errPipe[1]);
    int queued = 0;
    // Looks every 50 ms for up to 30 seconds (600 tries) without taking anything out. The mark is
    // 3000 rather than 4096 because a message that does not fit waits whole, leaving the pipe not
    // quite full.
    for (int tries = 0; tries < 600 && queued < 3000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::ioctl(errPipe[0], FIONREAD, &queued);
    }
    EXPECT_GE(queued, 3000);
    ::kill(pid, SIGINT);
    // Reading starts only after the signal has been sent; emptied earlier, the pipe would have let
    // the run carry on to its end.
    std::string err;
    char buffer[4096];
    // Reads until the program has gone and its end is closed. This has to come before waitpid, as
    // a program blocked on a full pipe could not exit.
    for (ssize_t got; (got = ::read(errPipe[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, std::size_t(got));
    ::close(errPipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The program has to catch SIGINT and exit by itself; 130 is the shell's convention of 128
    // plus the signal's number, 2.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 130);
    // Takes the last line. The search starts at size - 2 to step over the final line end: in
    // "a\nb\n" it begins at index 2, finds the break at 1 and yields "b\n".
    const std::string summary = err.substr(err.rfind('\n', err.size() - 2) + 1);
    EXPECT_NE(summary.find("; interrupted by SIGINT"), std::string::npos) << summary;
    // stoi reads the number at the start of the summary, the count of icons reached, which must
    // fall short of all 200.
    EXPECT_LT(std::stoi(summary), kIcons) << summary;

    // Each good icon is as it was or edited whole; nothing else is in the folder.
    int edited = 0;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "in")) {
        ++files;
        const Bytes bytes = ReadWhole(entry.path());
        // The cut icons are known by their size and skipped. A file that is neither that nor the
        // untouched original must be readable as an icon and hold the new tooltype, so a
        // half-written one fails here.
        if (bytes.size() == 300) continue;
        if (bytes == whole) continue;
        EXPECT_EQ(testing::Must(IconDocument::Read(bytes)).ToolTypeValue("STOPPED"), "1")
            << entry.path();
        ++edited;
    }
    // Exactly 200 files means no icon was lost and no temporary file stayed behind.
    EXPECT_EQ(files, std::size_t(kIcons));
    // Some sound icons were edited before the signal and some of the 100 were not, which shows the
    // run really was stopped midway.
    EXPECT_GT(edited, 0);
    EXPECT_LT(edited, kIcons / 2);
}

}  // namespace
}  // namespace bitloom
