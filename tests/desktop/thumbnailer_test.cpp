// The thumbnailer's command line: the arguments desktops pass, inputs as paths and file URIs,
// and what a failed run leaves behind.
#include "thumbnailer.h"
#include "file_size_limit.h"
#include "test_support.h"

#include <bitloom/export.h>
#include <bitloom/icon_pictures.h>
#include <bitloom/scale.h>

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <optional>
#include <string>
#include <vector>

namespace bitloom::thumbnailer {
namespace {

using namespace testing_support;

// Tests the thumbnailer from the parsing of its arguments, through the resolving of file URIs, to
// whole runs inside the test process. A run takes an argument list and a string for its errors,
// and returns 0 on success, 1 when the input or output fails and 2 for wrong arguments. The run
// tests work in temporary folders and look at the status, the error text and the state of the
// output file. The last test decodes the PNG files and compares their pixels with a picture built
// from the library's own steps.
TEST(ThumbnailerArguments, TakeExactlySizeInputAndOutput) {
    const std::optional<Request> request = ParseArguments({"-s", "128", "in.info", "out.png"});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->size, 128);
    EXPECT_EQ(request->input, "in.info");
    EXPECT_EQ(request->output, "out.png");

    // Both ends of the accepted range, 1 and 4096; the list below tries 0 and 4097, the nearest
    // sizes outside it.
    EXPECT_TRUE(ParseArguments({"-s", "1", "i", "o"}));
    EXPECT_TRUE(ParseArguments({"-s", "4096", "i", "o"}));
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{},
                                               {"-s", "128", "in.info"},
                                               {"-s", "128", "in.info", "out.png", "extra"},
                                               {"--size", "128", "in.info", "out.png"},
                                               {"-s", "0", "i", "o"},
                                               {"-s", "4097", "i", "o"},
                                               {"-s", "-5", "i", "o"},
                                               {"-s", "12x", "i", "o"},
                                               {"-s", "", "i", "o"},
                                               {"-s", "99999999999999999999", "i", "o"},
                                               {"-s", "128", "", "o"},
                                               {"-s", "128", "i", ""}}) {
        EXPECT_FALSE(ParseArguments(bad)) << ::testing::PrintToString(bad);
    }
}

TEST(ThumbnailerInput, FileUrisBecomePathsAndPathsStay) {
    struct Case {
        std::string input;
        std::optional<std::string> path;
    };
    // An empty optional means that the input names no local file. In the encoded case %20 becomes
    // a blank, %C3%84 the two bytes of one UTF-8 letter and %25 a percent sign, which is not
    // decoded a second time. An encoded zero byte is refused, since a path handed on as a C string
    // would end there.
    const std::vector<Case> cases = {
        {"/home/me/Disk.info", "/home/me/Disk.info"},
        {"relative/Disk.info", "relative/Disk.info"},
        {"odd:name.info", "odd:name.info"},
        {"file:///home/me/Disk.info", "/home/me/Disk.info"},
        {"file://localhost/home/me/Disk.info", "/home/me/Disk.info"},
        {"file:///a%20b/%C3%84%25.info", "/a b/\xC3\x84%.info"},
        {"file:///a%2fb", "/a/b"},
        {"file://server/share/Disk.info", std::nullopt},
        // Only "scheme://" makes a URI; anything else may be a file name.
        {"file:relative", "file:relative"},
        {"file://", std::nullopt},
        {"sftp://host/Disk.info", std::nullopt},
        {"file:///broken%2", std::nullopt},
        {"file:///broken%zz", std::nullopt},
        {"file:///zero%00byte", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(InputPath(c.input), c.path) << c.input;
}

TEST(ThumbnailerRun, BadInputSaysWhatInOneLineAndWritesNoFile) {
    TempFolder folder;
    const std::string output = folder.Path() + "/thumbnail.png";
    const std::string text = folder.Path() + "/x.info";
    WriteFile(text, "This is x.info, produced by makeinfo.\n\x1f\nFile: x.info\n");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string errors;
    };
    // The first four cases have good arguments and fail on the input, so they give status 1 and a
    // line naming that input. The last fails on the size "big" before any file matters, so it
    // gives status 2 and the usage text alone.
    const std::vector<Case> cases = {
        {{"-s", "128", text, output},
         1,
         "bitloom-thumbnailer: " + text + ": Unable to read icon header. Wrong magic number.\n"},
        {{"-s", "128", folder.Path() + "/missing.info", output},
         1,
         "bitloom-thumbnailer: " + folder.Path() +
             "/missing.info: Cannot open file: No such file or directory\n"},
        {{"-s", "128", folder.Path(), output},
         1,
         "bitloom-thumbnailer: " + folder.Path() + ": Cannot open file: Is a directory\n"},
        {{"-s", "128", "smb://host/x.info", output},
         1,
         "bitloom-thumbnailer: smb://host/x.info: not a local file\n"},
        {{"-s", "big", text, output}, 2, std::string(kUsage) + "\n"},
    };
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_EQ(thumbnailer::Run(c.arguments, errors), c.status) << c.arguments[2];
        EXPECT_EQ(errors, c.errors);
        // The cases share one output path, so a file left by one of them would make the later ones
        // fail too.
        EXPECT_FALSE(Exists(output));
    }
}

TEST(ThumbnailerRun, AFailedWriteKeepsTheFileThatWasThere) {
    TempFolder folder;
    // The icon is good here but the output's parent folder does not exist, so the failure can only
    // come from opening the output.
    const std::string output = folder.Path() + "/no such folder/thumbnail.png";
    std::string errors;
    EXPECT_EQ(thumbnailer::Run(
                  {"-s", "64", BITLOOM_SOURCE_DIR "/samples/NewIcons-new.info", output}, errors),
              1);
    EXPECT_EQ(errors.find("bitloom-thumbnailer: "), 0u);
    EXPECT_EQ(errors.back(), '\n');
    // The first line break is also the last character, so the message is exactly one line.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1);

    const std::string existing = folder.Path() + "/existing.png";
    WriteFile(existing, "old");
    // The input is a folder, so no picture can be made. That "old" survives shows that the output
    // is not emptied before there is something to write.
    EXPECT_EQ(thumbnailer::Run({"-s", "64", BITLOOM_SOURCE_DIR "/samples", existing}, errors), 1);
    EXPECT_EQ(ReadText(existing), "old");
}

// The way tumbler runs a thumbnailer: it opens the output file first, and reads the thumbnail
// back through that descriptor once the program has ended.
TEST(ThumbnailerRun, WritesIntoTheFileItIsGivenInPlace) {
    TempFolder folder;
    const std::string output = folder.Path() + "/tumbler-ABC123.png";
    // Longer than any thumbnail: what is left of it would follow the PNG file.
    WriteFile(output, std::string(300000, 'x'), std::filesystem::perms(0600));
    // Opened before the run, this descriptor stays bound to the file as it is now. Had the run put
    // a new file under the same name, the reads below would still see the 300000 filler bytes.
    const int fd = open(output.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat before {};
    ASSERT_EQ(fstat(fd, &before), 0);

    std::string errors;
    ASSERT_EQ(thumbnailer::Run(
                  {"-s", "128", BITLOOM_SOURCE_DIR "/samples/NewIcons-new.info", output}, errors),
              0)
        << errors;
    std::string seen;
    char chunk[65536];
    // Each read starts at the number of bytes already collected, so the descriptor's own position
    // plays no part. The loop ends at 0, the end of the file, or at -1 on an error.
    for (ssize_t got; (got = pread(fd, chunk, sizeof chunk, off_t(seen.size()))) > 0;)
        seen.append(chunk, std::size_t(got));
    struct stat after {};
    ASSERT_EQ(fstat(fd, &after), 0);
    close(fd);
    // The same inode and the unchanged 0600 mode show that the file was rewritten and not
    // replaced.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    EXPECT_EQ(seen.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(seen, ReadText(output));
    EXPECT_EQ(seen.find("xxxx"), std::string::npos);
}

TEST(ThumbnailerRun, AWriteThatFailsHalfWayLeavesNoPartOfTheThumbnail) {
    TempFolder folder;
    const std::string given = folder.Path() + "/given.png";
    WriteFile(given, "old");
    const std::string missing = folder.Path() + "/missing.png";
    const char* icon = BITLOOM_SOURCE_DIR "/samples/NewIcons-new.info";
    std::string givenErrors, missingErrors;
    int givenStatus = 0, missingStatus = 0;
    {
        // The limit lives only in this block, around the two runs; the checks and the reading of
        // files come after it.
        const testing::FileSizeLimit limit(100);  // a few of the thumbnail's bytes
        ASSERT_TRUE(limit.Ok());
        givenStatus = thumbnailer::Run({"-s", "128", icon, given}, givenErrors);
        missingStatus = thumbnailer::Run({"-s", "128", icon, missing}, missingErrors);
    }
    EXPECT_EQ(givenStatus, 1);
    EXPECT_EQ(givenErrors, "bitloom-thumbnailer: " + std::string(icon) +
                               ": Cannot write the output file: File too large\n");
    // The old content is already gone when the write fails, so the given file ends up empty,
    // without the first bytes of a broken PNG.
    EXPECT_EQ(ReadText(given), "");
    EXPECT_EQ(missingStatus, 1);
    // The message names the icon and not the output, so both runs must report the same text.
    EXPECT_EQ(missingErrors, givenErrors);
    // Here the run would have made the file itself, so it has to remove it again, whereas the file
    // it was given stays in place.
    EXPECT_FALSE(Exists(missing));
}

TEST(ThumbnailerRun, AnOutputThatIsNoRegularFileIsRefused) {
    TempFolder folder;
    const std::string pipe = folder.Path() + "/pipe.png";
    // A named pipe stands for outputs that can be opened by path but cannot be emptied or removed
    // like a thumbnail file.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string errors;
    // No reader holds the pipe: an open that waited for one would never return.
    EXPECT_EQ(thumbnailer::Run({"-s", "64", BITLOOM_SOURCE_DIR "/samples/NewIcons-new.info", pipe},
                               errors),
              1);
    // This is the system's text for ENXIO, which a non-blocking open for writing gives on a pipe
    // without a reader.
    EXPECT_NE(errors.find(": Cannot open the output file: No such device or address\n"),
              std::string::npos)
        << errors;
    // With a reader, it opens, and is refused unwritten.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(thumbnailer::Run({"-s", "64", BITLOOM_SOURCE_DIR "/samples/NewIcons-new.info", pipe},
                               errors),
              1);
    char byte = 0;
    // A result of 0 means the end of the data: the run wrote nothing and has closed its end. With
    // a writer still attached, this non-blocking read would give -1 instead.
    EXPECT_EQ(read(reader, &byte, 1), 0);
    close(reader);
    EXPECT_NE(errors.find(": The output is not a regular file\n"), std::string::npos) << errors;
}

// A PNG file's pixels as straight RGBA, whatever its layout; empty when it cannot be read.
std::vector<std::uint8_t> DecodedRgba(const std::string& path, int& width, int& height) {
    // libpng's simplified reader wants a zeroed structure with the version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // The format has to be set between the two read calls: PNG_IMAGE_SIZE depends on it, and RGBA
    // makes it width times height times 4 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    // The sizes are stored only after a full read, so on failure the caller keeps the values it
    // passed in.
    width = int(image.width);
    height = int(image.height);
    return pixels;
}

// Thumbnails are compressed, and hold the same pixels as the picture written uncompressed.
TEST(ThumbnailerRun, ThumbnailsAreCompactWithThePixelsOfThePicture) {
    TempFolder folder;
    for (const char* sample : {"NewIcons-new.info", "planar-Eric_Gerard-New.info"}) {
        for (const int size : {48, 256}) {
            SCOPED_TRACE(std::string(sample) + " " + std::to_string(size));
            const std::string input = std::string(BITLOOM_SOURCE_DIR "/samples/") + sample;
            const std::string output = folder.Path() + "/thumbnail.png";
            std::string errors;
            ASSERT_EQ(thumbnailer::Run({"-s", std::to_string(size), input, output}, errors), 0)
                << errors;

            // The expected picture takes the steps of reading, loading and scaling directly,
            // without the thumbnailer. The test therefore shows that the thumbnailer's output
            // agrees with these functions, not that the functions are right.
            const Result<std::vector<std::uint8_t>> bytes = ReadIconFile(input);
            ASSERT_TRUE(bytes) << bytes.error().message;
            HostPictures pictures;
            const Result<void> loaded = LoadIconPictures(*bytes, pictures);
            ASSERT_TRUE(loaded) << loaded.error().message;
            Bitmap expected;
            ASSERT_TRUE(ScaleToFit(pictures.normal, size, expected));
            const std::string stored = folder.Path() + "/stored.png";
            ASSERT_TRUE(PngEncoder(PngAlpha::Keep).EncodeToFile(stored, expected));

            int width = 0, height = 0, storedWidth = 0, storedHeight = 0;
            const auto pixels = DecodedRgba(output, width, height);
            // Two failed decodes would both be empty and compare equal, so an empty result has to
            // stop the test first.
            ASSERT_FALSE(pixels.empty());
            EXPECT_EQ(width, expected.Width());
            EXPECT_EQ(height, expected.Height());
            EXPECT_TRUE(pixels == DecodedRgba(stored, storedWidth, storedHeight));
            // A stored 256-pixel thumbnail of the NewIcon sample takes about 208 KB. A reduced
            // picture (the planar sample at 48) has many colours and compresses less.
            const std::uintmax_t gain = size == 256 ? 20 : 2;
            // Multiplying the smaller side avoids a division that would round. With a stored file
            // of about 208 KB and a gain of 20, the thumbnail must stay below roughly 10.4 KB.
            EXPECT_LT(std::filesystem::file_size(output) * gain,
                      std::filesystem::file_size(stored));
        }
    }
}

}  // namespace
}  // namespace bitloom::thumbnailer
