// The file type table, the dialog's filter and the extension fix-up.
#include <bitloom/export.h>
#include <bitloom/save_dialog.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace bitloom {
namespace {

// Walks the one-based indexes 1 to 4 and checks each FileTypes() row field by field, then checks
// that lookup by format leads back to the same row.
TEST(FileTypesTest, TableListsTheFourTypesInDialogOrder) {
    struct Expected {
        ImageFormat format;
        std::string description, pattern, extension, suffix;
    };
    // Row order matters: row 0 is what index 1 must return, so Bmp, Jpeg, Png and Tiff stand here
    // in the order of their indexes.
    const Expected expected[] = {
        {ImageFormat::Bmp, "Bitmap files (*.bmp)", "*.bmp", "bmp", ".bmp"},
        {ImageFormat::Jpeg, "JPEG files (*.jpg)", "*.jpg", "jpg", ".jpg"},
        {ImageFormat::Png, "PNG files (*.png)", "*.png", "png", ".png"},
        {ImageFormat::Tiff, "TIFF files (*.tif)", "*.tif", "tif", ".tif"},
    };
    ASSERT_EQ(FileTypes().size(), 4u);
    for (int index = 1; index <= 4; ++index) {
        SCOPED_TRACE(index);
        const Expected& want = expected[index - 1];
        const FileType* type = FileTypeForIndex(index);
        // An assertion, not an expectation, because the lines below dereference the pointer.
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->index, index);
        EXPECT_EQ(type->format, want.format);
        EXPECT_EQ(type->description, want.description);
        EXPECT_EQ(type->pattern, want.pattern);
        EXPECT_EQ(type->extension, want.extension);
        EXPECT_EQ(type->suffix, want.suffix);
        // Compares addresses, not contents: both lookups must hand out the same table entry, so an
        // equal copy would fail.
        EXPECT_EQ(&FileTypeForFormat(want.format), type);
    }
}

TEST(FileTypesTest, IndexOutsideOneToFourHasNoType) {
    for (int index : {-1, 0, 5, 100}) {
        EXPECT_EQ(FileTypeForIndex(index), nullptr) << index;
        // With an empty extension and position 0 a valid index would just append its suffix, so
        // only the index can cause the empty result here.
        EXPECT_EQ(FixUpExtension("pic", 0, "", index), std::nullopt) << index;
    }
}

TEST(FileTypesTest, FilterStringPairsDescriptionsAndPatterns) {
    EXPECT_STREQ(SaveFilterString(),
                 "Bitmap files (*.bmp)|*.bmp|JPEG files (*.jpg)|*.jpg|PNG files (*.png)|*.png|"
                 "TIFF files (*.tif)|*.tif||");
    // Rebuilds the filter from the table, so a type added or reworded in one place but not the
    // other fails. Each pair ends in a bar and one more bar closes the list, hence the double bar
    // at the end.
    std::string fromTable;
    for (const FileType& type : FileTypes()) {
        fromTable += std::string(type.description) + "|" + type.pattern + "|";
    }
    EXPECT_EQ(SaveFilterString(), fromTable + "|");
}

// What a dialog reports for a chosen name, and the name that gets written.
struct FixUpCase {
    const char* why;
    std::string path;
    std::string extension;
    // Byte offset of the extension's first character, just past its dot; in "/p/pic.jpg" it is 7.
    std::size_t position;
    int index;
    std::string expected;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const FixUpCase& c, std::ostream* os) {
    *os << c.why;
}

class FixUpExtensionTest : public ::testing::TestWithParam<FixUpCase> {};

TEST_P(FixUpExtensionTest, GivesTheNameToWrite) {
    const FixUpCase& c = GetParam();
    // An empty optional equals no string, so a result without a name fails here as well.
    EXPECT_EQ(FixUpExtension(c.path, c.position, c.extension, c.index), c.expected) << c.why;
}

// With an extension, the path is kept up to the dot before the position and the type's suffix is
// added: "/p/pic.jpg" with position 7 and type 4 keeps 6 bytes and gives "/p/pic.tif". With an
// empty extension nothing is cut whatever the position, so "/p/pic." at 0 becomes "/p/pic..png",
// while "pic.gz" at 0 with "gz" loses everything. The final "e" of the multi-byte name is written
// \x65 because a plain e would be read as another digit of the escape before it.
INSTANTIATE_TEST_SUITE_P(
    DialogReports, FixUpExtensionTest,
    ::testing::Values(
        FixUpCase{"default name, default type", "/home/me/Unselected", "", 19, 1,
                  "/home/me/Unselected.bmp"},
        FixUpCase{"default name, PNG", "/home/me/Selected", "", 17, 3, "/home/me/Selected.png"},
        FixUpCase{"matching extension stays", "/p/pic.jpg", "jpg", 7, 2, "/p/pic.jpg"},
        FixUpCase{"the type decides, not the name", "/p/pic.jpg", "jpg", 7, 4, "/p/pic.tif"},
        FixUpCase{"case counts", "/p/Pic.BMP", "BMP", 7, 1, "/p/Pic.bmp"},
        FixUpCase{"long form replaced", "/p/pic.jpeg", "jpeg", 7, 2, "/p/pic.jpg"},
        FixUpCase{"long TIFF form replaced", "/p/pic.tiff", "tiff", 7, 4, "/p/pic.tif"},
        FixUpCase{"only the last extension", "/p/a.tar.gz", "gz", 9, 3, "/p/a.tar.png"},
        FixUpCase{"trailing dot kept", "/p/pic.", "", 0, 3, "/p/pic..png"},
        FixUpCase{"dot in a folder name", "C:\\my.dir\\pic", "", 0, 1, "C:\\my.dir\\pic.bmp"},
        FixUpCase{"matching inner extension is not enough", "/p/pic.bmp.png", "png", 11, 1,
                  "/p/pic.bmp.bmp"},
        FixUpCase{"one-letter extension", "/p/pic.j", "j", 7, 2, "/p/pic.jpg"},
        FixUpCase{"multi-byte extension cut by bytes", "/p/Bild.gr\xC3\xB6\xC3\x9F\x65",
                  "gr\xC3\xB6\xC3\x9F\x65", 8, 3, "/p/Bild.png"},
        FixUpCase{"hidden-style name is all extension", "/p/.png", "png", 4, 3, "/p/.png"},
        FixUpCase{"hidden-style name of another type", "/p/.png", "png", 4, 1, "/p/.bmp"},
        FixUpCase{"position past the end keeps the path", "pic.gz", "gz", 99, 3, "pic.gz.png"},
        FixUpCase{"position 0 with an extension keeps nothing", "pic.gz", "gz", 0, 3, ".png"}));

struct ExtensionCase {
    std::string path;
    std::string extension;
    // Where the extension starts, or the path's length when there is none, as with "/home/me/pic."
    // and 13.
    std::size_t position;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const ExtensionCase& c, std::ostream* os) {
    *os << '"' << c.path << '"';
}

class ExtensionOfPathTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionOfPathTest, FindsTheLastExtensionOfTheFileName) {
    const ExtensionCase& c = GetParam();
    const FileNameExtension found = ExtensionOfPath(c.path);
    EXPECT_EQ(found.extension, c.extension) << c.path;
    EXPECT_EQ(found.position, c.position) << c.path;
}

// A dot counts only after the last slash: "/home/my.dir/pic" has no extension and reports its
// length, 16. The empty path gives position 0.
INSTANTIATE_TEST_SUITE_P(Paths, ExtensionOfPathTest,
                         ::testing::Values(ExtensionCase{"/home/me/Unselected", "", 19},
                                           ExtensionCase{"/home/me/pic.jpg", "jpg", 13},
                                           ExtensionCase{"/home/me/a.tar.gz", "gz", 15},
                                           ExtensionCase{"/home/me/pic.", "", 13},
                                           ExtensionCase{"/home/my.dir/pic", "", 16},
                                           ExtensionCase{"/home/my.dir/", "", 13},
                                           ExtensionCase{"pic.png", "png", 4},
                                           ExtensionCase{"", "", 0}));

// The way a dialog on this system uses both: its path split by ExtensionOfPath.
TEST(FileTypesTest, FolderDotDoesNotCountThroughTheWholeRule) {
    const std::string path = "/home/me/my.dir/pic";
    const FileNameExtension found = ExtensionOfPath(path);
    // The split gives an empty extension and position 19, the whole length, so ".bmp" is appended
    // and the dot in "my.dir" cuts nothing.
    EXPECT_EQ(FixUpExtension(path, found.position, found.extension, 1), "/home/me/my.dir/pic.bmp");
}

}  // namespace
}  // namespace bitloom
