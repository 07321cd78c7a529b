// The colour icon stage: FACE, IMAG and ARGB chunks after the classic sections, PNG icons,
// transparency drawn over white, the selected picture made from a single image, and what
// the user sees when the data is bad.
#include "colour_icon.h"
#include "colour_icon_builder.h"
#include "newicon_builder.h"
#include "structure_walk.h"

#include <bitloom/alpha.h>

#include <gtest/gtest.h>

namespace bitloom::testing {
namespace {

// Builds icon files as byte vectors in memory, loads them through a reader, and checks the
// resulting pixels, the picture source, the messages and the redraw count. ColourFixture holds the
// reader with the owner and the two bitmaps it fills; Load resets these and then runs the whole
// loading sequence, so expectations come after it. Parameterised suites build on the fixture:
// Precedence for which picture wins, Failure and PngFailures for damaged input. The walk tests
// skip the reader and call WalkIconStructure or WalkPngIcon directly, checking what they report
// about a file's layout. Damaged files are mostly made by building a good one and changing bytes
// at fixed offsets.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
// GoogleTest finds this operator by argument lookup and prints both pixels with it when an
// EXPECT_EQ fails.
std::ostream& operator<<(std::ostream& out, const Rgba& p) {
    return out << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

// A pixel as the window shows it (bytes 2, 1, 0) with the alpha byte.
Rgba Shown(const Bitmap& bitmap, int x, int y) {
    // A pixel takes four bytes, stored blue, green, red, alpha, so the colour bytes are read in
    // reverse to give r, g, b.
    const std::uint8_t* p = bitmap.Line(y) + 4 * x;
    return {p[2], p[1], p[0], p[3]};
}

class ColourFixture : public ::testing::Test {
protected:
    // A test may call this more than once on the same reader. The bitmaps, messages and redraw
    // count are reset first, so what is checked afterwards comes from the latest load alone.
    void Load(const Bytes& bytes) {
        data = bytes;
        unselected.Clear();
        selected.Clear();
        owner.messages.clear();
        owner.redraws = 0;
        reader.LoadIconData(data);
    }
    static Message Error(const std::string& text) { return {text}; }
    RecordingOwner owner;
    Bitmap unselected, selected;
    // Must stay declared after owner, unselected and selected: members are built in declaration
    // order, and the reader is constructed from those three.
    RecordingReader reader{owner, unselected, selected};
    Bytes data;
};

// Two colours, red and green, in a 2 by 2 picture.
const Bytes kRedGreen = {255, 0, 0, 0, 255, 0};

TEST_F(ColourFixture, UncompressedImageWithTransparentColourIsDrawnOverWhite) {
    // The image bytes are palette indexes, row by row: 0, 1 is the top row and 1, 0 the bottom
    // one. Index 1 is the transparent colour, so the green entry must not show up anywhere.
    Load(IconWithColourBlock(ColourIconForm({FaceChunk(2, 2), ImagChunk({.transparentColour = 1,
                                                                         .colours = 2,
                                                                         .transparent = true,
                                                                         .image = {0, 1, 1, 0},
                                                                         .palette = kRedGreen})})));
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(owner.redraws, 1);
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::ColourIcon);
    ASSERT_EQ(unselected.Width(), 2);
    ASSERT_EQ(unselected.Height(), 2);
    EXPECT_TRUE(unselected.HasAlpha());
    EXPECT_EQ(Shown(unselected, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Shown(unselected, 1, 0), (Rgba{255, 255, 255, 0}));  // transparent: white
    EXPECT_EQ(Shown(unselected, 0, 1), (Rgba{255, 255, 255, 0}));
    EXPECT_EQ(Shown(unselected, 1, 1), (Rgba{255, 0, 0, 255}));
}

TEST_F(ColourFixture, RunLengthImageAndPaletteDecodeAcrossByteBoundaries) {
    // Depth 3 packs entries across bytes: a literal run of 3, a no-op block, a repeat of 5.
    const Bytes image = BitWriter().Literal({1, 2, 3}, 3).Put(0x80, 8).Repeat(4, 5, 3).bytes();
    // The palette: a repeat of three zero bytes (colour 0 black), then literal colours 1 to 4.
    const Bytes palette = BitWriter()
                              .Repeat(0, 3, 8)
                              .Literal({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}, 8)
                              .bytes();
    // The counts must fit the picture and palette exactly. The image runs give 3 + 5 = 8 entries
    // for 4 by 2 pixels, and the palette runs give 3 + 12 = 15 bytes for 5 colours. Three entries
    // of 3 bits fill 9 bits, so what follows the first run starts in the middle of a byte.
    Load(IconWithColourBlock(ColourIconForm({FaceChunk(4, 2), ImagChunk({.colours = 5,
                                                                         .imageFormat = 1,
                                                                         .paletteFormat = 1,
                                                                         .depth = 3,
                                                                         .image = image,
                                                                         .palette = palette})})));
    // The streamed text is evaluated only when the assertion fails, which is when there is at
    // least one message, so messages[0] is not read from an empty list.
    ASSERT_TRUE(owner.messages.empty()) << owner.messages[0].text;
    EXPECT_FALSE(unselected.HasAlpha());
    EXPECT_EQ(Shown(unselected, 0, 0), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(Shown(unselected, 1, 0), (Rgba{40, 50, 60, 255}));
    EXPECT_EQ(Shown(unselected, 2, 0), (Rgba{70, 80, 90, 255}));
    // The repeat of 5 starts at the last pixel of row 0 and wraps into row 1, so runs are not
    // bound to rows. Index 4 is the last palette entry, 100, 110, 120.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Shown(unselected, x, 1), (Rgba{100, 110, 120, 255}));
    EXPECT_EQ(Shown(unselected, 3, 0), (Rgba{100, 110, 120, 255}));
}

TEST_F(ColourFixture, SecondImageReusesTheFirstPaletteAndFillsTheSelectedPicture) {
    // The second image holds index 1 twice and carries no palette. It can only come out green if
    // the palette of the first image is still in use.
    Load(IconWithColourBlock(
        ColourIconForm({FaceChunk(2, 1), ImagChunk({.image = {0, 1}, .palette = kRedGreen}),
                        ImagChunk({.withPalette = false, .image = {1, 1}})})));
    ASSERT_TRUE(owner.messages.empty()) << owner.messages[0].text;
    EXPECT_EQ(reader.SelectedSource(), PictureSource::ColourIcon);
    EXPECT_EQ(Shown(selected, 0, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(Shown(selected, 1, 0), (Rgba{0, 255, 0, 255}));
}

TEST_F(ColourFixture, SingleImageGivesAComplementedSelectedPictureKeepingTransparency) {
    // The icon also has a planar selected picture, 4 pixels wide. The expected width of 2 shows
    // that the complement of the colour image replaces it.
    Load(IconWithColourBlock(
        ColourIconForm({FaceChunk(2, 1), ImagChunk({.transparentColour = 1,
                                                    .transparent = true,
                                                    .image = {0, 1},
                                                    .palette = {10, 20, 250, 0, 0, 0}})}),
        {.selected = SolidImage(4, 2, 2), .hasToolTypes = false}));
    ASSERT_TRUE(owner.messages.empty()) << owner.messages[0].text;
    EXPECT_EQ(reader.SelectedSource(), PictureSource::ColourIcon);
    EXPECT_EQ(selected.Width(), 2);
    // Each colour byte is taken from 255: 10, 20, 250 gives 245, 235, 5.
    EXPECT_EQ(Shown(selected, 0, 0), (Rgba{245, 235, 5, 255}));
    // The transparent pixel is not complemented as shown, which would turn its white to black; it
    // stays white with alpha 0.
    EXPECT_EQ(Shown(selected, 1, 0), (Rgba{255, 255, 255, 0}));
}

TEST_F(ColourFixture, ArgbImageIsInflatedAndItsAlphaDrawnOverWhite) {
    // Alpha, red, green, blue: opaque blue, half-transparent red, fully transparent black.
    const Bytes argb = {255, 0, 0, 255, 128, 255, 0, 0, 0, 0, 0, 0};
    // The block also carries an ordinary palette image of the same size, all red, so the colours
    // below prove that the ARGB data was used.
    Load(IconWithColourBlock(
        ColourIconForm({FaceChunk(3, 1), ImagChunk({.image = {0, 0, 0}, .palette = kRedGreen}),
                        ArgbChunk(argb)})));
    ASSERT_TRUE(owner.messages.empty()) << owner.messages[0].text;
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::Argb);
    EXPECT_EQ(reader.SelectedSource(), PictureSource::Argb);
    EXPECT_TRUE(unselected.HasAlpha());
    EXPECT_EQ(Shown(unselected, 0, 0), (Rgba{0, 0, 255, 255}));
    // Over white, a channel becomes (c * a + 255 * (255 - a)) / 255. With alpha 128, red stays
    // 255, while green and blue go from 0 to 127.
    EXPECT_EQ(Shown(unselected, 1, 0), (Rgba{255, 127, 127, 128}));
    EXPECT_EQ(Shown(unselected, 2, 0), (Rgba{255, 255, 255, 0}));
    // The colour before it was drawn over white comes back for an alpha channel.
    EXPECT_EQ(StraightRgba(unselected, 1, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 128}));
    EXPECT_EQ(StraightRgba(unselected, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    // The selected picture is the complement; the half-transparent pixel keeps its alpha.
    EXPECT_EQ(Shown(selected, 0, 0), (Rgba{255, 255, 0, 255}));
    // The complement is taken from the straight colour: red 255, 0, 0 becomes 0, 255, 255, and the
    // alpha of 128 is carried over.
    EXPECT_EQ(StraightRgba(selected, 1, 0), (std::array<std::uint8_t, 4>{0, 255, 255, 128}));
}

// --- precedence: ARGB before IMAG, IMAG before NewIcon, NewIcon before planar ---

struct PrecedenceCase {
    // Also used as the GoogleTest parameter name, so it has to be unique within the suite and made
    // of letters, digits and underscores.
    const char* name;
    bool newIcon, imag, argb;
    PictureSource expected;
    // The width tells the pictures apart: 7 for planar, 5 for NewIcon, 3 for the colour block.
    // IMAG and ARGB share the FACE size, so only the expected source separates those two.
    int width;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const PrecedenceCase& c, std::ostream* os) {
    *os << c.name;
}

// Uses WithParamInterface because the fixture already derives from Test; TestWithParam would bring
// in Test a second time.
class Precedence : public ColourFixture, public ::testing::WithParamInterface<PrecedenceCase> {};

TEST_P(Precedence, TheBestPictureTheIconCarriesIsShown) {
    const auto& c = GetParam();
    IconParts parts{.unselected = SolidImage(7, 2, 1), .hasToolTypes = false};
    if (c.newIcon) {
        parts.hasToolTypes = true;
        // Ten pixels match the 5 by 2 size, so the NewIcon is a complete picture that could be
        // shown if nothing better were there.
        parts.toolTypes = NewIconLines("IM1=", {.width = 5,
                                                .height = 2,
                                                .palette = {1, 2, 3},
                                                .pixels = std::vector<std::uint8_t>(10, 0)});
    }
    std::vector<Bytes> chunks = {FaceChunk(3, 3)};
    // FACE says 3 by 3, so the palette image needs 9 indexes, and the ARGB image below needs 9 * 4
    // = 36 bytes.
    if (c.imag) chunks.push_back(ImagChunk({.image = Bytes(9, 1), .palette = kRedGreen}));
    if (c.argb) chunks.push_back(ArgbChunk(Bytes(9 * 4, 255)));
    Bytes bytes = BuildIcon(parts);
    // The block goes after all the classic sections. It is left out when it would hold nothing but
    // FACE, so the planar and NewIcon cases test files without any block.
    if (c.imag || c.argb) Append(bytes, ColourIconForm(chunks));
    Load(bytes);
    ASSERT_TRUE(owner.messages.empty()) << owner.messages[0].text;
    EXPECT_EQ(reader.UnselectedSource(), c.expected);
    EXPECT_EQ(unselected.Width(), c.width);
}

INSTANTIATE_TEST_SUITE_P(
    ColourIcon, Precedence,
    ::testing::Values(PrecedenceCase{"planar", false, false, false, PictureSource::Planar, 7},
                      PrecedenceCase{"newicon", true, false, false, PictureSource::NewIcon, 5},
                      PrecedenceCase{"imag_over_newicon", true, true, false,
                                     PictureSource::ColourIcon, 3},
                      PrecedenceCase{"argb_over_imag", true, true, true, PictureSource::Argb, 3},
                      PrecedenceCase{"argb_alone", false, false, true, PictureSource::Argb, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// --- failures: one error box with the text, the pictures decoded before stay ---

struct FailureCase {
    const char* name;
    // The complete FORM block, damage included; the test puts it behind a good planar icon.
    Bytes form;
    // The full message, compared exactly, so rewording an error in the reader means changing it
    // here too.
    std::string text;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes Imag(ImagFields f) {
    return ImagChunk(f);
}
Bytes Form(std::vector<Bytes> chunks) {
    return ColourIconForm(chunks);
}

Bytes FormLongerThanFile() {
    Bytes form = Form({FaceChunk(2, 2)});
    // Byte 7 is the low byte of the big-endian FORM size. The block has 4 + 14 = 18 bytes after
    // its size field, so the size becomes 58 without a carry, while the file keeps its length.
    form[7] += 40;
    return form;
}
Bytes ChunkLongerThanBlock() {
    Bytes form = Form({FaceChunk(2, 2), Imag({.image = {0, 0, 0, 0}, .palette = kRedGreen})});
    // Offset 33 is the low byte of the chunk's big-endian size. The FORM size is left alone, so
    // the block still fits the file and only the chunk is too long for its block.
    form[12 + 14 + 7] += 60;  // the IMAG chunk's size, after FORM header, ICON, FACE chunk
    return form;
}
Bytes BadZlib() {
    Bytes form = Form({FaceChunk(1, 1), ArgbChunk({255, 1, 2, 3})});
    // Only the content changes; the chunk and block sizes stay right, so the load gets as far as
    // decompression before it fails.
    form[12 + 14 + 8 + 10] ^= 0xFF;  // the first byte of the zlib stream
    return form;
}

// Supplies the damaged blocks together with their messages. Several cases miss a limit by little:
// a repeat of 8 palette bytes where 2 colours take 6, a run of 5 or of 3 entries for a picture of
// 4 pixels, 6 palette bytes where 3 colours need 9.
std::vector<FailureCase> FailureCases() {
    // A 2 by 2 face needs exactly 4 indexes or 16 ARGB bytes, which is what the image data in the
    // cases using it is measured against.
    const Bytes face = FaceChunk(2, 2);
    return {
        {"form_longer_than_file", FormLongerThanFile(),
         "Colour icon block is longer than the file."},
        {"chunk_longer_than_block", ChunkLongerThanBlock(),
         "Colour icon chunk \"IMAG\" is longer than its block."},
        {"face_too_short", Form({Chunk("FACE", {1, 1})}), "Colour icon FACE chunk is too short."},
        {"no_face", Form({Imag({.image = {0, 0, 0, 0}, .palette = kRedGreen})}),
         "Colour icon has images but no FACE chunk giving their size."},
        {"imag_header_short", Form({face, Chunk("IMAG", {0, 1, 2})}),
         "Colour icon image header is too short."},
        {"image_past_chunk",
         Form({face, Imag({.image = {0, 0, 0, 0}, .palette = kRedGreen, .imageBytes = 40})}),
         "Colour icon image data runs past the end of its chunk."},
        {"first_without_palette", Form({face, Imag({.withPalette = false, .image = {0, 0, 0, 0}})}),
         "The first colour icon image has no palette."},
        {"palette_too_short",
         Form({face, Imag({.colours = 3, .image = {0, 0, 0, 0}, .palette = kRedGreen})}),
         "Colour icon palette is too short."},
        {"rle_palette_too_short",
         Form({face, Imag({.paletteFormat = 1,
                           .image = {0, 0, 0, 0},
                           .palette = BitWriter().Literal({1, 2, 3}, 8).bytes()})}),
         "Colour icon palette is too short."},
        {"rle_palette_overflow",
         Form({face, Imag({.paletteFormat = 1,
                           .image = {0, 0, 0, 0},
                           .palette = BitWriter().Repeat(7, 8, 8).bytes()})}),
         "Colour icon palette data overflows the palette."},
        {"palette_unknown_compression",
         Form({face, Imag({.paletteFormat = 2, .image = {0, 0, 0, 0}, .palette = kRedGreen})}),
         "Colour icon palette uses unknown compression 2."},
        {"image_unknown_compression",
         Form({face, Imag({.imageFormat = 7, .image = {0, 0, 0, 0}, .palette = kRedGreen})}),
         "Colour icon image uses unknown compression 7."},
        {"invalid_depth",
         Form({face,
               Imag({.imageFormat = 1, .depth = 9, .image = {0, 0, 0, 0}, .palette = kRedGreen})}),
         "Colour icon image has an invalid depth of 9 bits."},
        {"run_overflows_picture",
         Form({face, Imag({.imageFormat = 1,
                           .depth = 1,
                           .image = BitWriter().Repeat(1, 5, 1).bytes(),
                           .palette = kRedGreen})}),
         "Colour icon image data overflows the picture."},
        {"literal_overflows_picture",
         Form({face, Imag({.imageFormat = 1,
                           .depth = 1,
                           .image = BitWriter().Literal({1, 0, 1, 0, 1}, 1).bytes(),
                           .palette = kRedGreen})}),
         "Colour icon image data overflows the picture."},
        {"rle_image_too_short",
         Form({face, Imag({.imageFormat = 1,
                           .depth = 1,
                           .image = BitWriter().Repeat(1, 3, 1).bytes(),
                           .palette = kRedGreen})}),
         "Colour icon image data is too short for the picture."},
        {"raw_image_too_short", Form({face, Imag({.image = {0, 0, 0}, .palette = kRedGreen})}),
         "Colour icon image data is too short for the picture."},
        {"argb_header_short", Form({face, Chunk("ARGB", {0, 0, 0, 1})}),
         "Colour icon ARGB header is too short."},
        {"argb_unknown_compression", Form({FaceChunk(1, 1), ArgbChunk({255, 1, 2, 3}, 0)}),
         "Colour icon ARGB image uses unknown compression 0."},
        {"argb_bad_zlib", BadZlib(), "Colour icon ARGB image cannot be decompressed."},
        {"argb_too_short", Form({face, ArgbChunk({255, 1, 2, 3})}),
         "Colour icon ARGB image data is too short for the picture."},
        // A good first image does not save the load when the second is bad.
        {"bad_second_image",
         Form({face, Imag({.image = {0, 0, 0, 0}, .palette = kRedGreen}),
               Imag({.withPalette = false, .image = {0}})}),
         "Colour icon image data is too short for the picture."},
    };
}

class Failure : public ColourFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failure, ShowsItsTextAndKeepsThePlanarPictures) {
    const auto& c = GetParam();
    // The two planar pictures have different widths, 7 and 6, so the checks below also notice if
    // one took the other's place.
    Load(IconWithColourBlock(c.form, {.unselected = SolidImage(7, 2, 1),
                                      .selected = SolidImage(6, 2, 2),
                                      .hasToolTypes = false}));
    // Comparing the whole list demands exactly one message; a second box for the same fault would
    // fail the test.
    EXPECT_EQ(owner.messages, std::vector<Message>{Error(c.text)});
    EXPECT_EQ(owner.redraws, 0);
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::Planar);
    EXPECT_EQ(reader.SelectedSource(), PictureSource::Planar);
    EXPECT_EQ(unselected.Width(), 7);
    EXPECT_EQ(selected.Width(), 6);
    EXPECT_EQ(Shown(unselected, 0, 0), (Rgba{0, 0, 0, 0}));  // planar black, untouched
}

INSTANTIATE_TEST_SUITE_P(ColourIcon, Failure, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColourFixture, StageDoesNotRunAfterALoadThatShowedABox) {
    // A broken NewIcon ends the load with its box; the colour icon is not looked at, so its
    // bad data shows no second box.
    Bytes bytes = BuildIcon({.toolTypes = {"IM1=abc"}});
    // A one-byte FACE would be reported as too short if the stage ran, so the single message
    // expected below proves that it did not.
    Append(bytes, Form({Chunk("FACE", {1})}));
    Load(bytes);
    EXPECT_EQ(owner.messages, std::vector<Message>{Error("NewIcon header too short.")});
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::Planar);
}

TEST_F(ColourFixture, BlockAfterAnIconWithoutTooltypesIsNotReadAsTooltypes) {
    // Read as a tooltype array, "FORM" would announce a billion records and end in a box.
    Load(IconWithColourBlock(Form({FaceChunk(1, 1)})));
    // A block with a FACE but no images is no error: the load finishes with its one redraw and the
    // planar picture stays.
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(owner.redraws, 1);
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::Planar);
}

TEST_F(ColourFixture, PlanarImageWithoutPickedPlanesDoesNotHideTheBlock) {
    // The selected image picks no plane, so the picture decoder reads no plane data, but its
    // writer stored one plane by its depth; the tooltypes and the block come after it.
    IconParts parts{.selected = ImageHeader(16, 2, 1, 0), .toolTypes = {"A=1"}};
    // One plane of 16 by 2 pixels is 2 bytes per row times 2 rows, 4 bytes. If the walk counted
    // only picked planes, it would take these 0xAA bytes for the start of the tooltypes and miss
    // the block.
    parts.selected.resize(parts.selected.size() + 2 * 2, 0xAA);
    Load(IconWithColourBlock(
        Form({FaceChunk(2, 1), ImagChunk({.image = {0, 1}, .palette = kRedGreen})}), parts));
    EXPECT_TRUE(owner.messages.empty()) << owner.messages[0].text;
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::ColourIcon);
}

// Files larger than any colour icon block may be: the stage reads only the block, so the
// file's size alone never stops a load.
TEST_F(ColourFixture, FileAboveTheBlockLimitLoadsLikeAnyOther) {
    const std::size_t large = std::size_t(kMaxIconFileBytes) + 1;
    Bytes withoutBlock = BuildIcon({});
    withoutBlock.resize(large, 0);  // zero tooltypes, then zeros the loading sequence never reads
    Load(withoutBlock);
    EXPECT_TRUE(owner.messages.empty()) << owner.messages[0].text;
    EXPECT_EQ(owner.redraws, 1);
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::Planar);

    // The default tool string alone is longer than the limit, which pushes the small block to an
    // offset beyond it. The block must still be found and read.
    const Bytes withBlock = IconWithColourBlock(
        ColourIconForm({FaceChunk(2, 1), ImagChunk({.image = {0, 1}, .palette = kRedGreen})}),
        {.defaultTool = std::string(large, 'x'), .hasDefaultTool = true, .hasToolTypes = false});
    Load(withBlock);
    EXPECT_TRUE(owner.messages.empty()) << owner.messages[0].text;
    EXPECT_EQ(owner.redraws, 1);
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::ColourIcon);
}

TEST_F(ColourFixture, BlockAboveTheLimitIsReported) {
    Bytes bytes = BuildIcon({.hasToolTypes = false});
    const std::size_t formAt = bytes.size();
    Append(bytes, ColourIconForm({FaceChunk(2, 1)}));
    // The zeros make the block, header included, one byte longer than the limit.
    bytes.resize(formAt + std::size_t(kMaxIconFileBytes) + 1, 0);
    // The size field does not count the 8 bytes of "FORM" and the size itself, so it holds the
    // limit minus 7. The error therefore depends on measuring the whole block, not just this
    // number.
    const std::uint32_t formSize = std::uint32_t(bytes.size() - formAt - 8);
    // Writes the size big-endian into bytes 4 to 7 of the block: shifts of 24, 16, 8 and 0.
    // Without it the block would still announce its old, small size.
    for (int i = 0; i < 4; ++i)
        bytes[formAt + 4 + std::size_t(i)] = std::uint8_t(formSize >> (24 - 8 * i));
    Load(bytes);
    EXPECT_EQ(owner.messages,
              std::vector<Message>{
                  Error("Icon file is too large to read its colour images (over 16 MiB).")});
    EXPECT_EQ(owner.redraws, 0);
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::Planar);
}

TEST_F(ColourFixture, TransparentNewIconGetsAnAlphaChannelAndKeepsItsColours) {
    NewIconPicture picture{
        .width = 2, .height = 1, .palette = {9, 8, 7, 1, 2, 3}, .pixels = {0, 1}};
    // With 'B', index 0 is transparent and the bitmap gets an alpha channel: alpha 0 for the first
    // pixel, 255 for the second. With 'C' there is no alpha channel and both alpha bytes stay 0.
    // The colour 9, 8, 7 is kept in both cases, not replaced by white as for colour icons.
    for (char mark : {'B', 'C'}) {
        picture.transparency = mark;
        Load(BuildIcon({.toolTypes = NewIconLines("IM1=", picture)}));
        ASSERT_EQ(reader.UnselectedSource(), PictureSource::NewIcon);
        EXPECT_EQ(unselected.HasAlpha(), mark == 'B');
        EXPECT_EQ(Shown(unselected, 0, 0), (Rgba{9, 8, 7, 0}));
        EXPECT_EQ(Shown(unselected, 1, 0), (Rgba{1, 2, 3, mark == 'B' ? 255 : 0}));
    }
}

// --- the structure walk ---

TEST(StructureWalk, FindsEverySectionUpToTheBlock) {
    IconParts parts{.drawer = Bytes(56, 0),
                    .defaultTool = "SYS:Tool",
                    .hasDefaultTool = true,
                    .toolTypes = {"IM1=x", "PUBSCREEN=Workbench"}};
    // A nonzero value here announces the 56-byte drawer section, which shifts every later section.
    parts.header.drawerData = 1;
    Bytes bytes = BuildIcon(parts);
    // The header fields are big-endian, so the last byte of the four at offset 44 sets the value
    // 1. The same holds for the field at offset 70 below.
    bytes[44 + 3] = 1;  // user data 1: an OS 2 drawer with its second drawer block
    bytes[70 + 3] = 1;  // a tool window string
    // The tool window string and then the second drawer block follow the tooltypes, so they are
    // appended in that order before the FORM. The walk has no table of offsets; a section out of
    // place would throw off those after it.
    Append(bytes, StringRecord("CON:0/0/640/200"));
    // Six bytes: the flags as a 32-bit 2, then the view modes as a 16-bit 3.
    Append(bytes, {0, 0, 0, 2, 0, 3});
    const std::size_t formAt = bytes.size();
    // The byte 0x23 holds both aspect values, 2 in its high half and 3 in its low half.
    Append(bytes, Form({FaceChunk(46, 40, 1, 0x23), Imag({.image = {0}, .palette = kRedGreen})}));
    bytes.push_back(0xEE);

    std::vector<std::string> toolTypes;
    // The callback gets a string_view, and emplace_back copies the text into a string of its own.
    const IconStructure s = WalkIconStructure(
        bytes, [&toolTypes](std::string_view text) { toolTypes.emplace_back(text); });
    ASSERT_TRUE(s.complete) << s.problem;
    EXPECT_EQ(s.defaultTool, "SYS:Tool");
    EXPECT_EQ(toolTypes, (std::vector<std::string>{"IM1=x", "PUBSCREEN=Workbench"}));
    EXPECT_EQ(s.toolWindow, "CON:0/0/640/200");
    ASSERT_TRUE(s.drawerData2);
    EXPECT_EQ(s.drawerData2->flags, 2u);
    EXPECT_EQ(s.drawerData2->viewModes, 3);
    ASSERT_TRUE(s.colourIcon);
    EXPECT_EQ(s.colourIcon->formOffset, formAt);
    ASSERT_TRUE(s.colourIcon->face);
    EXPECT_EQ(s.colourIcon->face->width, 46);
    EXPECT_EQ(s.colourIcon->face->height, 40);
    EXPECT_TRUE(s.colourIcon->face->frameless);
    EXPECT_EQ(s.colourIcon->face->aspectX, 2);
    EXPECT_EQ(s.colourIcon->face->aspectY, 3);
    ASSERT_EQ(s.colourIcon->images.size(), 1u);
    EXPECT_EQ(s.colourIcon->images[0].colourCount, 2);
    // One index is far too little for 46 by 40 pixels, yet the walk is complete: it reports where
    // and how large the data is and does not decode it.
    EXPECT_EQ(s.colourIcon->images[0].imageBytes, 1);
    EXPECT_EQ(s.colourIcon->images[0].paletteBytes, 6);
    EXPECT_TRUE(s.colourIcon->images[0].hasPalette);
    EXPECT_EQ(s.trailingBytes, 1u);
}

TEST(StructureWalk, StopsWhereTheFileEndsAndNeverReadsPastIt) {
    const Bytes whole = IconWithColourBlock(Form({FaceChunk(2, 2)}), {.toolTypes = {"A=1"}});
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // Each prefix is copied into a vector of just that length, so the walk is given no bytes
        // beyond the cut, not even ones that exist in the whole file.
        const Bytes cut(whole.begin(), whole.begin() + long(length));
        const IconStructure s = WalkIconStructure(cut);
        // A block cut short is never taken for a whole one.
        EXPECT_FALSE(s.colourIcon && s.colourIcon->problem.empty()) << length;
    }
    // Without this check, a walk that never found a block would pass the loop above.
    EXPECT_TRUE(WalkIconStructure(whole).colourIcon);
}

// --- PNG icons ---

Bytes Pixels(int count, Bytes rgba) {
    // The count is in pixels: 6 pixels of 4 bytes give the 24 bytes of a 3 by 2 image.
    Bytes out;
    for (int i = 0; i < count; ++i) Append(out, rgba);
    return out;
}

TEST_F(ColourFixture, PngIconGivesBothPictures) {
    // The "icOn" payload is a 4-byte tag, 0x8000100F, and a 4-byte value, 3, both big-endian.
    Bytes first = WithChunkAfterHeader(PngImage(3, 2, Pixels(6, {200, 100, 50, 255})), "icOn",
                                       {0x80, 0, 0x10, 0x0F, 0, 0, 0, 3});
    Bytes bytes = first;
    // The selected picture is a second complete PNG, signature included, placed straight after the
    // first.
    Append(bytes, PngImage(3, 2, Pixels(6, {0, 0, 0, 0})));
    Load(bytes);
    ASSERT_TRUE(owner.messages.empty()) << owner.messages[0].text;
    EXPECT_EQ(owner.redraws, 1);
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::Png);
    EXPECT_EQ(reader.SelectedSource(), PictureSource::Png);
    EXPECT_EQ(Shown(unselected, 2, 1), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(Shown(selected, 0, 0), (Rgba{255, 255, 255, 0}));

    const PngIconInfo info = WalkPngIcon(bytes);
    ASSERT_EQ(info.images.size(), 2u);
    // The first image's size includes its "icOn" chunk, which makes it the offset at which the
    // second image begins.
    EXPECT_EQ(info.images[0].size, first.size());
    EXPECT_EQ(info.attributes, (std::vector<PngIconAttribute>{{.tag = 0x8000100Fu, .value = 3u}}));
}

TEST(PngIconWalk, AttributesAreNumbersOrStringsAfterTheirTags) {
    const Bytes png = PngImage(1, 1, {0, 0, 0, 255});
    // The order is that of the chunk, and the repeated tooltype tag gives two entries; they are
    // not merged.
    const std::vector<PngIconAttribute> seven = {
        {.tag = 0x80001001, .value = 10},
        {.tag = 0x80001002, .value = 20},
        {.tag = 0x80001009, .value = 4096},
        {.tag = 0x8000100F, .value = 3},
        {.tag = kPngIconDefaultToolTag, .text = "SYS:Utilities/MultiView"},
        {.tag = kPngIconToolTypeTag, .text = "FILETYPE=text"},
        {.tag = kPngIconToolTypeTag, .text = "DONOTWAIT"}};
    EXPECT_EQ(WalkPngIcon(WithChunkAfterHeader(png, "icOn", SevenIconAttributes())).attributes,
              seven);

    // Cut short: a string without its zero ends at the chunk's end; a number without its
    // value ends the list.
    Bytes cutString;
    PutIconNumber(cutString, 0x80001009, 4096);
    PutIconText(cutString, kPngIconToolTypeTag, "A=1");
    // Removes the terminating zero, so the string can only end where the chunk does.
    cutString.pop_back();
    EXPECT_EQ(WalkPngIcon(WithChunkAfterHeader(png, "icOn", cutString)).attributes,
              (std::vector<PngIconAttribute>{{.tag = 0x80001009, .value = 4096},
                                             {.tag = kPngIconToolTypeTag, .text = "A=1"}}));
    Bytes cutNumber;
    PutIconText(cutNumber, kPngIconDefaultToolTag, "");
    PutBE32(cutNumber, 0x80001001);
    // Only two of the value's four bytes follow the tag. The number is dropped, and the string
    // before it stays in the list.
    PutBE16(cutNumber, 7);
    EXPECT_EQ(WalkPngIcon(WithChunkAfterHeader(png, "icOn", cutNumber)).attributes,
              (std::vector<PngIconAttribute>{{.tag = kPngIconDefaultToolTag, .text = ""}}));
}

TEST_F(ColourFixture, PngIconWithOneImageHasAComplementedSelectedPicture) {
    Load(PngImage(1, 1, {0, 100, 255, 255}));
    ASSERT_TRUE(owner.messages.empty()) << owner.messages[0].text;
    EXPECT_EQ(Shown(selected, 0, 0), (Rgba{255, 155, 0, 255}));
}

struct PngFailure {
    const char* name;
    Bytes bytes;
    // Only the beginning is compared. The corrupt case stops after the colon, leaving open the
    // decoder's own words that follow.
    std::string textStart;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const PngFailure& c, std::ostream* os) {
    *os << c.name;
}

Bytes CutPng() {
    Bytes png = PngImage(2, 2, Pixels(4, {1, 2, 3, 4}));
    // IEND takes 12 bytes: length, type and checksum. Seven remain, so the image data is whole and
    // only the closing chunk is incomplete.
    png.resize(png.size() - 5);  // inside the IEND chunk
    return png;
}
Bytes CorruptPng() {
    Bytes png = PngImage(2, 2, Pixels(4, {1, 2, 3, 255}));
    // The width now reads as 0x01000002, over 16 million, yet the expected text is the decoding
    // error and not the one about size.
    png[16] ^= 0x01;  // the IHDR width, so its checksum no longer matches
    return png;
}
Bytes HugePng() {
    Bytes png = PngImage(1, 1, {1, 2, 3, 255});
    // Width 5000, with the checksum made to match.
    png[16] = 0, png[17] = 0, png[18] = 0x13, png[19] = 0x88;
    // A PNG checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12. If it did not match, the load would end with the decoding error, as for
    // CorruptPng, and the size check would go untested.
    const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
    // The checksum follows the 13 bytes of IHDR data, 16 + 13 = 29, with its high byte first.
    png[29] = std::uint8_t(crc >> 24), png[30] = std::uint8_t(crc >> 16);
    png[31] = std::uint8_t(crc >> 8), png[32] = std::uint8_t(crc);
    return png;
}

class PngFailures : public ColourFixture, public ::testing::WithParamInterface<PngFailure> {};

TEST_P(PngFailures, ShowTheirTextAndNoPicture) {
    Load(GetParam().bytes);
    ASSERT_EQ(owner.messages.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(owner.messages[0].text.rfind(GetParam().textStart, 0), 0u) << owner.messages[0].text;
    EXPECT_EQ(owner.redraws, 0);
    // A PNG icon has no planar picture to fall back on, so after Load has cleared the bitmaps a
    // failure leaves them empty.
    EXPECT_TRUE(unselected.Empty());
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::None);
}

INSTANTIATE_TEST_SUITE_P(
    ColourIcon, PngFailures,
    ::testing::Values(
        PngFailure{"cut_short", CutPng(), "PNG icon is cut short."},
        PngFailure{"signature_only", Bytes(kPngSignature.begin(), kPngSignature.end()),
                   "PNG icon is cut short."},
        PngFailure{"corrupt", CorruptPng(), "PNG icon image cannot be decoded: "},
        PngFailure{"too_large", HugePng(), "PNG icon image is too large: 5000 x 1 pixels."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bitloom::testing
