// Planar pictures: bitplanes to palette indices to 32-bit pixels.
#include "icon_builder.h"
#include "load_sequence.h"
#include "reader_fixture.h"

#include <gtest/gtest.h>

#include <array>

namespace bitloom::testing {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

Rgb PixelRgb(const Bitmap& bitmap, int x, int y) {
    const std::uint8_t* p = bitmap.Line(y) + 4 * x;
    return {p[2], p[1], p[0]};
}

Rgb StandardColour(int index) {
    return {StandardPalette[3 * index], StandardPalette[3 * index + 1],
            StandardPalette[3 * index + 2]};
}

// Loads icons whose first image is the one under test, followed by a small selected picture
// that decodes only when reading goes on exactly where the first image ends.
class PlanarFixture : public ReaderTest {
protected:
    void LoadImage(Bytes image) {
        Load(BuildIcon({.unselected = std::move(image), .selected = SolidImage(3, 2, 2)}));
    }
    // The first image as the load left it.
    const Bitmap& bitmap = unselected;

    void ExpectFollowingPictureRead() {
        EXPECT_EQ(reader.SelectedSource(), PictureSource::Planar);
        ASSERT_EQ(selected.Width(), 3);
        ASSERT_EQ(selected.Height(), 2);
        EXPECT_EQ(PixelRgb(selected, 2, 1), StandardColour(2));
    }
};

// The decoder step by step, to see where a failed read leaves the file position.
class PlanarSteps : public ::testing::Test {
protected:
    Result<void> Decode(Bytes bytes) {
        data = std::move(bytes);
        reader.AttachSource(MemoryIconSource(data));
        return reader.DecodePlanarImage(bitmap);
    }
    // What follows the image, to see where the decoder stopped reading.
    std::optional<std::string> NextString() { return reader.ReadString(); }

    Bitmap bitmap, other;
    detail::LoadSequence reader{bitmap, other};
    StepOwner<detail::LoadSequence> owner{reader};
    Bytes data;
};

TEST_F(PlanarFixture, TwoPlanesGiveTheFourFirstColours) {
    // Index (x + y) % 4 across a 16 by 16 picture of depth 2.
    Bytes bytes = ImageRecord(16, 16, 2, 3, [](int x, int y) { return (x + y) % 4; });
    ASSERT_EQ(bytes.size(), 20u + 64u);  // 2 planes x 16 rows x 2 bytes
    LoadImage(bytes);
    ASSERT_EQ(owner.Texts(), std::vector<std::string>{});
    ASSERT_EQ(bitmap.Width(), 16);
    ASSERT_EQ(bitmap.Height(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(PixelRgb(bitmap, x, y), StandardColour((x + y) % 4));
    EXPECT_EQ(PixelRgb(bitmap, 0, 0), (Rgb{149, 149, 149}));
    EXPECT_EQ(PixelRgb(bitmap, 1, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelRgb(bitmap, 2, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelRgb(bitmap, 3, 0), (Rgb{59, 103, 162}));
    ExpectFollowingPictureRead();
}

struct WidthCase {
    int width;
    std::size_t rowBytes;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << "width " << c.width;
}

class PlanarWidths : public PlanarFixture, public ::testing::WithParamInterface<WidthCase> {};

INSTANTIATE_TEST_SUITE_P(Rows, PlanarWidths,
                         ::testing::Values(WidthCase{1, 2}, WidthCase{8, 2}, WidthCase{16, 2},
                                           WidthCase{17, 4}, WidthCase{33, 6}));

TEST_P(PlanarWidths, RowsArePaddedToWholeWordsAndPaddingIsIgnored) {
    const int width = GetParam().width;
    // The last pixel of each row set in plane 0; every padding bit set as well.
    Bytes bytes = ImageHeader(std::uint16_t(width), 3, 1, 1);
    for (int y = 0; y < 3; ++y) {
        Bytes row(GetParam().rowBytes, 0);
        for (std::size_t bit = std::size_t(width) - 1; bit < row.size() * 8; ++bit)
            row[bit / 8] |= std::uint8_t(0x80 >> (bit % 8));
        Append(bytes, row);
    }
    LoadImage(bytes);
    ASSERT_EQ(owner.Texts(), std::vector<std::string>{});
    ASSERT_EQ(bitmap.Width(), width);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < width - 1; ++x) EXPECT_EQ(PixelRgb(bitmap, x, y), StandardColour(0));
        EXPECT_EQ(PixelRgb(bitmap, width - 1, y), StandardColour(1));
    }
    ExpectFollowingPictureRead();
}

TEST_F(PlanarFixture, UnstoredPlaneMarkedOnIsAllOnes) {
    // Depth 3, planes 0 and 2 stored, plane 1 on: every index has bit 1 set.
    Bytes bytes = ImageRecord(
        8, 2, 3, 5, [](int x, int) { return x & 5; }, 2);
    ASSERT_EQ(bytes.size(), 20u + 2u * 2u * 2u);
    LoadImage(bytes);
    ASSERT_EQ(owner.Texts(), std::vector<std::string>{});
    for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelRgb(bitmap, x, 1), StandardColour((x & 5) | 2));
    ExpectFollowingPictureRead();
}

TEST_F(PlanarFixture, DepthZeroReadsNothingAndIsGrey) {
    Bytes bytes = ImageHeader(5, 4, 0, 0xFF);
    LoadImage(bytes);
    ASSERT_EQ(owner.Texts(), std::vector<std::string>{});
    ASSERT_EQ(bitmap.Width(), 5);
    ASSERT_EQ(bitmap.Height(), 4);
    EXPECT_EQ(PixelRgb(bitmap, 4, 3), StandardColour(0));
    ExpectFollowingPictureRead();
}

TEST_F(PlanarFixture, NoPlanePickedIsAPictureOfThePlanesMarkedOn) {
    // PlanePick 0 stores nothing: every pixel takes the index PlaneOnOff makes, as Workbench
    // draws it. Both pictures of the icon decode, and reading goes on right after the header.
    for (const std::uint8_t onOff : {0, 1, 2, 3}) {
        SCOPED_TRACE(int(onOff));
        Load(BuildIcon({.unselected = ImageHeader(6, 3, 2, 0, onOff),
                        .selected = ImageHeader(4, 5, 2, 0, std::uint8_t(onOff ^ 3)),
                        .defaultTool = "Tool",
                        .hasDefaultTool = true}));
        ASSERT_EQ(owner.Texts(), std::vector<std::string>{});
        ASSERT_EQ(bitmap.Width(), 6);
        ASSERT_EQ(bitmap.Height(), 3);
        ASSERT_EQ(selected.Width(), 4);
        ASSERT_EQ(selected.Height(), 5);
        EXPECT_EQ(reader.UnselectedSource(), PictureSource::Planar);
        EXPECT_EQ(reader.SelectedSource(), PictureSource::Planar);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelRgb(bitmap, x, y), StandardColour(onOff));
        EXPECT_EQ(PixelRgb(selected, 3, 4), StandardColour(onOff ^ 3));
    }
}

TEST_F(PlanarFixture, PickedPlaneAtOrAboveDepthIsNotRead) {
    // PlanePick 3 with depth 1: only plane 0 is in the file.
    Bytes bytes = ImageRecord(8, 2, 1, 1, [](int, int) { return 1; });
    bytes[14] = 3;
    LoadImage(bytes);
    ASSERT_EQ(owner.Texts(), std::vector<std::string>{});
    EXPECT_EQ(PixelRgb(bitmap, 0, 0), StandardColour(1));
    ExpectFollowingPictureRead();
}

TEST_F(PlanarFixture, DeepPicturesWrapIntoTheEightColours) {
    // Depth 10 with every plane picked: planes 8 and 9 have no bit and are not read.
    // Index 9 (planes 0 and 3) shows colour 9 mod 8 = 1.
    Bytes bytes = ImageRecord(8, 1, 10, 0xFF, [](int x, int) { return x == 0 ? 9 : 255; });
    ASSERT_EQ(bytes.size(), 20u + 8u * 2u);
    LoadImage(bytes);
    ASSERT_EQ(owner.Texts(), std::vector<std::string>{});
    EXPECT_EQ(PixelRgb(bitmap, 0, 0), StandardColour(1));
    EXPECT_EQ(PixelRgb(bitmap, 1, 0), StandardColour(7));
    ExpectFollowingPictureRead();
}

TEST_F(PlanarFixture, HeightZeroGivesAnEmptyPictureOfThatWidth) {
    LoadImage(ImageHeader(12, 0, 2, 3));
    ASSERT_EQ(owner.Texts(), std::vector<std::string>{});
    EXPECT_EQ(bitmap.Width(), 12);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_TRUE(bitmap.Empty());
}

struct FailureCase {
    const char* name;
    Bytes bytes;
    std::string text;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class PlanarFailures : public PlanarFixture, public ::testing::WithParamInterface<FailureCase> {};

Bytes CutShort(Bytes bytes, std::size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

Bytes HugeImageInTinyFile() {
    Bytes bytes = ImageHeader(0xFFFF, 0xFFFF, 8, 0xFF);
    Append(bytes, Bytes(180, 0x55));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    DecodePlanarImage, PlanarFailures,
    ::testing::Values(
        FailureCase{"NoImageHeader", {}, "Unable to read icon header."},
        FailureCase{"WidthZero", ImageHeader(0, 4, 1, 1), "Icon does not have any bitplanes."},
        FailureCase{"NoPlaneData", ImageHeader(16, 16, 2, 3), "Icon does not have any bitplanes."},
        // The last row is missing entirely; one byte of it present would count as read.
        FailureCase{"LastRowMissing", CutShort(SolidImage(16, 4, 3), 2),
                    "Icon does not have any bitplanes."},
        // 65535 by 65535 pixels, 8 planes, in a few bytes: refused without allocating.
        FailureCase{"HugeHeaderInTinyFile", HugeImageInTinyFile(),
                    "Icon does not have any bitplanes."}),
    [](const auto& info) { return info.param.name; });

TEST_P(PlanarFailures, EndTheLoadAndLeaveThePictureUntouched) {
    unselected.Create(3, 3);
    unselected.Line(0)[0] = 0x42;
    data = IconHeader();
    Append(data, GetParam().bytes);
    reader.LoadIconData(data);
    EXPECT_EQ(owner.messages, std::vector<Message>{Error(GetParam().text)});
    EXPECT_EQ(owner.redraws, 0);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Line(0)[0], 0x42);
}

TEST_F(PlanarFixture, ShortLastRowStillCounts) {
    // One byte of the last row is there: the read delivered something and the rest is zero.
    // The file ends with the image.
    Load(BuildIcon({.unselected = CutShort(SolidImage(16, 2, 3), 1), .hasToolTypes = false}));
    ASSERT_EQ(owner.Texts(), std::vector<std::string>{});
    EXPECT_EQ(PixelRgb(bitmap, 0, 1), StandardColour(3));   // first byte of plane 1 present
    EXPECT_EQ(PixelRgb(bitmap, 15, 1), StandardColour(1));  // plane 1's second byte lost
}

TEST_F(PlanarSteps, FailedRowReadsEndAtTheEndOfTheFile) {
    // A picture the file cannot hold fails, and reading goes on from the end of the file.
    Bytes bytes = ImageHeader(16, 100, 2, 3);
    Append(bytes, StringRecord("lost in the plane data"));
    const Result<void> decoded = Decode(bytes);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().message, "Icon does not have any bitplanes.");
    EXPECT_EQ(NextString(), std::nullopt);
    EXPECT_EQ(owner.Texts(), std::vector<std::string>{"Unable to read string length."});
}

TEST(ExpandIndexedImage, TakesRedGreenBlueAndStoresBlueGreenRed) {
    std::vector<std::uint8_t> palette(256 * 3);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t(i * 7);
    const std::uint8_t indices[] = {200, 0};
    Bitmap bitmap;
    detail::LoadSequence::ExpandIndexedImage(indices, 2, 1, 256, palette.data(), bitmap);
    const std::uint8_t* p = bitmap.Line(0);
    EXPECT_EQ(p[0], palette[602]);
    EXPECT_EQ(p[1], palette[601]);
    EXPECT_EQ(p[2], palette[600]);
    EXPECT_EQ(p[4 + 2], palette[0]);
}

TEST(ExpandIndexedImage, IndexBeyondThePaletteTakesItsColourModuloTheCount) {
    const std::uint8_t palette[] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    const std::uint8_t indices[] = {3, 4, 255};
    Bitmap bitmap;
    detail::LoadSequence::ExpandIndexedImage(indices, 3, 1, 3, palette, bitmap);
    EXPECT_EQ(PixelRgb(bitmap, 0, 0), (Rgb{10, 20, 30}));
    EXPECT_EQ(PixelRgb(bitmap, 1, 0), (Rgb{40, 50, 60}));
    EXPECT_EQ(PixelRgb(bitmap, 2, 0), (Rgb{10, 20, 30}));  // 255 mod 3 = 0
}

TEST(BitmapCreate, RefusesPicturesBeyondTheMemoryLimit) {
    Bitmap bitmap;
    bitmap.Create(2, 2);
    EXPECT_THROW(bitmap.Create(65535, 65535), ImageError);
    try {
        bitmap.Create(65535, 65535);
    } catch (const ImageError& e) {
        EXPECT_STREQ(e.what(), "Out of memory creating bitmap.");
    }
    EXPECT_EQ(bitmap.Width(), 2);  // the old picture is kept whole
}

}  // namespace
}  // namespace bitloom::testing
