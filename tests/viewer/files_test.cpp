// The viewer's file rules: icon names, shown names and titles, the browse order, the folder
// listing and the next and previous icon, and where help is found.
#include <bitloom/viewer_files.h>

#include <bitloom/atomic_file.h>
#include <bitloom/file_names.h>

#include "temp_folder.h"
#include "write_cause.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace bitloom {

void PrintTo(const FolderEntry& entry, std::ostream* out) {
    *out << (entry.isFolder ? "folder " : "file ") << ::testing::PrintToString(entry.name.string());
}

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes = "x") {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const std::vector<fs::path>& paths) {
    std::vector<std::string> names;
    for (const fs::path& path : paths) names.push_back(path.string());
    return names;
}

TEST(IconNameTest, InfoEndingInAnyCase) {
    for (const char* name :
         {"a.info", "A.INFO", "b.Info", ".info", "dir/x.iNfO", "Bild\xe4.info"}) {
        EXPECT_TRUE(HasIconFileName(name)) << name;
    }
    for (const char* name : {"info", "a.info.bak", "a.inf", "a_info", "x.info/", ""}) {
        EXPECT_FALSE(HasIconFileName(name)) << name;
    }
}

TEST(BrowseOrderTest, CaseIgnoredAndNumbersByTheirValue) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"A1.info", "b2.info", -1},
        {"b2.info", "b10.info", -1},           // 2 before 10
        {"b010.info", "b9.info", 1},           // leading zeros do not make a number larger
        {"apple", "Banana", -1},               // case ignored
        {"\xc3\x84pfel", "\xc3\xa4pfel", -1},  // Ä and ä alike but for case: still one order
        {"\xc3\xa4x", "\xc3\x84y", -1},        // ä and Ä alike when case is ignored
        {"ab", "abc", -1},
        {"same", "same", 0},
#ifndef _WIN32
        // On POSIX systems a name is bytes: one that is not UTF-8 has its place too.
        {"Bild\xe4.info", "Bild\xe4.info", 0},
        {"Bild\xe4.info", "Bild\xe5.info", -1},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const fs::path a = files::PathFromText(c.a);
        const fs::path b = files::PathFromText(c.b);
        EXPECT_EQ(CompareFileNames(a, b), c.order);
        EXPECT_EQ(CompareFileNames(b, a), -c.order);
    }
}

// The icon before (step -1) or after (step 1) a file in its folder's browse order, as the
// session pages: the folder listed, the file's place found among the names.
std::optional<fs::path> NeighbourIcon(const fs::path& icon, int step) {
    const std::vector<fs::path> names = IconFilesOf(ListedFolder(icon));
    const auto index =
        BrowseIndex(names, icon.filename(), step > 0 ? BrowseStep::Next : BrowseStep::Previous);
    if (!index) return std::nullopt;
    return icon.parent_path() / names[*index];
}

TEST(BrowseOrderTest, FolderListsItsIconsInOrderAndFindsNeighbours) {
    testing::TempFolder folder;
    for (const char* name :
         {"b10.info", "b2.info", "A1.info", "b3.info", "b2.info.bak", "notes.txt", "c.INFO"}) {
        WriteFile(fs::path(folder.Path()) / name);
    }
    fs::create_directory(fs::path(folder.Path()) / "drawer.info");  // a folder is no icon
    EXPECT_EQ(Names(IconFilesOf(folder.Path())),
              (std::vector<std::string>{"A1.info", "b2.info", "b3.info", "b10.info", "c.INFO"}));

    const fs::path base(folder.Path());
    EXPECT_EQ(NeighbourIcon(base / "b2.info", 1), base / "b3.info");
    EXPECT_EQ(NeighbourIcon(base / "b2.info", -1), base / "A1.info");
    EXPECT_EQ(NeighbourIcon(base / "A1.info", -1), std::nullopt);
    EXPECT_EQ(NeighbourIcon(base / "b10.info", 1), base / "c.INFO");
    EXPECT_EQ(NeighbourIcon(base / "c.INFO", 1), std::nullopt);
    // A file that is gone still has its neighbours.
    EXPECT_EQ(NeighbourIcon(base / "b5.info", 1), base / "b10.info");
    EXPECT_EQ(NeighbourIcon(base / "b5.info", -1), base / "b3.info");
    EXPECT_EQ(NeighbourIcon(base / "Z.info", 1), std::nullopt);
    EXPECT_EQ(NeighbourIcon(base / "Z.info", -1), base / "c.INFO");
    EXPECT_TRUE(IconFilesOf(base / "no such folder").empty());
}

#ifndef _WIN32
// A Latin-1 name, as icons unpacked from old archives have: listed and reached by its bytes.
// (Windows names are UTF-16, which every name in any script is.)
TEST(BrowseOrderTest, NameThatIsNotUtf8IsListedAndReached) {
    testing::TempFolder folder;
    const fs::path base(folder.Path());
    const fs::path latin1 = base / "Bild\xe4.info";
    WriteFile(base / "A.info");
    WriteFile(latin1);
    WriteFile(base / "C.info");
    EXPECT_EQ(Names(IconFilesOf(base)),
              (std::vector<std::string>{"A.info", "Bild\xe4.info", "C.info"}));
    EXPECT_EQ(NeighbourIcon(base / "A.info", 1), latin1);
    EXPECT_EQ(NeighbourIcon(latin1, 1), base / "C.info");
}
#endif

// What the open dialog lists: folders first, then icon files, each in the browse order.
TEST(OpenListingTest, FoldersThenIconsEachInOrder) {
    testing::TempFolder folder;
    const fs::path base(folder.Path());
    for (const char* name : {"b10.info", "b2.info", "notes.txt", "A.INFO", "b2.info.bak"}) {
        WriteFile(base / name);
    }
    for (const char* name : {"Zebra", "apps", "drawer.info"}) fs::create_directory(base / name);
    const std::vector<FolderEntry> expected = {{"apps", true},     {"drawer.info", true},
                                               {"Zebra", true},    {"A.INFO", false},
                                               {"b2.info", false}, {"b10.info", false}};
    EXPECT_EQ(OpenableEntriesOf(base, false), expected);
    // The palette dialog lists ".gpl" files instead, in any case.
    for (const char* name : {"wb.gpl", "Old.GPL", "x.gpl.txt", "gpl"}) WriteFile(base / name);
    const std::vector<FolderEntry> palettes = {{"apps", true},
                                               {"drawer.info", true},
                                               {"Zebra", true},
                                               {"Old.GPL", false},
                                               {"wb.gpl", false}};
    EXPECT_EQ(OpenableEntriesOf(base, false, ListedFiles::Palettes), palettes);
    EXPECT_TRUE(OpenableEntriesOf(base / "no such folder", true).empty());
    EXPECT_TRUE(OpenableEntriesOf(base / "notes.txt", true).empty());
}

#ifndef _WIN32
// Names starting with a dot only when asked for; links count as what they point to, and a
// dangling one is nothing to open. A Latin-1 name is listed with its bytes, in its place
// among UTF-8 names.
TEST(OpenListingTest, HiddenNamesLinksAndNamesThatAreNotUtf8) {
    testing::TempFolder folder;
    const fs::path base(folder.Path());
    for (const char* name :
         {"Apfel.info", "Bild\xe4.info", "B\xc3\xa4r.info", "Cafe.info", ".hidden.info"}) {
        WriteFile(base / name);
    }
    fs::create_directory(base / "real");
    fs::create_directory(base / ".config");
    fs::create_directory_symlink(base / "real", base / "linked");
    fs::create_symlink(base / "Cafe.info", base / "Link.info");
    fs::create_symlink(base / "gone.info", base / "Dangling.info");
    struct Case {
        bool withHidden;
        std::vector<FolderEntry> entries;
    };
    const Case cases[] = {
        {false,
         {{"linked", true},
          {"real", true},
          {"Apfel.info", false},
          {"Bild\xe4.info", false},
          {"B\xc3\xa4r.info", false},
          {"Cafe.info", false},
          {"Link.info", false}}},
        {true,
         {{".config", true},
          {"linked", true},
          {"real", true},
          {".hidden.info", false},
          {"Apfel.info", false},
          {"Bild\xe4.info", false},
          {"B\xc3\xa4r.info", false},
          {"Cafe.info", false},
          {"Link.info", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withHidden);
        EXPECT_EQ(OpenableEntriesOf(base, c.withHidden), c.entries);
    }
}
#endif

TEST(TitleTest, NamesTheIconShownOrTheProgram) {
    EXPECT_EQ(WindowTitle(std::nullopt), "Bitloom 1.0");
    EXPECT_EQ(WindowTitle(fs::path("/icons/Disk.info")), "Disk.info - Bitloom 1.0");
    EXPECT_EQ(WindowTitle(files::PathFromText("/icons/\xc3\x84pfel.info")),
              "\xc3\x84pfel.info - Bitloom 1.0");
#ifndef _WIN32
    // Bytes that are not UTF-8 show as U+FFFD; the rest of the name stays.
    EXPECT_EQ(WindowTitle(fs::path("/icons/Bild\xe4.info")), "Bild\xef\xbf\xbd.info - Bitloom 1.0");
    EXPECT_EQ(DisplayName("/x/\xc3\xa4\xed\xa0\x80\xc3"),
              "\xc3\xa4\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
#endif
}

TEST(HelpTest, FoundBesideTheProgramOrWhereInstalled) {
    testing::TempFolder program;
    testing::TempFolder installed;
    const fs::path beside = fs::path(program.Path()) / "Bitloom.chm";
    const fs::path elsewhere = fs::path(installed.Path()) / "Bitloom.chm";
    EXPECT_EQ(FindHelpDocument(program.Path(), installed.Path()), std::nullopt);
    WriteFile(elsewhere);
    EXPECT_EQ(FindHelpDocument(program.Path(), installed.Path()), elsewhere);
    WriteFile(beside);
    EXPECT_EQ(FindHelpDocument(program.Path(), installed.Path()), beside);
    // A relative folder would be looked up in the current folder: never.
    EXPECT_EQ(FindHelpDocument(".", ""), std::nullopt);
}

// A save that cannot write says "Saving", not "Opening", and the cause in the words of the
// system it runs on: Windows' own text there (where the system has one for the cause), while
// the converter keeps the POSIX words.
TEST(SaveFailureTest, SaysSavingAndTheSystemsWordsForTheCause) {
    testing::TempFolder temp;
    const fs::path folder(temp.Path());
    struct Case {
        fs::path target;
        int posixCause;
        bool windowsHasText;  // Wine has no text for a folder written to
    };
    std::vector<Case> cases = {
        {folder, EISDIR, false},
        {folder / "missing" / "a.png", ENOENT, true},
    };
#ifdef _WIN32
    const fs::path readOnly = folder / "kept.png";
    WriteFile(readOnly);
    fs::permissions(readOnly,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    cases.push_back({readOnly, EACCES, true});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(files::TextFromPath(c.target));
        const std::string posix = std::strerror(c.posixCause);
        const std::string path = files::TextFromPath(c.target);
        const std::vector<std::uint8_t> bytes = {1, 2, 3};
        // The converter's words, the cause the writer gives, and the window's words.
        const Result<void> opening = files::WriteAtomically(c.target, bytes);
        ASSERT_FALSE(opening);
        EXPECT_EQ(opening.error().message, "Opening " + path + " failed: " + posix);
        const Result<void> told =
            files::WriteAtomically(c.target, bytes, testing::TellingTheCause());
        ASSERT_FALSE(told);
        EXPECT_EQ(told.error().message, testing::ConditionText(std::errc(c.posixCause)));
        files::AtomicWriteOptions saving;
        saving.failureText = SaveFailureText;
        const Result<void> saved = files::WriteAtomically(c.target, bytes, saving);
        ASSERT_FALSE(saved);
        const std::string text = saved.error().message;
        const std::string start = "Saving " + path + " failed: ";
        ASSERT_EQ(text.substr(0, start.size()), start);
        const std::string cause = text.substr(start.size());
        EXPECT_FALSE(cause.empty());
        EXPECT_EQ(cause.find('\n'), std::string::npos);
#ifdef _WIN32
        if (c.windowsHasText) {
            EXPECT_NE(cause, posix);
        }
#else
        EXPECT_EQ(cause, posix);
#endif
    }
}
}  // namespace
}  // namespace bitloom
