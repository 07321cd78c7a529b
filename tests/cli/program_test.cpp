// bitloom-convert as its users run it: the built program on temporary folders of sample
// icons and icons built byte by byte.
#include <bitloom/alpha.h>
#include <bitloom/export.h>
#include <bitloom/icon.h>
#include <bitloom/render.h>
#include <bitloom/save_dialog.h>
#include <bitloom/scale.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <icon_builder.h>
#include <newicon_builder.h>
#include <png.h>
#include <pty.h>
#include <read_whole.h>
#include <run_program_posix.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <temp_folder.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

namespace bitloom {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::Bytes;

const fs::path kSamples = BITLOOM_SAMPLES_DIR;
// This sample holds NewIcon pictures of 36 by 40 pixels beside planar images of 55 by 30, so a
// picture's size tells which of the two it came from.
const char* const kNewIconSample = "NewIcons-new.info";
const char* const kPlanarSample = "planar-Eric_Gerard-New.info";
const char* const kDrawerSample = "drawer-Roman_Patzner-check.info";

using testing::RunProgramIn;
using RunResult = testing::ProgramRun;

using testing::ReadText;
using testing::ReadWhole;

void WriteFile(const fs::path& path, const Bytes& bytes) {
    // Parent folders are made as needed, so callers can name a path in a folder that does not
    // exist yet. The file is opened in binary mode and any earlier content is replaced.
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The pointers lead into the strings of args, so args must outlive the result and stay unchanged
// while it is used. The null pointer at the end is what execv needs to find the end of the list.
std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// The lines of a text, without their line breaks.
std::vector<std::string> Lines(const std::string& text) {
    // A final line break does not start another line: "a\nb\n" and "a\nb" both give two lines, and
    // an empty text gives none. Tests can therefore compare the number of lines with the number of
    // icons.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        // Without this exit a text lacking a final line break would loop forever: npos + 1 wraps
        // round to 0 and the search would start again at the beginning.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The pictures and message boxes of one icon as the window's reader leaves them.
struct ReferenceLoad {
    // The reader is handed references to this owner and to the two bitmaps. They are members, so
    // the messages and pictures remain for the test after the reader is gone.
    testing::RecordingOwner owner;
    Bitmap unselected, selected;
    PictureSource unselectedSource = PictureSource::None;
    PictureSource selectedSource = PictureSource::None;

    explicit ReferenceLoad(const fs::path& icon) {
        testing::RecordingReader reader(owner, unselected, selected);
        reader.LoadIconFile(icon.string());
        // The reader lives only inside this constructor, so where the pictures came from has to be
        // copied out before it ends.
        unselectedSource = reader.UnselectedSource();
        selectedSource = reader.SelectedSource();
    }
};

// A save dialog that is confirmed at once with a name without extension and a file type.
class ConfirmedDialog : public SaveDialog {
public:
    ConfirmedDialog(std::string path, int fileTypeIndex)
        : path_(std::move(path)), index_(fileTypeIndex) {}
    // The titles and suggestions passed in are ignored and the same answer comes back every time.
    // The path has no extension, so the caller's save flow must add the one belonging to the file
    // type index; tests then look for a name such as "saved.png".
    SaveDialogResult Run(const std::string&, const std::string&, const std::string&) override {
        return {true, path_, index_, "", std::uint16_t(path_.size())};
    }
    // Saying yes lets one name be used for several saves in a row, as the picture format test does
    // for its four pictures.
    bool ConfirmReplace(const std::string&) override { return true; }

private:
    std::string path_;
    int index_;
};

// Each test gets a new temporary folder, and the program is started with that folder as its
// working folder. Tests can therefore pass short relative names and compare messages word for
// word, without the temporary path in them.
class ProgramTest : public ::testing::Test {
protected:
    // Runs the program in the temporary folder with standard error not a terminal.
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), BITLOOM_CONVERT);
        return RunProgramIn(dir_, std::move(args));
    }

    // Runs the program with standard error on a terminal; returns what the terminal got.
    std::string RunOnTerminal(std::vector<std::string> args) {
        // The program's path goes first because it serves both as the file to execute and as the
        // program's own argument zero.
        args.insert(args.begin(), BITLOOM_CONVERT);
        int terminal = -1;
        // forkpty returns twice. The child gets the new terminal as its standard input, output and
        // error, while the parent gets the other end in "terminal" and reads from it what the
        // program draws.
        const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        if (pid == 0) {
            // The child must not return into the test framework, so a failed step leaves through
            // _exit, which skips exit handlers and buffered output copied from the parent. 127 is
            // the shell's customary status for a command that could not be run.
            if (::chdir(dir_.c_str()) != 0) ::_exit(127);
            // Standard output is sent away so that the text read back holds what went to standard
            // error and nothing else.
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);  // only standard error stays on the terminal
            ::execv(args[0].c_str(), Argv(args).data());
            ::_exit(127);
        }
        // A terminal normally turns a line break into carriage return and line feed. Tests
        // therefore search this text for pieces instead of comparing whole lines.
        std::string seen;
        char buffer[4096];
        while (true) {
            // Reading goes on until the program has closed its end, and only then is it waited
            // for. Waiting first could hang, since a program that fills the terminal's buffer
            // blocks until somebody reads.
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got <= 0) break;  // EIO once the program has ended
            seen.append(buffer, std::size_t(got));
        }
        ::close(terminal);
        // The status is collected to clear away the finished child and is not passed on; tests
        // that care about exit statuses use Run.
        int status = 0;
        ::waitpid(pid, &status, 0);
        return seen;
    }

    fs::path CopySample(const std::string& sample, const fs::path& relative) {
        const fs::path target = dir_ / relative;
        fs::create_directories(target.parent_path());
        // Overwriting is allowed, so a test can put another sample under a name already in use.
        // The full path comes back for tests that read the file again.
        fs::copy_file(kSamples / sample, target, fs::copy_options::overwrite_existing);
        return target;
    }

    // Every file below folder, as paths relative to it.
    std::set<std::string> FilesBelow(const fs::path& folder) const {
        // Folders themselves are not listed, and a folder that does not exist makes the iterator
        // throw. Tests that expect no output folder at all therefore ask fs::exists instead. The
        // set is sorted, so the order in which files were written does not matter.
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir_ / folder))
            if (entry.is_regular_file())
                files.insert(fs::relative(entry.path(), dir_ / folder).string());
        return files;
    }

    // Members are initialised in the order they are declared, and dir_ is made from this folder's
    // path, so folder_ has to stay above it.
    testing::TempFolder folder_;
    const fs::path dir_{folder_.Path()};
};

// --- the command line ---------------------------------------------------------------

TEST_F(ProgramTest, HelpAndVersionExitCleanly) {
    const RunResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: bitloom-convert [OPTIONS] INPUT..."), std::string::npos);
    for (const char* option : {"--format", "--output", "--which", "--recursive", "--jobs",
                               "--no-clobber", "--quiet", "--alpha", "--info", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    // It reads like the manual page: the options the page describes, each with its value's
    // name, in lines a terminal shows whole, none of CLI11's notation.
    std::ifstream manual(BITLOOM_MANUAL);
    // The manual is roff source: a line ".TP" announces an entry and the line after it holds the
    // option names. "term" is set at the end of the loop body so that it applies to that next
    // line.
    std::set<std::string> described;
    bool term = false;
    for (std::string line; std::getline(manual, line);) {
        if (term) {
            // Hyphens are written as "\-" in the manual, so a long option starts with the four
            // characters "\-\-" and its name begins four further on. Dropping the remaining
            // backslashes turns "\-\-no\-clobber" into "--no-clobber". The search is repeated
            // because one line may name more than one option.
            for (std::size_t at = line.find("\\-\\-"); at != std::string::npos;
                 at = line.find("\\-\\-", at + 1)) {
                std::string name = "--";
                for (std::size_t i = at + 4; i < line.size() && line[i] != ' ' && line[i] != '"';
                     ++i) {
                    if (line[i] != '\\') name += line[i];
                }
                described.insert(name);
            }
        }
        term = line == ".TP";
    }
    // If the manual could not be opened or were laid out differently, the set would be empty and
    // the loop below would pass without checking a thing.
    ASSERT_GT(described.size(), 10u);
    for (const std::string& option : described) {
        // The blanks on both sides make sure that the whole option is found and not the beginning
        // or end of a longer one.
        EXPECT_NE(help.out.find(" " + option + " "), std::string::npos) << option;
    }
    for (const char* shown : {"-f, --format FMT ", "-o, --output DIR ", "-j, --jobs N ",
                              "--palette PAL ", "--scale N ", "-r, --recursive "}) {
        EXPECT_NE(help.out.find(shown), std::string::npos) << shown;
    }
    for (const char* notation : {"Excludes", "REQUIRED", "TEXT", "{", "=png", ":UINT", ":INT"}) {
        EXPECT_EQ(help.out.find(notation), std::string::npos) << notation << " in\n" << help.out;
    }
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 90u) << line;

    const RunResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "bitloom-convert 1.0.0\n");
}

TEST_F(ProgramTest, UsageErrorsExitWithTwoAndWriteNothing) {
    CopySample(kPlanarSample, "a.info");
    // Values are checked strictly: "PNG" in capitals is refused, and -j takes neither 0 nor 65. In
    // the case with "--sync" straight before "a.info" the file name is taken as the option's
    // value, which is not one it knows. The --info cases pair it with options about writing
    // pictures.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-f", "gif", "a.info"},
        {"-f", "PNG", "a.info"},
        {"-w", "left", "a.info"},
        {"-j", "0", "a.info"},
        {"-j", "65", "a.info"},
        {"-o", "", "a.info"},
        {"-j", "many", "a.info"},
        {"--info", "-o", "out", "a.info"},
        {"--info", "-f", "bmp", "a.info"},
        {"--info", "--alpha", "a.info"},
        {"--info", "--exact", "a.info"},
        {"--info", "--sync", "none", "a.info"},
        {"--sync", "later", "a.info"},
        {"--sync", "a.info"},
        {"--alpha", "-f", "bmp", "a.info"},
        {"--alpha", "-f", "jpg", "a.info"},
        {"--format", "tif", "--alpha", "a.info"},
        {"--bogus", "a.info"},
    };
    for (const auto& args : cases) {
        const RunResult r = Run(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_FALSE(r.err.empty()) << shown;
        // The input is the only file there before and after, so a refused command line must be
        // noticed before the first picture is written. Checking after every case shows which one
        // left something behind.
        EXPECT_EQ(FilesBelow("."), std::set<std::string>{"a.info"}) << shown;
    }
}

// --- pictures -----------------------------------------------------------------------

struct FormatCase {
    // The option's value also serves as the test's name. The index has to match the extension,
    // because the save dialog chooses the file type by the index while the test looks for the
    // saved file by the extension.
    const char* option;
    const char* extension;
    int fileTypeIndex;  // in the save dialog
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.option;
}

// ProgramTest already derives from testing::Test, so the parameter is added through
// WithParamInterface. TestWithParam would bring in Test a second time.
class PictureFormatTest : public ProgramTest, public ::testing::WithParamInterface<FormatCase> {};

// With --exact a picture written by the converter is byte for byte the file the window's
// save flow writes for the same bitmap and file type; without it, so are all but PNG files.
TEST_P(PictureFormatTest, PicturesAreTheFilesTheSaveFlowWrites) {
    const FormatCase& format = GetParam();
    for (const char* sample : {kNewIconSample, kPlanarSample}) CopySample(sample, sample);
    const RunResult r =
        Run({"-q", "--exact", "-f", format.option, "-o", "out", kNewIconSample, kPlanarSample});
    ASSERT_EQ(r.status, 0) << r.err;
    // PNG is the one format whose default files differ from the save flow's; this decides which
    // way the last comparison goes.
    const bool compactByDefault = std::string(format.option) == "png";
    const RunResult plain =
        Run({"-q", "-f", format.option, "-o", "plain", kNewIconSample, kPlanarSample});
    ASSERT_EQ(plain.status, 0) << plain.err;

    for (const char* sample : {kNewIconSample, kPlanarSample}) {
        // The reference is loaded from the same copy of the sample that the converter read, so
        // both start from identical bytes.
        const ReferenceLoad reference(dir_ / sample);
        const std::string base = fs::path(sample).stem().string();
        for (const auto& [picture, bitmap] :
             {std::pair<const char*, const Bitmap*>{"unselected", &reference.unselected},
              {"selected", &reference.selected}}) {
            ASSERT_FALSE(bitmap->Empty());
            // All pictures are saved under this one name, each replacing the one before. The
            // comparisons therefore have to come before the next round of the loop.
            ConfirmedDialog dialog((dir_ / "saved").string(), format.fileTypeIndex);
            ASSERT_TRUE(SaveImage(dialog, "Save", "Unselected", *bitmap));
            const fs::path saved = dir_ / (std::string("saved.") + format.extension);
            const fs::path written = dir_ / "out" / (base + "." + picture + "." + format.extension);
            ASSERT_TRUE(fs::exists(written)) << written;
            EXPECT_EQ(ReadWhole(written), ReadWhole(saved)) << written;
            const fs::path writtenPlain =
                dir_ / "plain" / (base + "." + picture + "." + format.extension);
            if (compactByDefault) {
                // The bytes must differ here. If they were equal, the default would be writing the
                // same file as --exact and the option would have no effect.
                EXPECT_NE(ReadWhole(writtenPlain), ReadWhole(saved)) << writtenPlain;
            } else {
                EXPECT_EQ(ReadWhole(writtenPlain), ReadWhole(saved)) << writtenPlain;
            }
        }
    }
}

// The numbers are the places of the file types in the save dialog, counted from 1. The lambda
// names each test after its option, so a failure shows "png" and not a running number.
INSTANTIATE_TEST_SUITE_P(Formats, PictureFormatTest,
                         ::testing::Values(FormatCase{"bmp", "bmp", 1}, FormatCase{"jpg", "jpg", 2},
                                           FormatCase{"png", "png", 3},
                                           FormatCase{"tif", "tif", 4}),
                         [](const auto& info) { return std::string(info.param.option); });

TEST_F(ProgramTest, RecursionKeepsTheFolderLayoutUnderTheOutputFolder) {
    CopySample(kNewIconSample, "icons/new.info");
    CopySample(kPlanarSample, "icons/sub/Tool.INFO");
    CopySample(kPlanarSample, "icons/sub/deeper/x.info");
    WriteFile(dir_ / "icons/sub/notes.txt", {'h', 'i'});

    // Neither level of out/pics exists yet, so both have to be made. The name "icons" does not
    // appear below it, because a single folder given has its inside placed straight under the
    // output folder.
    const RunResult r = Run({"-q", "-r", "-o", "out/pics", "icons"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FilesBelow("out/pics"),
              (std::set<std::string>{"new.unselected.png", "new.selected.png",
                                     "sub/Tool.unselected.png", "sub/Tool.selected.png",
                                     "sub/deeper/x.unselected.png", "sub/deeper/x.selected.png"}));
}

TEST_F(ProgramTest, WithoutOutputFolderPicturesGoBesideEachInput) {
    CopySample(kPlanarSample, "icons/sub/a.info");
    CopySample(kNewIconSample, "b.info");
    const RunResult r = Run({"-q", "-r", "icons", "b.info"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The listing includes the inputs themselves, since the pictures land in the same folders. It
    // shows as well that no other file was left there.
    EXPECT_EQ(FilesBelow("."),
              (std::set<std::string>{"icons/sub/a.info", "icons/sub/a.unselected.png",
                                     "icons/sub/a.selected.png", "b.info", "b.unselected.png",
                                     "b.selected.png"}));
}

TEST_F(ProgramTest, WhichChoosesThePictures) {
    CopySample(kPlanarSample, "a.info");
    const std::vector<std::pair<std::string, std::set<std::string>>> cases = {
        {"unselected", {"a.unselected.png"}},
        {"selected", {"a.selected.png"}},
        {"both", {"a.unselected.png", "a.selected.png"}},
    };
    for (const auto& [which, files] : cases) {
        // Each choice writes to a folder of its own, so the files of one run cannot make up for
        // files missing from the next.
        const RunResult r = Run({"-q", "-w", which, "-o", "out-" + which, "a.info"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(FilesBelow("out-" + which), files) << which;
    }
}

TEST_F(ProgramTest, NoClobberKeepsExistingFilesAndSaysSo) {
    CopySample(kPlanarSample, "a.info");
    // Four bytes that cannot be a PNG file, so a comparison tells at once whether the file was
    // replaced.
    const Bytes mine = {'m', 'i', 'n', 'e'};
    WriteFile(dir_ / "out/a.unselected.png", mine);

    const RunResult kept = Run({"-n", "-o", "out", "a.info"});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(ReadWhole(dir_ / "out/a.unselected.png"), mine);
    EXPECT_TRUE(fs::exists(dir_ / "out/a.selected.png"));
    // A kept file is not a failure: the status is 0 and the icon counts as converted, with its two
    // pictures split into one written and one kept. The kept part appears only when there is
    // something to report, as the second run's summary shows.
    EXPECT_EQ(kept.err, "1 icon: 1 converted, 0 failed; 1 file written, 1 kept\n");

    const RunResult replaced = Run({"-o", "out", "a.info"});
    EXPECT_EQ(replaced.status, 0);
    EXPECT_NE(ReadWhole(dir_ / "out/a.unselected.png"), mine);
    EXPECT_EQ(replaced.err, "1 icon: 1 converted, 0 failed; 2 files written\n");
}

TEST_F(ProgramTest, TwoInputsWithOneOutputNameAreReportedNotOverwritten) {
    CopySample(kPlanarSample, "one/x.info");
    CopySample(kNewIconSample, "two/x.info");
    // Two workers let the second icon be ready before the first. The earlier input must win all
    // the same, so the decision has to follow the order of the inputs and not the order in which
    // the work ends. The messages appear in spite of -q.
    const RunResult r = Run({"-q", "--exact", "-j", "2", "-o", "out", "one/x.info", "two/x.info"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "two/x.info: not writing out/x.unselected.png: an earlier input in this run "
              "writes it\n"
              "two/x.info: not writing out/x.selected.png: an earlier input in this run "
              "writes it\n");
    // The first input's pictures stand: the planar picture is 55 pixels wide, the
    // NewIcon picture 36.
    ConfirmedDialog dialog((dir_ / "ref").string(), 3);
    // The reference is saved from the first input with file type 3, which is PNG. Equal bytes
    // prove whose picture is in the file, which its existence alone would not.
    ASSERT_TRUE(
        SaveImage(dialog, "Save", "Unselected", ReferenceLoad(dir_ / "one/x.info").unselected));
    EXPECT_EQ(ReadWhole(dir_ / "out/x.unselected.png"), ReadWhole(dir_ / "ref.png"));
}

// An icon file with an unusual name sits where another input's picture would go: whichever
// comes first, and however the output folder is spelt, the input is not written over.
TEST_F(ProgramTest, AnOutputThatIsAnInputOfTheRunIsRefused) {
    CopySample(kPlanarSample, "Y.info");
    const fs::path icon = CopySample(kNewIconSample, "Y.unselected.png");
    // The link's target is relative to the folder holding the link, so "alink" is the temporary
    // folder itself. An output written through it would land on the input under a different
    // spelling.
    fs::create_directory_symlink(".", dir_ / "alink");
    const Bytes before = ReadWhole(icon);
    const std::vector<std::vector<std::string>> runs = {
        {"Y.unselected.png", "Y.info"},
        {"Y.info", "Y.unselected.png"},
        {"-o", "alink", "Y.info", "./Y.unselected.png"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> quiet = args;
        quiet.insert(quiet.begin(), "-q");
        const RunResult r = Run(quiet);
        EXPECT_EQ(r.status, 1);
        // The message spells the path the way the output folder was given, even though the clash
        // is found through the folder it really leads to.
        const std::string target = args[0] == "-o" ? "alink/Y.unselected.png" : "Y.unselected.png";
        EXPECT_EQ(r.err, "Y.info: not writing " + target + ": it is an input of this run\n");
        EXPECT_EQ(ReadWhole(icon), before);
        // Only the clashing picture is refused; the other one of Y.info is still written. The
        // oddly named icon is converted too, and since its name does not end in ".info" the whole
        // name becomes the base, which gives "Y.unselected.png.unselected.png".
        EXPECT_TRUE(fs::exists(dir_ / "Y.selected.png"));
        EXPECT_TRUE(fs::exists(dir_ / "Y.unselected.png.unselected.png"));
        // Removed so that the next run has to write it again for the check above to hold.
        fs::remove(dir_ / "Y.selected.png");
    }
}

// --- --alpha ---------------------------------------------------------------------------

const fs::path kTestData = BITLOOM_TEST_DATA_DIR;

using Rgba = std::array<std::uint8_t, 4>;

// A PNG file read back by libpng: its colour type and its pixels as red, green, blue, alpha.
struct PngRead {
    int colourType = -1;
    png_uint_32 width = 0, height = 0;
    std::vector<Rgba> pixels;
};

// A file that cannot be read is recorded as a failure and an empty or partly filled result is
// returned. Callers assert the size before they use pixel indexes.
PngRead ReadPng(const Bytes& file) {
    PngRead read;
    if (file.size() < 26) {
        ADD_FAILURE() << "not a PNG file";
        return read;
    }
    // The signature takes 8 bytes, the chunk's length and type 8, width and height 4 each, and the
    // bit depth 1, which puts the colour type at offset 25. It is taken from the raw file because
    // the read below converts everything to RGBA. The size check above guarantees that the byte
    // exists.
    read.colourType = file[25];  // in IHDR, after the signature and the chunk's header
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        ADD_FAILURE() << image.message;
        return read;
    }
    // The begin call fills in the format found in the file, so the wanted one has to be set after
    // it. It also has to come before PNG_IMAGE_SIZE, which works out the buffer from the format.
    image.format = PNG_FORMAT_RGBA;
    Bytes bytes(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, so the loop below can walk through the
    // bytes in steps of four. The pixel at x, y ends up at index y * width + x.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        ADD_FAILURE() << image.message;
        return read;
    }
    read.width = image.width;
    read.height = image.height;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
        read.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
    return read;
}

// Icons whose pictures mark transparency: a NewIcon with the transparency flag, a colour
// icon with ARGB pictures, a PNG icon with an alpha channel. Compact files and, with --exact,
// truecolour with alpha as the writer lays it out for the window.
TEST_F(ProgramTest, AlphaWritesTheStraightColoursAndAlphaOfPicturesThatMarkTransparency) {
    const std::vector<fs::path> icons = {kSamples / kNewIconSample,
                                         kTestData / "colour/argb-readme.info",
                                         kTestData / "colour/png-check-icon-chunk.info"};
    for (const auto& icon : icons) fs::copy_file(icon, dir_ / icon.filename());
    for (const PngLayout layout : {PngLayout::Compact, PngLayout::AsSaved}) {
        const bool exact = layout == PngLayout::AsSaved;
        // The output folder stands at index 3 of this list and is read from there when the written
        // files are looked up. Options added later have to go behind it.
        std::vector<std::string> args = {"-q", "--alpha", "-o", exact ? "exact" : "compact"};
        if (exact) args.push_back("--exact");
        for (const auto& icon : icons) args.push_back(icon.filename().string());
        const RunResult r = Run(args);
        ASSERT_EQ(r.status, 0) << r.err;

        for (const auto& icon : icons) {
            const ReferenceLoad reference(dir_ / icon.filename());
            for (const auto& [name, bitmap] :
                 {std::pair<const char*, const Bitmap*>{"unselected", &reference.unselected},
                  {"selected", &reference.selected}}) {
                const fs::path written =
                    dir_ / args[3] / (icon.stem().string() + "." + name + ".png");
                SCOPED_TRACE(written.string());
                ASSERT_TRUE(bitmap->HasAlpha());
                const Bytes file = ReadWhole(written);
                // The program's file must equal what the library's encoder gives for the same
                // bitmap and layout. The pixel checks that follow are independent of the encoder,
                // since libpng does the reading.
                EXPECT_EQ(file, *PngEncoder(PngOptions{PngAlpha::Keep, layout}).Encode(*bitmap));

                const PngRead read = ReadPng(file);
                // Colour type 6 is truecolour with alpha. The compact layout may use another type
                // for the same pixels, so it is not checked there.
                if (exact) {
                    EXPECT_EQ(read.colourType, 6);
                }
                // The sizes are asserted before the loops because these index the pixels read from
                // the file by the bitmap's own width and height.
                ASSERT_EQ(read.width, png_uint_32(bitmap->Width()));
                ASSERT_EQ(read.height, png_uint_32(bitmap->Height()));
                std::set<int> alphas;
                // The result is gathered in one flag, so a wrong picture gives one failure instead
                // of thousands.
                bool straight = true;
                for (int y = 0; y < bitmap->Height(); ++y) {
                    for (int x = 0; x < bitmap->Width(); ++x) {
                        const Rgba& pixel = read.pixels[std::size_t(y * bitmap->Width() + x)];
                        straight = straight && pixel == StraightRgba(*bitmap, x, y);
                        alphas.insert(pixel[3]);
                    }
                }
                EXPECT_TRUE(straight);
                // Transparent surroundings and an opaque body: the alpha is really there.
                EXPECT_TRUE(alphas.count(0)) << "no transparent pixel";
                EXPECT_TRUE(alphas.count(255)) << "no opaque pixel";
            }
        }
    }
}

TEST_F(ProgramTest, AlphaMakesColourZeroOfClassicPicturesTransparentAndKeepsTheOthers) {
    CopySample(kPlanarSample, "planar.info");
    CopySample(kDrawerSample, "drawer.info");
    fs::copy_file(kTestData / "desktop/classic-def_file.info", dir_ / "file.info");
    // The files written without --alpha serve as the reference: they show the colours of every
    // pixel before any is made transparent.
    ASSERT_EQ(Run({"-q", "-o", "plain", "planar.info", "drawer.info", "file.info"}).status, 0);
    const RunResult r = Run(
        {"-q", "-f", "png", "--alpha", "-o", "alpha", "planar.info", "drawer.info", "file.info"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(FilesBelow("plain"), FilesBelow("alpha"));
    std::size_t transparent = 0;
    for (const auto& file : FilesBelow("plain")) {
        SCOPED_TRACE(file);
        const PngRead plain = ReadPng(ReadWhole(dir_ / "plain" / file));
        const PngRead alpha = ReadPng(ReadWhole(dir_ / "alpha" / file));
        ASSERT_EQ(alpha.pixels.size(), plain.pixels.size());
        std::set<int> alphas;
        for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
            // Colour 0 of the eight colours is the mid grey; only it becomes transparent, and
            // always where it touches the border.
            const Rgba& shown = plain.pixels[i];
            // The grey is recognised by its shown colour, because the files hold no record of the
            // icon's colour numbers.
            const bool colourZero = shown[0] == 149 && shown[1] == 149 && shown[2] == 149;
            // Turns the running index back into a position: in a picture 55 pixels wide, index 60
            // is x 5, y 1.
            const png_uint_32 x = png_uint_32(i) % plain.width, y = png_uint_32(i) / plain.width;
            const bool border = x == 0 || y == 0 || x + 1 == plain.width || y + 1 == plain.height;
            // Grey pixels inside the drawing may come out either way, so a transparent one is
            // accepted without comparing its colour. Everything else, including grey that stayed
            // opaque, must be unchanged.
            if (!colourZero || alpha.pixels[i][3] != 0) {
                ASSERT_EQ(alpha.pixels[i], shown) << i;
            }
            if (colourZero && border) {
                ASSERT_EQ(alpha.pixels[i][3], 0) << i;
            }
            alphas.insert(alpha.pixels[i][3]);
        }
        // A set counts a value as 0 or 1, so this adds up the files that have a transparent pixel,
        // not the pixels.
        transparent += alphas.count(0);
    }
    // At least one of the samples has background around its drawing.
    EXPECT_GT(transparent, 0u);
}

// --- rendering choices ------------------------------------------------------------------

TEST_F(ProgramTest, ScaleAndFitGiveThePictureSizesAskedFor) {
    CopySample(kPlanarSample, "a.info");
    ASSERT_EQ(Run({"-q", "-w", "unselected", "-o", "one", "a.info"}).status, 0);
    // The unscaled picture is the measure for all cases: the expected sizes are multiples of its
    // size, and its pixels are what the enlargements are compared with.
    const PngRead one = ReadPng(ReadWhole(dir_ / "one/a.unselected.png"));
    struct Case {
        std::vector<std::string> option;
        png_uint_32 width, height;
    };
    // The expected size comes from the library's own FitIntoBox, so this checks that the program
    // applies it. The case with 20 also states the width outright, because the picture is wider
    // than it is high and its width fills the box.
    const FitSize fit = FitIntoBox(int(one.width), int(one.height), 128);
    const std::vector<Case> cases = {
        {{"--scale", "1"}, one.width, one.height},
        {{"--scale", "3"}, 3 * one.width, 3 * one.height},
        {{"--scale", "16"}, 16 * one.width, 16 * one.height},
        {{"--fit", "128"}, png_uint_32(fit.width), png_uint_32(fit.height)},
        {{"--fit", "20"}, 20, png_uint_32(FitIntoBox(int(one.width), int(one.height), 20).height)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option[0] + " " + c.option[1]);
        std::vector<std::string> args = {"-q", "-w", "unselected", "-o", "scaled"};
        args.insert(args.end(), c.option.begin(), c.option.end());
        args.push_back("a.info");
        const RunResult r = Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const PngRead read = ReadPng(ReadWhole(dir_ / "scaled/a.unselected.png"));
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        // Whole-number enlargements repeat every pixel of the picture.
        if (c.option[0] == "--scale") {
            // With factor 3 the pixel at x 7, y 4 must equal the original at x 2, y 1: integer
            // division maps every block of 3 by 3 pixels to the one it was made from.
            const png_uint_32 factor = c.width / one.width;
            for (png_uint_32 y = 0; y < read.height; ++y)
                for (png_uint_32 x = 0; x < read.width; ++x)
                    ASSERT_EQ(read.pixels[y * read.width + x],
                              one.pixels[(y / factor) * one.width + x / factor]);
        }
    }
    // Factors 1 and 16 were accepted above, so 0 and 17 are the first values outside the range at
    // either end. The other cases are an empty box, two sizes asked for at once, and a size
    // together with --info, which writes no pictures.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--scale", "0"},
                                                {"--scale", "17"},
                                                {"--fit", "0"},
                                                {"--scale", "2", "--fit", "64"},
                                                {"--info", "--scale", "2"}}) {
        std::vector<std::string> args = bad;
        args.push_back("a.info");
        EXPECT_EQ(Run(args).status, 2) << bad[0] << " " << bad[1];
    }
}

// An enlargement past the largest picture there may be is said once for its icon, and none
// of that icon's pictures is written, not even the small one; the other icons are converted.
TEST_F(ProgramTest, AnEnlargementTooLargeToMakeIsSaidOnceAndTheIconIsNotWritten) {
    // The non-zero selectRender announces a second image, which is the small one appended below.
    // The first is a header without picture data; enlarged 16 times it would measure 16384 by
    // 16384.
    Bytes big = testing::IconHeader({.selectRender = 0x3000});
    testing::Append(big, testing::ImageHeader(1024, 1024, 0, 1));  // 16 times: past the limit
    testing::Append(big, testing::SolidImage(4, 2, 1));
    WriteFile(dir_ / "big.info", big);
    CopySample(kPlanarSample, "a.info");
    const RunResult r = Run({"--scale", "16", "-o", "out", "a.info", "big.info"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "big.info: Out of memory creating bitmap.\n"
              "2 icons: 1 converted, 1 failed; 2 files written\n");
    // The small second picture would fit even when enlarged, so its absence shows that the icon is
    // given up as a whole.
    EXPECT_EQ(FilesBelow("out"), (std::set<std::string>{"a.selected.png", "a.unselected.png"}));
}

// The pictures the window would save, read back with libpng from the compact files the
// converter writes by default and from the --exact files: the same pixels, in far fewer
// bytes. Planar, NewIcon, colour with transparency and ARGB pictures, with and without
// --alpha.
TEST_F(ProgramTest, CompactPngFilesReadBackAsTheExactOnes) {
    const std::vector<fs::path> icons = {kSamples / kPlanarSample, kSamples / kNewIconSample,
                                         kTestData / "colour/imag-alternative-new.info",
                                         kTestData / "colour/argb-readme.info"};
    std::vector<std::string> names;
    for (const auto& icon : icons) {
        fs::copy_file(icon, dir_ / icon.filename());
        names.push_back(icon.filename().string());
    }
    // The string is used both as the option and as the end of the folder names, which gives
    // "compact" and "compact--alpha". When empty it is not added to the arguments, since an empty
    // argument would be read as an input.
    for (const std::string alpha : {"", "--alpha"}) {
        SCOPED_TRACE(alpha);
        std::vector<std::string> compactArgs = {"-q", "-o", "compact" + alpha};
        std::vector<std::string> exactArgs = {"-q", "--exact", "-o", "exact" + alpha};
        for (auto* args : {&compactArgs, &exactArgs}) {
            if (!alpha.empty()) args->push_back(alpha);
            args->insert(args->end(), names.begin(), names.end());
        }
        ASSERT_EQ(Run(compactArgs).status, 0);
        ASSERT_EQ(Run(exactArgs).status, 0);
        const auto files = FilesBelow("exact" + alpha);
        // Four icons with two pictures each make eight files. Checking the number keeps the loop
        // below from passing on an empty or incomplete folder.
        ASSERT_EQ(files.size(), 2 * icons.size());
        ASSERT_EQ(FilesBelow("compact" + alpha), files);
        std::size_t compactBytes = 0, exactBytes = 0;
        for (const auto& file : files) {
            const Bytes compact = ReadWhole(dir_ / ("compact" + alpha) / file);
            const Bytes exact = ReadWhole(dir_ / ("exact" + alpha) / file);
            compactBytes += compact.size();
            exactBytes += exact.size();
            const PngRead compactRead = ReadPng(compact), exactRead = ReadPng(exact);
            EXPECT_EQ(compactRead.width, exactRead.width) << file;
            EXPECT_EQ(compactRead.height, exactRead.height) << file;
            EXPECT_TRUE(compactRead.pixels == exactRead.pixels) << file;
        }
        // The sizes are added up over all files before comparing, so the demand is that the
        // compact set as a whole takes less than a third of the bytes, not that every single
        // picture does.
        EXPECT_LT(compactBytes * 3, exactBytes);
    }
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--scale", "0"},
                                                {"--scale", "17"},
                                                {"--fit", "0"},
                                                {"--scale", "2", "--fit", "64"},
                                                {"--info", "--scale", "2"}}) {
        std::vector<std::string> args = bad;
        args.push_back("a.info");
        EXPECT_EQ(Run(args).status, 2) << bad[0] << " " << bad[1];
    }
}

TEST_F(ProgramTest, AMissingLayerWritesNothingAndSaysSoOnceUnlessQuiet) {
    CopySample(kPlanarSample, "a.info");
    CopySample(kNewIconSample, "n.info");
    RunResult r = Run({"--layer", "newicon", "-o", "out", "a.info", "n.info"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The note is searched for because the summary follows it on standard error. The icon that has
    // the layer must get no note of its own, which the next check covers.
    EXPECT_NE(r.err.find("a.info: no newicon pictures; nothing written\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("n.info:"), std::string::npos) << r.err;
    EXPECT_EQ(FilesBelow("out"), (std::set<std::string>{"n.selected.png", "n.unselected.png"}));
    r = Run({"-q", "--layer", "colour", "-o", "quiet", "a.info"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // When nothing is written, no output folder may be left behind either.
    EXPECT_FALSE(fs::exists(dir_ / "quiet"));
}

// An icon with none of the pictures asked for is not converted: it gets a note, is counted on
// its own, and the run still succeeds. A selected planar picture with PlanePick 0 is a picture.
TEST_F(ProgramTest, AnIconWithNothingOfWhatWasAskedIsNotCountedConverted) {
    // The builder's defaults give an icon with one image and no selected one, so asking for the
    // selected picture finds nothing.
    WriteFile(dir_ / "single.info", testing::BuildIcon({}));
    WriteFile(dir_ / "onoff.info",
              testing::BuildIcon({.selected = testing::ImageHeader(4, 2, 1, 0, 1)}));
    RunResult r =
        Run({"--layer", "classic", "-w", "selected", "-o", "out", "single.info", "onoff.info"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The icon is counted apart from the converted and the failed ones, and the two counts add up
    // to the two icons. The part "with nothing to write" appears only when there is such an icon;
    // the summaries of other tests do not have it.
    EXPECT_EQ(Lines(r.err), (std::vector<std::string>{
                                "single.info: no selected picture; nothing written",
                                "2 icons: 1 converted, 1 with nothing to write, 0 failed; 1 file "
                                "written"}));
    EXPECT_EQ(FilesBelow("out"), (std::set<std::string>{"onoff.selected.png"}));

    r = Run({"-q", "-w", "selected", "-o", "quiet", "single.info"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    r = Run({"--layer", "newicon", "-o", "none", "single.info"});
    EXPECT_EQ(Lines(r.err).back(),
              "1 icon: 0 converted, 1 with nothing to write, 0 failed; 0 "
              "files written");
}

TEST_F(ProgramTest, APaletteFileThatCannotBeUsedIsAUsageError) {
    CopySample(kPlanarSample, "a.info");
    { std::ofstream(dir_ / "bad.gpl") << "GIMP Palette\n1 2\n"; }
    // A value that is not a palette's name is opened as a file. That is why "WB13" ends with the
    // same words as the missing file, while the file that does open is refused with the number of
    // the line at fault.
    const struct {
        const char* value;
        const char* text;
    } cases[] = {
        {"bad.gpl", "bad.gpl: line 2: a colour is three numbers 0 to 255 (red, green, blue)"},
        {"missing.gpl", "missing.gpl: No such file or directory"},
        {"WB13", "WB13: No such file or directory"},
    };
    for (const auto& c : cases) {
        const RunResult r = Run({"--palette", c.value, "-o", "out", "a.info"});
        EXPECT_EQ(r.status, 2) << c.value;
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    }
    // The palette has to be read before any output is prepared; otherwise the folder would exist
    // after a run that was refused.
    EXPECT_FALSE(fs::exists(dir_ / "out"));
    { std::ofstream(dir_ / "red.gpl") << "GIMP Palette\n255 0 0 red\n"; }
    // The palette holds a single colour, and the whole picture must come out in it, whatever
    // colour numbers its pixels have.
    const RunResult r =
        Run({"-q", "--palette", "red.gpl", "-w", "unselected", "-o", "out", "a.info"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Rgba& pixel : ReadPng(ReadWhole(dir_ / "out/a.unselected.png")).pixels)
        ASSERT_EQ(pixel, (Rgba{255, 0, 0, 255}));
}

TEST_F(ProgramTest, InfoReportsRevisionHighlightAndLayers) {
    CopySample(kNewIconSample, "n.info");
    const RunResult r = Run({"--info", "n.info"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto info = nlohmann::json::parse(r.out);
    EXPECT_TRUE(info["revision"].is_number());
    // The expected name is worked out from the flags in the same output, so the test holds for
    // whatever highlight mode the sample has, as long as the two fields agree.
    EXPECT_EQ(info["highlight"], HighlightModeName(HighlightFromFlags(info["gadget_flags"])));
    EXPECT_TRUE(info["auto_palette"] == "magicwb" || info["auto_palette"] == "wb13");
    const auto& layers = info["layers"];
    // An icon has one classic layer picture, or two when its selected image is there; the count is
    // taken from the "images" part of the same line. The index below needs at least one.
    ASSERT_EQ(layers["classic"].size(), info["images"]["selected"].is_null() ? 1u : 2u);
    EXPECT_EQ(layers["classic"][0]["width"], info["images"]["unselected"]["width"]);
    ASSERT_EQ(layers["newicon"].size(), 2u);
    EXPECT_EQ(layers["newicon"][0]["width"], info["newicon"]["IM1"]["width"]);
    EXPECT_EQ(layers["colour"].size(), 0u);
}

TEST_F(ProgramTest, AlphaWithAnotherFormatThanPngSaysWhy) {
    CopySample(kNewIconSample, "a.info");
    const RunResult r = Run({"--alpha", "-f", "jpg", "a.info"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--alpha: only PNG files get an alpha channel, so it cannot be used "
                         "with -f jpg"),
              std::string::npos)
        << r.err;
}

// --- messages and exit statuses -------------------------------------------------------

Bytes WrongMagic() {
    // All other fields keep the builder's defaults, so the magic number is the one reason for the
    // load to fail.
    testing::HeaderFields header;
    header.magic = 0x10E3;
    return testing::BuildIcon({.header = header});
}

// An icon whose second NewIcon picture runs out of data: the window shows "Ran out of
// tooltype data".
Bytes SecondNewIconRunsOut() {
    testing::NewIconPicture picture;
    // Six numbers are two colours of red, green and blue, which the pixels below refer to as 0 and
    // 1.
    picture.palette = {255, 0, 0, 0, 0, 255};
    picture.pixels = {0, 1, 1, 0, 1, 0};
    std::vector<std::string> lines = testing::NewIconLines("IM1=", picture);
    std::vector<std::string> second = testing::NewIconLines("IM2=", picture);
    // The first picture's lines stay whole and the second loses its last one, so loading gets
    // through IM1 and stops in the middle of IM2.
    second.pop_back();  // the pixel line
    lines.insert(lines.end(), second.begin(), second.end());
    return testing::BuildIcon({.selected = testing::SolidImage(2, 2, 3), .toolTypes = lines});
}

// The selected image is cut short and a default tool is announced: the selected picture
// stays empty and the string reader shows its box.
Bytes SelectedImageCutShort() {
    // Without tool types, the announced default tool is the one string to be read after the
    // images. The cut leaves no bytes for it, not even for its length.
    Bytes bytes = testing::BuildIcon({.selected = testing::SolidImage(16, 16, 2),
                                      .hasDefaultTool = true,
                                      .hasToolTypes = false});
    bytes.resize(78 + 28 + 20 + 10);  // header, first image, selected header, 10 data bytes
    return bytes;
}

Bytes IllegalFirstNewIconSize() {
    // In a C++ string a \x escape runs on for as long as hex digits follow. Here "!" ends it; a
    // digit or a letter from a to f put in that place would become part of the escape.
    return testing::BuildIcon({.toolTypes = {"IM1=B\x81!!\"", "IM1=     "}});
}

TEST_F(ProgramTest, MessagesGoToStandardErrorAndEveryOtherInputIsStillConverted) {
    WriteFile(dir_ / "bad.info", WrongMagic());
    WriteFile(dir_ / "empty.info", {});
    CopySample(kPlanarSample, "good.info");
    fs::create_directory(dir_ / "folder.info");
    // Three workers share five inputs that need very different amounts of work, yet the messages
    // below must come in the order of the arguments.
    const RunResult r =
        Run({"-j", "3", "bad.info", "missing.info", "good.info", "empty.info", "folder.info"});
    EXPECT_EQ(r.status, 1);
    // Each failing input gives one line, with the line break inside a message shown as a blank.
    // The folder is refused although its name ends in ".info". Four failures make the status 1 but
    // do not keep the good icon's two pictures from being written.
    EXPECT_EQ(r.err,
              "bad.info: Unable to read icon header. Wrong magic number.\n"
              "missing.info: Cannot open file: No such file or directory\n"
              "empty.info: Unable to read icon header\n"
              "folder.info: Is a folder; use -r to convert the icons in it\n"
              "5 icons: 1 converted, 4 failed; 2 files written\n");
    EXPECT_TRUE(fs::exists(dir_ / "good.unselected.png"));
    EXPECT_TRUE(fs::exists(dir_ / "good.selected.png"));
    EXPECT_FALSE(fs::exists(dir_ / "bad.unselected.png"));
}

TEST_F(ProgramTest, PicturesStandingAfterAFailedLoadAreWrittenEmptyOnesAreNot) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::string err;
        std::set<std::string> written;
    };
    const std::vector<Case> cases = {
        {"runs_out.info",
         SecondNewIconRunsOut(),
         "in/runs_out.info: Ran out of tooltype data\n",
         {"runs_out.unselected.png", "runs_out.selected.png"}},
        {"cut.info",
         SelectedImageCutShort(),
         "in/cut.info: Unable to read string length.\n",
         {"cut.unselected.png"}},
        {"no_selected.info", testing::BuildIcon({}), "", {"no_selected.unselected.png"}},
    };
    // A message makes the status 1 even when every picture could be written. An icon that simply
    // has no selected image gives neither a message nor a failure, so its status is 0.
    for (const auto& c : cases) {
        WriteFile(dir_ / "in" / c.name, c.bytes);
        const RunResult r = Run({"-q", "-o", "out", (fs::path("in") / c.name).string()});
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(FilesBelow("out"), c.written) << c.name;
        // The cases share one output folder, so it is emptied to keep one case's pictures out of
        // the next one's listing.
        fs::remove_all(dir_ / "out");
    }
}

TEST_F(ProgramTest, AWriteThatFailsIsReportedAndTheRunGoesOn) {
    CopySample(kPlanarSample, "a.info");
    CopySample(kNewIconSample, "b.info");
    fs::create_directory(dir_ / "a.unselected.png");  // in the way of a.info's first picture
    const RunResult r = Run({"-j", "2", "a.info", "b.info"});
    EXPECT_EQ(r.status, 1);
    // The icon counts as failed, yet its other picture is still written and counted: one from
    // a.info and two from b.info make three files.
    EXPECT_EQ(r.err,
              "a.info: Opening a.unselected.png failed: Is a directory\n"
              "2 icons: 1 converted, 1 failed; 3 files written\n");
    EXPECT_TRUE(fs::exists(dir_ / "a.selected.png"));
    EXPECT_TRUE(fs::exists(dir_ / "b.unselected.png"));
    EXPECT_TRUE(fs::exists(dir_ / "b.selected.png"));

    // An output folder that cannot be made (a regular file stands where it should be): said
    // once, and the run stops there.
    WriteFile(dir_ / "blocker", {'x'});
    const RunResult blocked = Run({"-o", "blocker/out", "a.info", "b.info"});
    EXPECT_EQ(blocked.status, 1);
    // The message starts with the program's name because no single input is to blame. The summary
    // shows 0 icons although two were given, since the run ends before one is counted.
    EXPECT_EQ(blocked.err,
              "bitloom-convert: Cannot create folder blocker/out: Not a directory; stopped\n"
              "0 icons: 0 converted, 0 failed; 0 files written\n");
}

// Two disks in one run, with icons of the same names: each disk keeps its own folder.
TEST_F(ProgramTest, SeveralFoldersGivenWithRecursionEachGetTheirOwnOutputFolder) {
    CopySample(kPlanarSample, "disk1/Disk.info");
    CopySample(kPlanarSample, "disk1/Tools/Clock.info");
    CopySample(kNewIconSample, "disk2/Disk.info");
    // One folder is given with a trailing separator and one without; both must be named after
    // their last part, "disk1" and "disk2".
    const RunResult r = Run({"-q", "--exact", "-r", "-o", "out", "disk1", "disk2/"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        FilesBelow("out"),
        (std::set<std::string>{"disk1/Disk.selected.png", "disk1/Disk.unselected.png",
                               "disk1/Tools/Clock.selected.png", "disk1/Tools/Clock.unselected.png",
                               "disk2/Disk.selected.png", "disk2/Disk.unselected.png"}));
    // Both disks have a Disk.info, made from different samples. Comparing with disk2's own picture
    // shows that the contents went to the right folder and not just the names.
    ConfirmedDialog dialog((dir_ / "ref").string(), 3);
    ASSERT_TRUE(SaveImage(dialog, "Save", "Unselected",
                          ReferenceLoad(dir_ / "disk2/Disk.info").unselected));
    EXPECT_EQ(ReadWhole(dir_ / "out/disk2/Disk.unselected.png"), ReadWhole(dir_ / "ref.png"));
}

TEST_F(ProgramTest, ProgressOnlyOnATerminalAndNeverWithQuiet) {
    CopySample(kPlanarSample, "a.info");
    CopySample(kNewIconSample, "b.info");
    const RunResult piped = Run({"a.info", "b.info"});
    EXPECT_EQ(piped.err, "2 icons: 2 converted, 0 failed; 4 files written\n");

    // The bar's final state and the rate are looked for, then the summary. Earlier states of the
    // bar depend on timing and are not checked.
    const std::string terminal = RunOnTerminal({"-o", "t1", "a.info", "b.info"});
    EXPECT_NE(terminal.find("] 2/2"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("icons/s"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("2 icons: 2 converted, 0 failed; 4 files written"), std::string::npos);

    const std::string quiet = RunOnTerminal({"-q", "-o", "t2", "a.info", "b.info"});
    // Quiet leaves out the summary as well as the bar, so a run without problems prints nothing at
    // all.
    EXPECT_EQ(quiet, "");
}

// --- --info ---------------------------------------------------------------------------

// Each line of --info carries exactly the boxes and pictures of the window's own load.
void ExpectMatchesTheWindow(const json& line, const fs::path& icon) {
    const ReferenceLoad reference(icon);
    // The expected array is built from the messages recorded by a load in this process. It stays
    // an empty array for an icon without messages, so the program has to print an empty list there
    // and not null.
    json boxes = json::array();
    for (const auto& m : reference.owner.messages)
        boxes.push_back({{"caption", "Bitloom Error"}, {"text", m.text}});
    EXPECT_EQ(line["messages"], boxes) << icon;
    const auto picture = [](const Bitmap& b, PictureSource s) {
        // Size and source are compared as one object, so an extra or missing field in the
        // program's output fails as well.
        return json{{"width", b.Width()}, {"height", b.Height()}, {"source", PictureSourceName(s)}};
    };
    EXPECT_EQ(line["unselected"], picture(reference.unselected, reference.unselectedSource))
        << icon;
    EXPECT_EQ(line["selected"], picture(reference.selected, reference.selectedSource)) << icon;
}

TEST_F(ProgramTest, InfoGivesTheWindowsMessagesAndPicturesForGoodAndBrokenIcons) {
    struct Case {
        std::string name;
        Bytes bytes;
        std::vector<std::string> texts;  // the boxes, spelt out
    };
    const std::vector<Case> cases = {
        {kNewIconSample, ReadWhole(kSamples / kNewIconSample), {}},
        {kPlanarSample, ReadWhole(kSamples / kPlanarSample), {}},
        {kDrawerSample, ReadWhole(kSamples / kDrawerSample), {}},
        {"bad.info", WrongMagic(), {"Unable to read icon header.\nWrong magic number."}},
        {"empty.info", {}, {"Unable to read icon header"}},
        {"size.info", IllegalFirstNewIconSize(), {"Illegal NewIcon size."}},
        {"runs_out.info", SecondNewIconRunsOut(), {"Ran out of tooltype data"}},
        {"cut.info", SelectedImageCutShort(), {"Unable to read string length."}},
    };
    std::vector<std::string> args = {"--info", "-j", "4"};
    // Inputs are given in the order of the table, so line i of the output belongs to case i. The
    // size assertion below must hold before the lines are indexed.
    for (const auto& c : cases) {
        WriteFile(dir_ / c.name, c.bytes);
        args.push_back(c.name);
    }
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 1);
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), cases.size()) << r.out;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const json line = json::parse(lines[i]);
        EXPECT_EQ(line["path"], cases[i].name);
        ExpectMatchesTheWindow(line, dir_ / cases[i].name);
        std::vector<std::string> texts;
        for (const auto& m : line["messages"]) {
            EXPECT_EQ(m["caption"], "Bitloom Error");
            texts.push_back(m["text"]);
        }
        // The comparison with the reference load would still pass if both sides changed in the
        // same way. The texts written out in the table pin the actual words.
        EXPECT_EQ(texts, cases[i].texts) << cases[i].name;
    }
    // The three samples load without a message and the five built icons give one each, which is
    // also why the status is 1.
    EXPECT_EQ(r.err, "8 icons inspected: 3 loaded without a message, 5 with messages or errors\n");
}

// A NewIcon header the load refuses is never reported as valid in the same line, and one it
// accepts always is.
TEST_F(ProgramTest, InfoAgreesWithTheLoadOnWhetherANewIconHeaderIsValid) {
    // One column drives both checks: a message means that the load refuses the header and that
    // header_valid must be false; a null pointer means no message and true.
    const struct {
        const char* name;
        const char* header;
        const char* message;  // nullptr: the load accepts the header
    } cases[] = {
        {"width0.info", "IM1=B!\"!\"", "Illegal NewIcon size."},
        {"height0.info", "IM1=B\"!!\"", "Illegal NewIcon size."},
        {"palette0.info", "IM1=B\"\"!!", "Illegal NewIcon palette size."},
        {"width96.info", "IM1=B\x81\"!\"", "Illegal NewIcon size."},
        {"accepted.info", "IM1=B\"\"!\"", nullptr},
    };
    std::vector<std::string> args = {"--info", "-q"};
    for (const auto& c : cases) {
        // A one-pixel picture of one colour: three palette characters and one pixel character.
        WriteFile(dir_ / c.name,
                  testing::BuildIcon({.toolTypes = {std::string(c.header) + "    ", "IM1= "}}));
        args.push_back(c.name);
    }
    const auto lines = Lines(Run(args).out);
    // The sizes must agree before the loop, which uses the same index for the output lines and the
    // table.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const json line = json::parse(lines[i]);
        const json expected =
            cases[i].message
                ? json::array({{{"caption", "Bitloom Error"}, {"text", cases[i].message}}})
                : json::array();
        EXPECT_EQ(line["messages"], expected) << cases[i].name;
        // The flag and the messages stand in the same line of output but are compared with the
        // table separately, so a disagreement between them fails for the header concerned.
        EXPECT_EQ(line["newicon"]["IM1"]["header_valid"], cases[i].message == nullptr)
            << cases[i].name;
    }
}

TEST_F(ProgramTest, InfoDescribesWhatIsInsideTheIcon) {
    CopySample(kNewIconSample, "new.info");
    CopySample(kDrawerSample, "drawer.info");
    const RunResult r = Run({"--info", "-q", "new.info", "drawer.info"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u);

    const json newIcon = json::parse(lines[0]);
    EXPECT_EQ(newIcon["unselected"]["source"], "newicon");
    EXPECT_EQ(newIcon["selected"]["source"], "newicon");
    EXPECT_EQ(newIcon["icon_type"], "project");
    EXPECT_TRUE(newIcon["default_tool"].is_null());
    EXPECT_EQ(newIcon["tooltypes"].size(), 3u);
    EXPECT_EQ(newIcon["tooltypes"][2], "*** DON'T EDIT THE FOLLOWING LINES!! ***");
    // The count covers the picture data too: the 3 tool types listed above and 6 lines for each of
    // the two NewIcon pictures make 15. The list leaves the picture lines out.
    EXPECT_EQ(newIcon["tooltype_count"], 15);
    for (const char* prefix : {"IM1", "IM2"}) {
        EXPECT_EQ(newIcon["newicon"][prefix]["width"], 36);
        EXPECT_EQ(newIcon["newicon"][prefix]["height"], 40);
        EXPECT_EQ(newIcon["newicon"][prefix]["palette_size"], 11);
        EXPECT_EQ(newIcon["newicon"][prefix]["lines"], 6);
    }
    for (const char* picture : {"unselected", "selected"}) {
        // These are the planar images, which are described with their own size even though the
        // NewIcon pictures are the ones in use.
        EXPECT_EQ(newIcon["images"][picture]["width"], 55);
        EXPECT_EQ(newIcon["images"][picture]["height"], 30);
        EXPECT_EQ(newIcon["images"][picture]["depth"], 3);
    }

    const json drawer = json::parse(lines[1]);
    EXPECT_EQ(drawer["unselected"]["source"], "planar");
    EXPECT_TRUE(drawer["drawer"].is_object());
    // An icon without NewIcon data still has the "newicon" object; its entries are null, so a
    // reader of the output can look them up without testing for the object first.
    EXPECT_TRUE(drawer["newicon"]["IM1"].is_null());
}

TEST_F(ProgramTest, InfoKeepsInputOrderWithManyWorkers) {
    const std::vector<const char*> samples = {kNewIconSample, kPlanarSample, kDrawerSample};
    std::vector<std::string> args = {"--info", "-q", "-j", "8"};
    std::vector<std::string> expected;
    for (int i = 0; i < 60; ++i) {
        // A mix of sizes so that workers finish out of order.
        const std::string name = "icon" + std::to_string((i * 37) % 60) + ".info";
        CopySample(samples[std::size_t(i) % samples.size()], name);
        args.push_back(name);
        expected.push_back(name);
    }
    // The missing file comes last, so the line kept in "last" after the loop is the one with the
    // error.
    args.push_back("missing.info");
    expected.push_back("missing.info");
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> paths;
    json last;
    for (const auto& line : Lines(r.out)) {
        last = json::parse(line);
        paths.push_back(last["path"]);
    }
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(last["error"], "Cannot open file: No such file or directory");
    // An input that cannot be opened still gets a full line in its place, with both the error and
    // the picture fields, so the output has one line for each input.
    EXPECT_EQ(last["unselected"]["source"], "none");
}

TEST_F(ProgramTest, InfoWithoutMessagesExitsCleanly) {
    CopySample(kNewIconSample, "a.info");
    CopySample(kPlanarSample, "dir/b.info");
    const RunResult r = Run({"--info", "-r", "a.info", "dir"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 2u);
    // The path is given as it was reached, the folder argument followed by the name in it, and the
    // folder's icons come after the file named before it.
    EXPECT_EQ(json::parse(Lines(r.out)[1])["path"], "dir/b.info");
}

}  // namespace
}  // namespace bitloom
