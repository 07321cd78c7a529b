// Output names, the walk over the inputs, the command line and the progress line.
#include "icon_job.h"
#include "inputs.h"
#include "options.h"
#include "output_names.h"
#include "progress.h"
#include "temp_folder.h"
#include "terminal_text.h"

#include <bitloom/utf8.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace bitloom::cli {
namespace {

namespace fs = std::filesystem;

// The suffix is matched in either case, once, and at the very end: "x.info.info" keeps its inner
// suffix, and "pic.info.bak" stays whole because something follows the suffix. A name that is
// nothing but ".info" is kept, since stripping it would leave an empty base name and a picture
// called ".unselected.png".
TEST(OutputNames, StripOnlyAFinalInfoSuffix) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Disk.info", "Disk"},
        {"Tool.INFO", "Tool"},
        {"a.b.info", "a.b"},
        {"x.info.info", "x.info"},
        {".info", ".info"},
        {"README", "README"},
        {"pic.info.bak", "pic.info.bak"},
    };
    for (const auto& [name, base] : cases) EXPECT_EQ(OutputBaseName(name), base) << name;
}

TEST(OutputNames, NamePictureAndFormat) {
    EXPECT_EQ(OutputPath("out/sub", "Disk", Picture::Unselected, ImageFormat::Png),
              fs::path("out/sub/Disk.unselected.png"));
    // An empty folder must give a bare relative name. A separator put in front would turn the path
    // into one below the file system's root.
    EXPECT_EQ(OutputPath("", "Disk", Picture::Selected, ImageFormat::Jpeg),
              fs::path("Disk.selected.jpg"));
    EXPECT_EQ(OutputPath("o", "a", Picture::Selected, ImageFormat::Tiff),
              fs::path("o/a.selected.tif"));
    EXPECT_EQ(OutputPath("o", "a", Picture::Unselected, ImageFormat::Bmp),
              fs::path("o/a.unselected.bmp"));
}

using testing::TempFolder;

// Makes an empty-ish file below the folder, with the folders above it.
void Touch(const TempFolder& temp, const fs::path& relative) {
    const fs::path path = fs::path(temp.Path()) / relative;
    // An ofstream does not make folders, so they have to exist before the file is opened. The
    // stream in the next statement is a temporary and closes at its end, so the file is complete
    // when Touch returns.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// ASSERT macros need a function that returns void, so a failed Prepare is recorded with
// ADD_FAILURE and the caller goes on with a default identity. The test is still marked as failed.
FolderIdentity Prepared(OutputFolders& folders, const fs::path& folder) {
    const Result<FolderIdentity> prepared = folders.Prepare(folder);
    if (!prepared) ADD_FAILURE() << prepared.error().message;
    return prepared ? *prepared : FolderIdentity{};
}

// Claim answers true to the first taker of a file name in a folder and false to later ones. Here
// the same name is claimed again through other spellings of the folder, so a spelling for which
// Prepare gave another identity would show up as a claim that succeeds.
TEST(OutputClaims, AFileIsKnownByItsFolderHoweverTheFolderIsSpelt) {
    TempFolder temp;
    const fs::path out = fs::path(temp.Path()) / "out";
    // "sub" has two uses: it lets out/sub/.. name an existing folder, and it is the separate
    // folder where "a.png" can be claimed again at the end.
    fs::create_directories(out / "sub");
    fs::create_directory_symlink(out, fs::path(temp.Path()) / "alink");
    OutputFolders folders;
    OutputClaims claims;
    EXPECT_TRUE(claims.Claim(Prepared(folders, out), "a.png"));
    for (const fs::path& spelling : {out / ".", out / "sub" / "..", fs::path(temp.Path()) / "alink",
                                     fs::path(fs::path(temp.Path()).string() + "//out")})
        EXPECT_FALSE(claims.Claim(Prepared(folders, spelling), "a.png")) << spelling;
    EXPECT_TRUE(claims.Claim(Prepared(folders, out), "b.png"));
    // Names differing in case are separate claims, so "A.png" is free although "a.png" is taken.
    EXPECT_TRUE(claims.Claim(Prepared(folders, out), "A.png"));
    EXPECT_TRUE(claims.Claim(Prepared(folders, out / "sub"), "a.png"));
}

TEST(OutputClaims, EveryClaimHoldsForTheWholeRun) {
    // Enough claims that each of the store's shares has grown several times over.
    constexpr int kNames = 5000;
    // These two identities differ in the second number, and the {2, 100} claimed near the end
    // differs from the first of them in the first number. All three must count as separate
    // folders, so both numbers have to take part in the comparison.
    const FolderIdentity a{1, 100};
    const FolderIdentity b{1, 101};
    OutputClaims claims;
    for (int i = 0; i < kNames; ++i) ASSERT_TRUE(claims.Claim(a, "icon" + std::to_string(i)));
    for (int i = kNames - 1; i >= 0; --i)
        ASSERT_FALSE(claims.Claim(a, "icon" + std::to_string(i))) << i;
    for (int i = 0; i < kNames; ++i) ASSERT_TRUE(claims.Claim(b, "icon" + std::to_string(i)));
    EXPECT_TRUE(claims.Claim(FolderIdentity{2, 100}, "icon0"));
    // Refused claims must not be counted: 5000 names in one folder, the same 5000 in the other and
    // one in the third make 10001, although 15001 claims were made.
    EXPECT_EQ(claims.Count(), std::size_t(2 * kNames + 1));
}

TEST(OutputFolders, RemembersOnlyTheMadeFoldersThatMayEndEmpty) {
    TempFolder temp;
    const fs::path root = fs::path(temp.Path()) / "out";
    OutputFolders folders;
    std::size_t mostRemembered = 0;
    constexpr int kFolders = 200;
    for (int i = 0; i < kFolders; ++i) {
        // Spelt with a trailing separator, as an -o folder given that way comes.
        const fs::path folder = root / ("copy" + std::to_string(i)) / "icons" / "";
        Prepared(folders, folder);
        // This holds for 7, 57, 107 and 157, so four folders stay empty. They are not passed to
        // NoteWritten and have to be remembered until the removal at the end.
        if (i % 50 == 7) continue;  // nothing written here
        Touch(temp, fs::path("out") / ("copy" + std::to_string(i)) / "icons" / "a.png");
        // NoteWritten is given the same spelling as Prepare, trailing separator included, and has
        // to recognise the folder by it. The count is sampled right after, when the folder just
        // filled should no longer be held.
        folders.NoteWritten(folder);
        mostRemembered = std::max(mostRemembered, folders.Remembered());
    }
    // Each round makes at least a "copy" folder and an "icons" folder, so remembering them all
    // would reach about 400. The limit of 100 leaves ample room for the few that are still empty.
    EXPECT_LT(mostRemembered, std::size_t(kFolders / 2));
    folders.RemoveEmptyMadeFolders();
    for (int i = 0; i < kFolders; ++i) {
        const fs::path copy = root / ("copy" + std::to_string(i));
        // The check is on the "copy" folder, not on "icons" inside it, so removal has to go on
        // upwards from an emptied folder to the parent that was made with it.
        EXPECT_EQ(fs::exists(copy), i % 50 != 7) << copy;
    }
    EXPECT_TRUE(fs::exists(root));
}

TEST(OutputFolders, MakesWhatIsMissingAndRemovesOnlyTheEmptyFoldersItMade) {
    TempFolder temp;
    const fs::path root = fs::path(temp.Path());
    fs::create_directory(root / "old");
    Touch(temp, "file");
    OutputFolders folders;
    Prepared(folders, root / "old");
    Prepared(folders, root / "new" / "empty" / "deeper");
    Prepared(folders, root / "new" / "filled");
    // NoteWritten is not called for this folder. It must survive all the same, because what is
    // really on disk decides whether a folder is removed.
    Touch(temp, "new/filled/picture.png");
    EXPECT_TRUE(fs::is_directory(root / "new" / "empty" / "deeper"));

    const auto blocked = folders.Prepare(root / "file" / "sub");
    ASSERT_FALSE(blocked.ok());
    // The message names the whole folder asked for, not the regular file that stands in its way.
    // The extra parentheses keep the macro from splitting the braced Error at its comma.
    EXPECT_EQ(blocked.error(), (Error{ErrorCode::FileAccess, "Cannot create folder " +
                                                                 (root / "file" / "sub").string() +
                                                                 ": Not a directory"}));

    folders.RemoveEmptyMadeFolders();
    EXPECT_TRUE(fs::is_directory(root / "old")) << "was there before";
    // Both "empty" and "deeper" were made here, so the inner one has to go first for the outer one
    // to be empty. "new" stays because "filled" still holds a picture.
    EXPECT_FALSE(fs::exists(root / "new" / "empty"));
    EXPECT_TRUE(fs::exists(root / "new" / "filled" / "picture.png"));
}

std::vector<InputEntry> Walk(std::vector<std::string> inputs, bool recursive,
                             std::optional<fs::path> root) {
    InputWalker walker(std::move(inputs), recursive, std::move(root));
    // Inputs that cannot be used come back as entries with their error text set, so the list also
    // shows what was refused, in its place in the order.
    std::vector<InputEntry> entries;
    while (auto entry = walker.Next()) entries.push_back(*entry);
    return entries;
}

TEST(InputWalker, WalksFoldersDepthFirstInNameOrderAndKeepsTheLayout) {
    TempFolder temp;
    const fs::path icons = fs::path(temp.Path()) / "icons";
    // The files are made out of order, so the order has to come from the walker. "A.INFO" must be
    // found in spite of its capitals, while "notes.txt" and "sub/e.info.bak" must be left out.
    for (const char* name : {"b.info", "A.INFO", "sub/c.info", "sub/deeper/d.info", "notes.txt",
                             "sub/e.info.bak", "z.info"})
        Touch(temp, fs::path("icons") / name);
    fs::create_directory_symlink(icons / "sub", icons / "link");  // not followed

    const auto entries = Walk({icons.string()}, true, fs::path("out"));
    std::vector<std::string> paths;
    std::vector<fs::path> folders;
    for (const auto& e : entries) {
        EXPECT_TRUE(e.error.empty()) << e.path << ": " << e.error;
        paths.push_back(fs::relative(e.path, fs::path(temp.Path())).string());
        // Adding a file name and normalising makes equal folders compare equal: "out", "out/" and
        // "out/." all become "out/f".
        folders.push_back((e.outputFolder / "f").lexically_normal());
    }
    // Files and folders are sorted together: everything in "sub" comes between "b.info" and
    // "z.info". A followed link would have added c.info and d.info a second time.
    EXPECT_EQ(paths, (std::vector<std::string>{"icons/A.INFO", "icons/b.info", "icons/sub/c.info",
                                               "icons/sub/deeper/d.info", "icons/z.info"}));
    EXPECT_EQ(folders,
              (std::vector<fs::path>{"out/f", "out/f", "out/sub/f", "out/sub/deeper/f", "out/f"}));
    EXPECT_EQ(CountInputs({icons.string()}, true), entries.size());

    // Without -o every icon's pictures go beside it.
    const auto beside = Walk({icons.string()}, true, std::nullopt);
    // The size is asserted first because the next line reads index 3, the fourth entry in walking
    // order, which is d.info in sub/deeper.
    ASSERT_EQ(beside.size(), 5u);
    EXPECT_EQ(beside[3].outputFolder, icons / "sub" / "deeper");
}

// Two Workbench disks in one run: the same names on both, each disk in a folder of its own.
TEST(InputWalker, SeveralFoldersGivenEachKeepAFolderNamedAfterThem) {
    TempFolder temp;
    for (const char* name :
         {"disk1/Disk.info", "disk1/C/Dir.info", "work/disk2/Disk.info", "loose.info"})
        Touch(temp, name);
    const fs::path root(temp.Path());
    const auto outputs = [](const std::vector<InputEntry>& entries) {
        std::vector<fs::path> folders;
        for (const auto& e : entries) folders.push_back((e.outputFolder / "f").lexically_normal());
        return folders;
    };
    // However a folder is spelt, its own name is taken; a file given goes to the -o folder.
    EXPECT_EQ(outputs(Walk({(root / "disk1").string(), (root / "work/disk2/").string(),
                            (root / "loose.info").string()},
                           true, fs::path("out"))),
              (std::vector<fs::path>{"out/disk1/C/f", "out/disk1/f", "out/disk2/f", "out/f"}));
    const fs::path here = fs::current_path();
    // "." carries no name of its own, so the test enters disk1 and expects "disk1" to be found
    // out. The walk must be over before the working folder is put back, since both inputs are
    // relative to it.
    fs::current_path(root / "disk1");
    const auto dot = Walk({".", "../work/disk2"}, true, fs::path("out"));
    fs::current_path(here);
    EXPECT_EQ(outputs(dot), (std::vector<fs::path>{"out/disk1/C/f", "out/disk1/f", "out/disk2/f"}));
    // One folder given: its inside under the -o folder, as always.
    EXPECT_EQ(outputs(Walk({(root / "disk1").string(), (root / "loose.info").string()}, true,
                           fs::path("out"))),
              (std::vector<fs::path>{"out/C/f", "out/f", "out/f"}));
}

TEST(InputWalker, GivenFilesKeepTheirOrderAndAFolderNeedsRecursion) {
    TempFolder temp;
    Touch(temp, "dir/x.info");
    const std::string file = (fs::path(temp.Path()) / "dir/x.info").string();
    const std::string dir = (fs::path(temp.Path()) / "dir").string();
    // Without recursion a folder yields an entry with an error instead of being dropped, and a
    // file given twice yields two entries. Four inputs therefore give four entries, in the order
    // given.
    const auto entries = Walk({file, dir, "missing.info", file}, false, fs::path("o"));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].path, file);
    EXPECT_EQ((entries[0].outputFolder / "f").lexically_normal(), fs::path("o/f"));
    EXPECT_EQ(entries[1].error, "Is a folder; use -r to convert the icons in it");
    // A missing file is tried like any other; opening it reports the cause.
    EXPECT_EQ(entries[2].path, "missing.info");
    EXPECT_TRUE(entries[2].error.empty());
    EXPECT_EQ(entries[3].path, file);
}

TEST(MessageLines, ShowLineBreaksAsBlanksAndEscapeWhatATerminalWouldActOn) {
    EXPECT_EQ(MessageLine("a/b.info", "Unable to read icon header.\nWrong magic number."),
              "a/b.info: Unable to read icon header. Wrong magic number.\n");
    EXPECT_EQ(MessageLine("x.info", ""), "x.info: \n");
    // A name with a line break or an escape sequence stays one harmless line.
    EXPECT_EQ(MessageLine("a\nb\x1b[2J.info", "Colour icon chunk \"\x1b[2J\""),
              "a\\x0ab\\x1b[2J.info: Colour icon chunk \"\\x1b[2J\"\n");
    EXPECT_EQ(OpenFailureText(OpenIconFile("missing.info").error()),
              "Cannot open file: No such file or directory");
}

// Valid UTF-8 is shown as it is, apart from controls and direction marks; other bytes are escaped
// one at a time as \x and two hex digits. So c3 a9 passes, a lone e9 does not, and c2 9b is
// escaped although it is valid, because it encodes a control character. Overlong, surrogate and
// cut-off sequences count as bad bytes.
TEST(TerminalText, EscapesControlsBadBytesAndDirectionMarksOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain name.info", "plain name.info"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\x1b[2J\a\b\t\r\n\x7f", "\\x1b[2J\\x07\\x08\\x09\\x0d\\x0a\\x7f"},
        {"csi \xc2\x9b and latin-1 \x9b\xe9", "csi \\xc2\\x9b and latin-1 \\x9b\\xe9"},
        {"evil\xe2\x80\xaegnp.info", "evil\\xe2\\x80\\xaegnp.info"},
        {"overlong \xc0\xaf surrogate \xed\xa0\x80 cut \xe2\x82",
         "overlong \\xc0\\xaf surrogate \\xed\\xa0\\x80 cut \\xe2\\x82"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(EscapeForTerminal(text), shown) << shown;
        // A backslash: the folder separator on Windows, doubled elsewhere so that no escape can
        // be forged.
#ifdef _WIN32
    EXPECT_EQ(EscapeForTerminal("C:\\tree\\x41.info"), "C:\\tree\\x41.info");
    EXPECT_EQ(MessageLine("C:\\tree\\broken.info", "not writing C:\\out\\a.png\n"),
              "C:\\tree\\broken.info: not writing C:\\out\\a.png \n");
#else
    EXPECT_EQ(EscapeForTerminal("back\\slash \\x41"), "back\\\\slash \\\\x41");
#endif
    EXPECT_TRUE(IsUtf8("caf\xc3\xa9"));
    // In UTF-8 the byte e9 opens a sequence of three bytes, and here nothing follows it.
    EXPECT_FALSE(IsUtf8("caf\xe9"));
}

TEST(CommandLine, ReadsEveryOption) {
    std::ostringstream out, err;
    const auto parsed = ParseCommandLine(
        {"-f", "tif", "-o", "dest", "-w", "selected", "-r", "-j", "3", "-n", "-q", "a", "b"}, out,
        err);
    // The options are empty when parsing fails, so this must stop the test before they are
    // dereferenced. The parser's own message is shown as the reason.
    ASSERT_TRUE(parsed.options) << err.str();
    const Options& o = *parsed.options;
    EXPECT_EQ(o.format, ImageFormat::Tiff);
    EXPECT_EQ(o.outputFolder, "dest");
    EXPECT_EQ(o.which, Which::Selected);
    EXPECT_TRUE(o.recursive);
    EXPECT_EQ(o.jobs, 3u);
    EXPECT_TRUE(o.noClobber);
    EXPECT_TRUE(o.quiet);
    EXPECT_FALSE(o.info);
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a", "b"}));
}

TEST(CommandLine, DefaultsAreBothPicturesAsPngBesideTheInputOnAllCores) {
    std::ostringstream out, err;
    const auto parsed = ParseCommandLine({"a.info"}, out, err);
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->format, ImageFormat::Png);
    EXPECT_EQ(parsed.options->which, Which::Both);
    EXPECT_FALSE(parsed.options->outputFolder);
    // hardware_concurrency may return 0 when the number of cores is unknown; the default must
    // still be at least one worker.
    EXPECT_EQ(parsed.options->jobs, std::max(1u, std::thread::hardware_concurrency()));
}

TEST(Progress, ShowsDoneTotalRateAndTimeLeft) {
    // With nothing done there is no speed to work from, so the rate and the time left are omitted.
    // The bar has 24 cells: 5 of 10 fills 12 of them, and 1 of 7201 fills none.
    EXPECT_EQ(FormatProgress(0, 10, 0.0), "[------------------------] 0/10");
    EXPECT_EQ(FormatProgress(5, 10, 1.0),
              "[############------------] 5/10  5.0 icons/s  0:01 left");
    EXPECT_EQ(FormatProgress(10, 10, 2.0),
              "[########################] 10/10  5.0 icons/s  0:00 left");
    // One icon in one second leaves 7200 icons at one a second, which is 7200 seconds and is shown
    // with hours as 2:00:00.
    EXPECT_EQ(FormatProgress(1, 7201, 1.0),
              "[------------------------] 1/7201  1.0 icons/s  2:00:00 left");
}

TEST(Progress, DrawsNothingWhenDisabled) {
    std::ostringstream err;
    ProgressLine line(err, false, 10);
    line.Show(3, true);
    line.Clear();
    EXPECT_EQ(err.str(), "");

    ProgressLine shown(err, true, 10);
    shown.Show(3, true);
    shown.Clear();
    // rfind with position 0 matches at the start of the text or not at all, so this tests how the
    // output begins: back to the first column, erase the line, then draw the bar. The last four
    // characters checked below are the same erasing sequence, left by Clear.
    EXPECT_EQ(err.str().rfind("\r\x1b[K[", 0), 0u);
    EXPECT_EQ(err.str().substr(err.str().size() - 4), "\r\x1b[K");
}

}  // namespace
}  // namespace bitloom::cli
