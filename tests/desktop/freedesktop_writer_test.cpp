// The freedesktop registration in temporary XDG folders: the files and their content, the
// association, failures, and what the desktop's own tools make of the result.
#include "freedesktop_writer.h"
#include "embedded_icons.h"
#include "freedesktop_format.h"
#include "test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace bitloom {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// A registration that went through, or what it said.
::testing::AssertionResult Registered(const Result<void>& registered) {
    // Used as ASSERT_TRUE(Registered(...)), so that a failed test prints the registration's
    // message instead of a bare false.
    if (registered) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << registered.error().message;
}

// Serves twice: as the line in mimeapps.list and as the line update-desktop-database writes to its
// cache, which has the same form.
const std::string kOurs = "application/x-amiga-icon=Bitloom.info.desktop;\n";

// Points HOME and both XDG variables into a temporary folder. RegisterInfoFileType is given only
// the program's path and takes its folders from the environment, so without this the tests would
// write into the real home folder.
class FreedesktopWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = root.Path() + "/home";
        data = root.Path() + "/data";
        config = root.Path() + "/config";
        // Only the home folder is made. The data and config folders are left out, so the
        // registration has to create them itself.
        fs::create_directories(home);
        env.Set("HOME", home);
        env.Set("XDG_DATA_HOME", data);
        env.Set("XDG_CONFIG_HOME", config);
    }

    // The package, the document icon, the desktop entry and the association, as one run
    // leaves them.
    void ExpectRegistered(const std::string& dataHome, const std::string& configHome,
                          const std::string& programPath) {
        // MimePackage may return nothing, and that equals no text, so a refused package fails here
        // too.
        EXPECT_EQ(ReadText(dataHome + "/mime/packages/Bitloom.info.xml"),
                  freedesktop::MimePackage(".info"));
        for (const freedesktop::IconFile& icon : freedesktop::DocumentIconFiles()) {
            // The file name is the MIME type with its slash turned into a dash, the name under
            // which desktops look up a type's icon in the theme.
            const std::string path = dataHome + "/icons/hicolor/" + std::string(icon.sizeFolder) +
                                     "/mimetypes/application-x-amiga-icon" +
                                     std::string(icon.extension);
            EXPECT_EQ(ReadText(path), icon.bytes) << path;
        }
        for (const freedesktop::IconFile& icon : freedesktop::ApplicationIconFiles()) {
            // The base name must be the one after Icon= in the desktop entry, or the launcher
            // shows no picture.
            const std::string path = dataHome + "/icons/hicolor/" + std::string(icon.sizeFolder) +
                                     "/apps/bitloom" + std::string(icon.extension);
            EXPECT_EQ(ReadText(path), icon.bytes) << path;
        }
        const std::string entryPath = dataHome + "/applications/Bitloom.info.desktop";
        EXPECT_EQ(ReadText(entryPath), freedesktop::DesktopEntry(programPath));
        // Compared exactly: the entry is readable for everyone, writable for its owner and not
        // executable.
        EXPECT_EQ(fs::status(entryPath).permissions(), fs::perms(0644));
        // The whole list is compared, so this helper fits only runs that started without a
        // mimeapps.list; tests that begin with one compare it themselves.
        EXPECT_EQ(ReadText(configHome + "/mimeapps.list"), "[Default Applications]\n" + kOurs);
    }

    // Declared first and so destroyed last, after the environment override.
    TempFolder root;
    EnvironmentOverride env;
    std::string home;
    std::string data;
    std::string config;
};

// The registered program is the running file itself, whatever the current folder is.
TEST(RunningProgramPath, NamesThisProgramFromAnyCurrentFolder) {
    const std::string here = RunningProgramPath();
    TempFolder elsewhere;
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere.Path());
    const std::string fromElsewhere = RunningProgramPath();
    // The current folder belongs to the whole process, so it is put back before the checks; later
    // tests would otherwise run in a folder that is meant to go away.
    fs::current_path(before);

    EXPECT_EQ(fromElsewhere, here);
    EXPECT_TRUE(fs::path(here).is_absolute());
    // This is the file name of the test program, so renaming the build target means changing it
    // here.
    EXPECT_EQ(fs::path(here).filename(), "desktop_tests");
    EXPECT_TRUE(fs::is_regular_file(here));
}

TEST_F(FreedesktopWriterTest, WritesThePackageTheIconsTheEntryAndTheAssociation) {
    // An assertion, because the checks below say nothing useful about files that were not written.
    ASSERT_TRUE(Registered(RegisterInfoFileType("/opt/bitloom/bin/bitloom")));
    ExpectRegistered(data, config, "/opt/bitloom/bin/bitloom");

    const std::string entry = ReadText(data + "/applications/Bitloom.info.desktop");
    // This path has no blank or reserved character and therefore stands without quotes.
    EXPECT_NE(entry.find("\nExec=/opt/bitloom/bin/bitloom %f\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=application/x-amiga-icon;\n"), std::string::npos);
    // Every size of both icons, the scalable picture last.
    for (const auto& files :
         {freedesktop::DocumentIconFiles(), freedesktop::ApplicationIconFiles()}) {
        // Asserted before front() and back(), which must not be called on an empty list.
        ASSERT_EQ(files.size(), 9u);
        EXPECT_EQ(files.front().sizeFolder, "16x16");
        // A PNG file starts with the byte 0x89 followed by these three letters, hence the offset
        // of 1.
        EXPECT_EQ(files.front().bytes.substr(1, 3), "PNG");
        EXPECT_EQ(files.back().sizeFolder, "scalable");
        EXPECT_NE(files.back().bytes.find("<svg"), std::string::npos);
    }
    // Catches both sets having been built from the same picture.
    EXPECT_NE(freedesktop::DocumentIconFiles()[0].bytes,
              freedesktop::ApplicationIconFiles()[0].bytes);

    // The desktop's own tools check the result only where they are installed; the comparisons
    // above hold on every system.
    if (ToolInstalled("desktop-file-validate")) {
        EXPECT_EQ(RunProgram({"desktop-file-validate", data + "/applications/Bitloom.info.desktop"})
                      .exitStatus,
                  0);
    }
    if (ToolInstalled("update-mime-database")) {
        // A line of globs2 starts with the pattern's weight. The search begins at the type, so the
        // weight is not pinned.
        EXPECT_NE(ReadText(data + "/mime/globs2").find("application/x-amiga-icon:*.info\n"),
                  std::string::npos);
        // Compared whole, since this data folder holds no package but ours.
        EXPECT_EQ(ReadText(data + "/mime/icons"),
                  "application/x-amiga-icon:application-x-amiga-icon\n");
    }
    if (ToolInstalled("update-desktop-database")) {
        EXPECT_NE(ReadText(data + "/applications/mimeinfo.cache").find(kOurs), std::string::npos);
    }
}

TEST_F(FreedesktopWriterTest, UnsetOrRelativeXdgVariablesFallBackBelowHome) {
    // One variable is missing and the other holds a relative path. The XDG rules treat both as not
    // set, so the defaults below HOME must be used for each.
    env.Set("XDG_DATA_HOME", std::nullopt);
    env.Set("XDG_CONFIG_HOME", "relative/config");
    ASSERT_TRUE(Registered(RegisterInfoFileType("/usr/bin/bitloom")));
    ExpectRegistered(home + "/.local/share", home + "/.config", "/usr/bin/bitloom");
    // The folder SetUp had named must stay unused, and the relative path must not have been
    // created below the current folder either.
    EXPECT_FALSE(Exists(data));
    EXPECT_FALSE(Exists("relative"));
}

TEST_F(FreedesktopWriterTest, RunTwiceWritesTheSameContent) {
    ASSERT_TRUE(Registered(RegisterInfoFileType("/usr/bin/bitloom")));
    const auto dataFirst = Snapshot(data);
    const auto configFirst = Snapshot(config);
    // This run meets its own files. It has to overwrite them with the same bytes and replace the
    // association instead of adding a second line.
    ASSERT_TRUE(Registered(RegisterInfoFileType("/usr/bin/bitloom")));
    EXPECT_EQ(Snapshot(data), dataFirst);
    EXPECT_EQ(Snapshot(config), configFirst);
}

TEST_F(FreedesktopWriterTest, KeepsTheOtherEntriesOfMimeappsList) {
    const std::string before =
        "[Default Applications]\n"
        "text/plain=vim.desktop;\n"
        "application/x-amiga-icon=other.desktop;\n"
        "\n"
        "[Added Associations]\n"
        "image/png=gimp.desktop;viewer.desktop;\n"
        "application/x-amiga-icon=other.desktop;\n"
        "\n"
        "[Removed Associations]\n"
        "text/html=browser.desktop;\n";
    // The mode 0600 is chosen because it differs from the 0644 a newly written entry has; a
    // replacement that forgot the old mode would show.
    WriteFile(config + "/mimeapps.list", before, fs::perms(0600));
    ASSERT_TRUE(Registered(RegisterInfoFileType("/usr/bin/bitloom")));
    // Only the line in the first group changes. The same type under Added Associations is the
    // user's own choice and stays.
    const std::string after =
        "[Default Applications]\n"
        "text/plain=vim.desktop;\n" +
        kOurs +
        "\n"
        "[Added Associations]\n"
        "image/png=gimp.desktop;viewer.desktop;\n"
        "application/x-amiga-icon=other.desktop;\n"
        "\n"
        "[Removed Associations]\n"
        "text/html=browser.desktop;\n";
    EXPECT_EQ(ReadText(config + "/mimeapps.list"), after);
    // The user's own file keeps its mode, and no temporary file is left beside it.
    EXPECT_EQ(fs::status(config + "/mimeapps.list").permissions(), fs::perms(0600));
    // One entry: the list itself.
    EXPECT_EQ(Snapshot(config).size(), 1u);
}

TEST_F(FreedesktopWriterTest, WritesThroughALinkedMimeappsList) {
    WriteFile(root.Path() + "/dotfiles/mimeapps.list", "[Default Applications]\n");
    fs::create_directories(config);
    fs::create_symlink(root.Path() + "/dotfiles/mimeapps.list", config + "/mimeapps.list");
    ASSERT_TRUE(Registered(RegisterInfoFileType("/usr/bin/bitloom")));
    // Renaming a new file over this path would turn the link into a plain file and leave the
    // linked one with its old text. The link must survive and its target must get the line.
    EXPECT_TRUE(fs::is_symlink(config + "/mimeapps.list"));
    EXPECT_EQ(ReadText(root.Path() + "/dotfiles/mimeapps.list"),
              "[Default Applications]\n" + kOurs);
}

// A folder the program cannot write to. Tests may run as root, where permission bits stop
// nothing, so the folders are made impossible instead: a path through a regular file.
struct FailureCase {
    std::string name;
    // Runs after SetUp, so the environment already points into the temporary root. It may change a
    // variable, put an obstacle in the way or replace the program's path.
    std::function<void(EnvironmentOverride&, std::string&)> arrange;
    // The box's text; "{root}" stands for the temporary root.
    std::string message;
    std::vector<std::string> written;     // files below the temporary root that must exist
    std::vector<std::string> notWritten;  // and files that must not
};

// Tests are named by their case; the rest would print as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// FreedesktopWriterTest already is a gtest Test. TestWithParam would bring in a second one, so
// only the parameter interface is added.
class FreedesktopFailureTest : public FreedesktopWriterTest,
                               public ::testing::WithParamInterface<FailureCase> {};

// Relative to the temporary root and laid out as SetUp sets the variables.
const std::string kPackage = "data/mime/packages/Bitloom.info.xml";
const std::string kEntry = "data/applications/Bitloom.info.desktop";
const std::string kMimeapps = "config/mimeapps.list";
// The first line of the error, by the part that failed: this one for the MIME package and its
// database, the next for the desktop entry, the association and the desktop database. The two
// blanks before the name belong to the text.
const std::string kExtensionBox = "Error creating file type key  .info";
const std::string kTypeBox = "Error creating file type target key  Bitloom.info";

// A path that leads through this file fails with "Not a directory", for root as well. Callers name
// folders that do not exist yet and rely on WriteFile to make them.
void PlaceFile(const std::string& path) {
    WriteFile(path, "not a folder\n");
}

// The cases set PATH to this folder alone, so the body can use only what the shell has built in,
// such as exit and printf.
void FakeTool(const std::string& folder, const std::string& name, const std::string& body) {
    WriteFile(folder + "/" + name, "#!/bin/sh\n" + body + "\n", fs::perms(0755));
}

TEST_P(FreedesktopFailureTest, SaysWhatFailedAndKeepsTheEarlierParts) {
    const FailureCase& c = GetParam();
    std::string programPath = "/usr/bin/bitloom";
    c.arrange(env, programPath);
    const Result<void> registered = RegisterInfoFileType(programPath);
    // The error below exists only when the registration failed.
    ASSERT_FALSE(registered);
    std::string message = c.message;
    // Replaces the first "{root}", which is six characters long. A message without it makes
    // replace throw, so each case has to contain one.
    message.replace(message.find("{root}"), 6, root.Path());
    EXPECT_EQ(registered.error().message, message);
    for (const std::string& file : c.written) {
        EXPECT_TRUE(Exists(root.Path() + "/" + file)) << file;
    }
    for (const std::string& file : c.notWritten) {
        EXPECT_FALSE(Exists(root.Path() + "/" + file)) << file;
    }
}

// Together the rows pin the order of the work: package, update-mime-database, desktop entry,
// mimeapps.list, update-desktop-database. A failure stops the run, and what was written before
// stays. So the failing MIME tool leaves the package but no entry, while the failing desktop tool
// leaves all three files.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreedesktopFailureTest,
    ::testing::Values(
        FailureCase{"DataFolderUnwritable",
                    [](EnvironmentOverride& env, std::string&) {
                        // The lambda cannot reach the fixture's members, so it reads the folder
                        // back from the environment, where SetUp has set it.
                        const std::string blocker = std::string(std::getenv("HOME")) + "/file";
                        PlaceFile(blocker);
                        env.Set("XDG_DATA_HOME", blocker + "/data");
                    },
                    kExtensionBox +
                        "\n{root}/home/file/data/mime/packages/Bitloom.info.xml: Not a directory",
                    {},
                    {"config"}},
        FailureCase{"ConfigFolderUnwritable",
                    [](EnvironmentOverride& env, std::string&) {
                        const std::string blocker = std::string(std::getenv("HOME")) + "/file";
                        PlaceFile(blocker);
                        env.Set("XDG_CONFIG_HOME", blocker + "/config");
                    },
                    kTypeBox + "\n{root}/home/file/config/mimeapps.list: Not a directory",
                    {kPackage, kEntry},
                    {kMimeapps}},
        FailureCase{"ApplicationsFolderIsAFile",
                    [](EnvironmentOverride&, std::string&) {
                        // The data folder itself stays usable, so the package goes through and the
                        // entry is the first thing to fail.
                        PlaceFile(std::string(std::getenv("XDG_DATA_HOME")) + "/applications");
                    },
                    kTypeBox + "\n{root}/data/applications/Bitloom.info.desktop: Not a directory",
                    {kPackage},
                    {kMimeapps}},
        FailureCase{"MimeappsListIsAFolder",
                    [](EnvironmentOverride&, std::string&) {
                        // The path exists here as a folder, which is why this row cannot list it
                        // among the files that must be absent.
                        fs::create_directories(std::string(std::getenv("XDG_CONFIG_HOME")) +
                                               "/mimeapps.list");
                    },
                    kTypeBox + "\n{root}/config/mimeapps.list: Is a directory",
                    {kPackage, kEntry},
                    {}},
        FailureCase{"ProgramPathNotUtf8",
                    [](EnvironmentOverride&, std::string& path) { path = "/opt/caf\xe9/bitloom"; },
                    kTypeBox + "\n{root}/data/applications/Bitloom.info.desktop: the program's "
                               "path cannot stand in a desktop entry",
                    {kPackage},
                    {kEntry, kMimeapps}},
        FailureCase{"ProgramPathUnknown",
                    [](EnvironmentOverride&, std::string& path) { path = ""; },
                    kTypeBox + "\n{root}/data/applications/Bitloom.info.desktop: the program's own "
                               "path is not known",
                    {kPackage},
                    {kEntry, kMimeapps}},
        FailureCase{"ProgramPathRelative",
                    [](EnvironmentOverride&, std::string& path) { path = "bin/bitloom"; },
                    kTypeBox + "\n{root}/data/applications/Bitloom.info.desktop: the program's "
                               "path is not absolute",
                    {kPackage},
                    {kEntry, kMimeapps}},
        FailureCase{"MimeDatabaseUpdateFails",
                    [](EnvironmentOverride& env, std::string&) {
                        const std::string tools = std::string(std::getenv("HOME")) + "/tools";
                        FakeTool(tools, "update-mime-database", "exit 3");
                        env.Set("PATH", tools);
                    },
                    kExtensionBox + "\n{root}/data/mime: update-mime-database failed",
                    {kPackage},
                    {kEntry, kMimeapps}},
        FailureCase{"DesktopDatabaseUpdateFails",
                    [](EnvironmentOverride& env, std::string&) {
                        const std::string tools = std::string(std::getenv("HOME")) + "/tools";
                        FakeTool(tools, "update-desktop-database", "exit 1");
                        // The MIME tool is not in this folder. A tool that is not installed is
                        // skipped without an error, so the run gets as far as the desktop
                        // database.
                        env.Set("PATH", tools);
                    },
                    kTypeBox + "\n{root}/data/applications: update-desktop-database failed",
                    {kPackage, kEntry, kMimeapps},
                    {}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(FreedesktopWriterTest, RunsTheUpdateToolsWithFixedArgumentsAndNoShell) {
    // A shell would expand or split this folder's name.
    const std::string strange = root.Path() + "/da ta;$(touch pwned)`touch pwned2`";
    env.Set("XDG_DATA_HOME", strange);
    const std::string tools = root.Path() + "/tools";
    const std::string record = root.Path() + "/record-";
    for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
        // Records the number of arguments and then each one on a line of its own. A folder name
        // split at its blank would give a count above 1.
        FakeTool(tools, tool, "printf '%s\\n' \"$#\" \"$@\" > '" + record + tool + "'");
    }
    env.Set("PATH", tools);
    ASSERT_TRUE(Registered(RegisterInfoFileType("/usr/bin/bitloom")));
    EXPECT_EQ(ReadText(record + "update-mime-database"), "1\n" + strange + "/mime\n");
    EXPECT_EQ(ReadText(record + "update-desktop-database"), "1\n" + strange + "/applications\n");
    // A relative path: a shell started by the registration would have run touch in the current
    // folder.
    EXPECT_FALSE(Exists("pwned"));
    EXPECT_FALSE(Exists("pwned2"));
}

TEST_F(FreedesktopWriterTest, SkipsUpdateToolsThatAreNotInstalled) {
    // This folder does not exist, so no tool can be found.
    env.Set("PATH", root.Path() + "/empty");
    ASSERT_TRUE(Registered(RegisterInfoFileType("/usr/bin/bitloom")));
    ExpectRegistered(data, config, "/usr/bin/bitloom");
    // The tools would have made these caches; without them it is clear that none ran.
    EXPECT_FALSE(Exists(data + "/mime/mime.cache"));
    EXPECT_FALSE(Exists(data + "/applications/mimeinfo.cache"));
}

TEST_F(FreedesktopWriterTest, MarkupInTheExtensionReachesTheMimeDatabaseUnchanged) {
    if (!ToolInstalled("update-mime-database")) GTEST_SKIP() << "shared-mime-info is missing";
    // Non-ASCII text, an ampersand, both angle brackets and both quotes: each kind needs care in
    // the package's pattern attribute.
    const std::string extension = ".ïn&f<o>\"'";
    // RegisterInfoFileType registers the program's fixed file type, so a writer is built by hand
    // to pass another extension.
    FreedesktopWriter writer("/usr/bin/bitloom", FreedesktopFolders::FromEnvironment());
    ASSERT_TRUE(Registered(RegisterFileType(writer, {extension, "T.x", "X files", 2, "&Open"})));
    // The tool has parsed the XML, so globs2 must hold the extension as it was before escaping.
    EXPECT_NE(ReadText(data + "/mime/globs2").find("application/x-amiga-icon:*" + extension + "\n"),
              std::string::npos);
}

// The desktop's launcher reads the entry back: it must start exactly the program with
// exactly the opened file's path, whatever characters either holds.
struct LaunchCase {
    std::string name;
    std::string folder;  // below the temporary root, holding the program
};

// Tests are named by their case; the rest would print as raw bytes.
void PrintTo(const LaunchCase& c, std::ostream* os) {
    *os << c.name;
}

class FreedesktopLaunchTest : public FreedesktopWriterTest,
                              public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(FreedesktopLaunchTest, TheEntryStartsExactlyTheProgramWithExactlyTheFile) {
    if (!ToolInstalled("gio")) GTEST_SKIP() << "gio is missing";
    const std::string program = root.Path() + "/" + GetParam().folder + "/bitloom";
    const std::string record = root.Path() + "/arguments";
    // A script takes the program's place and records its own path and its arguments. Each ends in
    // a zero byte, which no path can contain, so blanks or quotes cannot blur where one stops. The
    // record is written under another name and then moved, so the waiting test never reads half of
    // it.
    WriteFile(program,
              "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" + record + ".part' && mv '" + record +
                  ".part' '" + record + "'\n",
              fs::perms(0755));
    // The file's name holds a placeholder, a variable and quotes of its own; none of them may be
    // expanded when the launcher puts the path in for %f.
    const std::string opened = root.Path() + "/my \"icon\" $HOME %f 'x' \\ ü.info";
    WriteFile(opened, "");

    FreedesktopWriter writer(program, FreedesktopFolders::FromEnvironment());
    ASSERT_TRUE(Registered(RegisterFileType(writer, InfoFileAssociation())));
    const std::string entry = data + "/applications/Bitloom.info.desktop";
    if (ToolInstalled("desktop-file-validate")) {
        EXPECT_EQ(RunProgram({"desktop-file-validate", entry}).exitStatus, 0);
    }
    ASSERT_EQ(RunProgram({"gio", "launch", entry, opened}).exitStatus, 0);

    // The launcher does not wait for the program; its record appears when it has run.
    for (int i = 0; i < 500 && !Exists(record); ++i) {
        // At most 500 waits of 20 milliseconds, about 10 seconds, and fewer once the record is
        // there. If it never comes, the comparison below fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The zero bytes are added as single characters, because a string literal "\0" would add
    // nothing. Any extra or split argument makes the record longer and fails the test.
    EXPECT_EQ(ReadText(record), program + '\0' + opened + '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreedesktopLaunchTest,
    ::testing::Values(LaunchCase{"Plain", "bin"}, LaunchCase{"Blanks", "My Programs/Bit loom"},
                      LaunchCase{"Quotes", "say \"hi\" it's"}, LaunchCase{"Dollar", "$HOME${x}"},
                      LaunchCase{"Percent", "100% %f %%u"},
                      LaunchCase{"Backslashes", "a\\b\\\\c\\"},
                      LaunchCase{"Backticks", "`id`;a&b|c"},
                      LaunchCase{"NonAscii", "Jürgen/日本語/Ærø"},
                      LaunchCase{"Everything", " lead \"$x\" %u \\ `y` ü trail "}),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

// The desktops xdg-mime tells apart by how they find a file's type: GNOME asks GIO; a
// desktop it does not know asks the mimetype tool of File::MimeInfo, which reads the same
// databases by rules of its own.
struct DesktopCase {
    const char* name;
    const char* currentDesktop;  // nothing for a desktop xdg-mime does not know
    const char* typeTool;        // the program xdg-mime asks
};

// Without this, gtest would print the struct's bytes, which are pointers and differ from run to
// run.
void PrintTo(const DesktopCase& c, std::ostream* os) {
    *os << c.name;
}

class FreedesktopDesktopTest : public FreedesktopWriterTest,
                               public ::testing::WithParamInterface<DesktopCase> {};

INSTANTIATE_TEST_SUITE_P(Desktops, FreedesktopDesktopTest,
                         ::testing::Values(DesktopCase{"Gnome", "GNOME", "gio"},
                                           DesktopCase{"Generic", nullptr, "mimetype"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FreedesktopDesktopTest, TheDesktopFindsTheTypeAndBitloomAsItsApplication) {
    const DesktopCase& desktop = GetParam();
    // The type tool differs by desktop; for GNOME it is gio again, and asking twice does no harm.
    for (const char* tool : {"xdg-mime", "update-mime-database", "gio", desktop.typeTool}) {
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is missing";
    }
    // xdg-mime works out the desktop from the environment. For the unknown desktop, the variables
    // of the session the tests run in must go, or that session would decide which tool is asked.
    if (desktop.currentDesktop) {
        env.Set("XDG_CURRENT_DESKTOP", desktop.currentDesktop);
    } else {
        for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                     "GNOME_DESKTOP_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY"})
            env.Set(variable, std::nullopt);
    }
    // Unset, this variable falls back to the system's standard folders, where the definitions of
    // text/plain and image/png used below come from.
    env.Set("XDG_DATA_DIRS", std::nullopt);
    // No path is given, as this test only asks for the type and its application and starts
    // nothing.
    ASSERT_TRUE(Registered(RegisterInfoFileType()));

    // Every kind of icon, by content: the magic number of classic, NewIcon and colour icons,
    // the PNG signature with the icon chunk of PNG icons.
    const std::vector<std::string> icons = {
        "samples/planar-Eric_Gerard-New.info", "samples/NewIcons-new.info",
        "tests/data/colour/argb-readme.info", "tests/data/colour/png-check-icon-chunk.info"};
    for (const std::string& source : icons) {
        const std::string icon = root.Path() + "/" + fs::path(source).filename().string();
        fs::copy_file(std::string(BITLOOM_SOURCE_DIR "/") + source, icon);
        EXPECT_EQ(RunProgram({"xdg-mime", "query", "filetype", icon}).output,
                  "application/x-amiga-icon\n")
            << source;
        // Asked for both desktops. The line is searched for because gio prints other lines around
        // it.
        EXPECT_NE(RunProgram({"gio", "info", "-a", "standard::content-type", icon})
                      .output.find("standard::content-type: application/x-amiga-icon\n"),
                  std::string::npos)
            << source;
    }
    // A GNU Info document has the same extension as an icon. It must stay plain text, so the name
    // alone may not decide.
    const std::string gnuInfo = root.Path() + "/x.info";
    WriteFile(gnuInfo,
              "This is x.info, produced by makeinfo version 7.0 from x.texi.\n\n"
              "\x1f\nFile: x.info,  Node: Top,  Up: (dir)\n\nx\n***\n");
    // The opposite case: icon content under a name without an extension, which only the magic
    // number can identify.
    const std::string renamedIcon = root.Path() + "/picture";
    fs::copy_file(BITLOOM_SOURCE_DIR "/samples/planar-Eric_Gerard-New.info", renamedIcon);
    // A PNG file not named ".info" keeps its type. (Named ".info", a PNG file is a PNG icon:
    // many real ones carry nothing else that tells them from a picture.)
    const std::string png = root.Path() + "/plain.png";
    WriteFile(png, ReadText(BITLOOM_SOURCE_DIR "/src/ui/resources/icon140-16.png"));

    EXPECT_EQ(RunProgram({"xdg-mime", "query", "filetype", renamedIcon}).output,
              "application/x-amiga-icon\n");
    // The result is kept so that the exit status is checked as well as the printed type.
    const RunResult text = RunProgram({"xdg-mime", "query", "filetype", gnuInfo});
    EXPECT_EQ(text.exitStatus, 0);
    EXPECT_EQ(text.output, "text/plain\n");
    EXPECT_NE(RunProgram({"gio", "info", "-a", "standard::content-type", gnuInfo})
                  .output.find("standard::content-type: text/plain\n"),
              std::string::npos);
    EXPECT_EQ(RunProgram({"xdg-mime", "query", "filetype", png}).output, "image/png\n");
    // The answer comes from the association in mimeapps.list and names the desktop entry, so this
    // joins the two files the registration wrote.
    EXPECT_EQ(RunProgram({"xdg-mime", "query", "default", "application/x-amiga-icon"}).output,
              "Bitloom.info.desktop\n");
}

}  // namespace
}  // namespace bitloom
