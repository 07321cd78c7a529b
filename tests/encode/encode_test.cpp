// Every kind of icon picture written from real and made pictures, read back by Bitloom's own
// reader; the layout rules of each format; the limits.
#include "encode_test_support.h"
#include "temp_folder.h"

#include "colour_icon.h"
#include "colour_icon_builder.h"
#include "result_checks.h"

#include <bitloom/export.h>

#include <zlib.h>

#include <cstring>
#include <random>
#include <set>

namespace bitloom::testing {
namespace {

std::uint16_t BE16(const Bytes& b, std::size_t at) {
    return std::uint16_t(b[at] << 8 | b[at + 1]);
}
std::uint32_t BE32(const Bytes& b, std::size_t at) {
    return std::uint32_t(BE16(b, at)) << 16 | BE16(b, at + 2);
}

const Palette kMagicWB = NamedPalette(PaletteName::MagicWB);

IconRecipe Recipe(const RgbaImage& picture, IconKinds kinds) {
    IconRecipe recipe;
    recipe.picture = picture;
    recipe.kinds = kinds;
    return recipe;
}

constexpr IconKinds kClassic = unsigned(IconKind::Classic);
constexpr IconKinds kNewIcon = unsigned(IconKind::NewIcon);
constexpr IconKinds kColour = unsigned(IconKind::Colour);
constexpr IconKinds kArgb = unsigned(IconKind::Argb);
constexpr IconKinds kPng = unsigned(IconKind::Png);

// What a kind keeps of a picture with at most 256 colours: everything for ARGB and PNG icons,
// alpha as all or nothing for the palette kinds.
RgbaImage Kept(const RgbaImage& picture, IconKinds kind) {
    return kind == kArgb || kind == kPng ? picture : Binarised(picture);
}

IconLayer LayerOf(IconKinds kind) {
    switch (kind) {
        case kClassic:
            return IconLayer::Classic;
        case kNewIcon:
            return IconLayer::NewIcon;
        default:
            return IconLayer::Colour;
    }
}

// --- real pictures ---

// The corpus's own colour pictures, saved as PNG files and read in again, become icons of every
// kind that Bitloom's reader shows with the pixels of the picture.
TEST(EncodeCorpus, EveryKindReadsBackAsThePicture) {
    const auto icons = CorpusIcons(24);
    if (icons.empty()) GTEST_SKIP() << "no corpus at " << BITLOOM_CORPUS_DIR;
    TempFolder folder;
    int checked = 0;
    for (const auto& path : icons) {
        SCOPED_TRACE(path.string());
        const Result<RgbaImage> read = IconPicture(ReadFileBytes(path));
        if (!read) continue;  // damaged icons of the corpus have no picture to make icons of
        const RgbaImage& source = *read;
        Bitmap bitmap;
        FromRgba(source, bitmap);
        const auto png = std::filesystem::path(folder.Path()) / "picture.png";
        ASSERT_TRUE(PngEncoder(PngAlpha::Keep).EncodeToFile(png, bitmap));
        const RgbaImage picture = Must(ReadPicture(png));
        ASSERT_EQ(Differences(picture, source, 0, 2), 0);
        const bool fewColours =
            Must(ReduceColours({&picture}, 256, Dither::Off))[0].palette.Count() < 256;
        for (IconKinds kind : {kNewIcon, kColour, kArgb, kPng}) {
            SCOPED_TRACE(IconKindName(IconKind(kind)));
            if (kind == kNewIcon && (picture.width > 93 || picture.height > 93)) continue;
            const Bytes icon = Must(MakeIcon(Recipe(picture, kind)));
            const ReadBack back = ReadLayer(icon, LayerOf(kind));
            ASSERT_TRUE(back.result.shown);
            EXPECT_TRUE(back.messages.empty());
            if (kind == kArgb || kind == kPng || fewColours)
                EXPECT_EQ(Differences(back.normal, Kept(picture, kind), 0, 2), 0);
            else
                EXPECT_EQ(back.normal.width, picture.width);
        }
        // The classic picture every such icon carries is the picture in MagicWB's colours.
        const Bytes icon = Must(MakeIcon(Recipe(picture, kColour)));
        const ReadBack classic = ReadLayer(icon, IconLayer::Classic, kMagicWB);
        const auto indices = Must(MapToPalette(picture, kMagicWB, 3, Dither::Off));
        EXPECT_EQ(classic.normal, Coloured(indices, kMagicWB, picture.width, picture.height));
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

// Classic corpus pictures are in MagicWB's colours already: they come back exactly, with
// dithering asked for or not.
TEST(EncodeCorpus, ClassicPicturesInPaletteComeBackExactly) {
    const auto icons = CorpusIcons(12, "");
    if (icons.empty()) GTEST_SKIP() << "no corpus at " << BITLOOM_CORPUS_DIR;
    int checked = 0;
    for (const auto& path : icons) {
        SCOPED_TRACE(path.string());
        const ReadBack original = ReadLayer(ReadFileBytes(path), IconLayer::Classic, kMagicWB);
        if (!original.result.shown || original.normal.Empty() || original.normal.width > 400)
            continue;
        for (Dither dither : {Dither::Off, Dither::On}) {
            IconRecipe recipe = Recipe(original.normal, kClassic);
            recipe.options.dither = dither;
            const ReadBack back = ReadLayer(Must(MakeIcon(recipe)), IconLayer::Classic, kMagicWB);
            EXPECT_EQ(back.normal, original.normal);
        }
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

// A NewIcon made into a colour icon and that one into a NewIcon again keeps its picture.
TEST(EncodeCorpus, NewIconToColourAndBack) {
    const auto icons = CorpusIcons(8, "IM1=");
    if (icons.empty()) GTEST_SKIP() << "no corpus at " << BITLOOM_CORPUS_DIR;
    for (const auto& path : icons) {
        SCOPED_TRACE(path.string());
        const ReadBack original = ReadLayer(ReadFileBytes(path), IconLayer::NewIcon);
        if (!original.result.layerPresent || original.normal.Empty()) continue;
        const RgbaImage picture = Binarised(original.normal);
        const Bytes colour = Must(MakeIcon(Recipe(picture, kColour)));
        const RgbaImage viaColour = ReadLayer(colour, IconLayer::Colour).normal;
        EXPECT_EQ(Differences(viaColour, picture), 0);
        const Bytes again = Must(MakeIcon(Recipe(viaColour, kNewIcon)));
        EXPECT_EQ(Differences(ReadLayer(again, IconLayer::NewIcon).normal, picture), 0);
    }
}

// --- classic pictures ---

// Header and image records agree: gadget size, PlanePick and PlaneOnOff, the highlight mode
// and SelectRender.
TEST(EncodeClassic, HeaderAgreesWithItsImages) {
    struct Case {
        SelectedKind selected;
        bool clear;
        std::uint16_t highlight;
    };
    for (const Case c : {Case{SelectedKind::None, false, 0}, Case{SelectedKind::None, true, 0},
                         Case{SelectedKind::Glow, true, 2}, Case{SelectedKind::Darker, false, 2}}) {
        RgbaImage picture = c.clear ? Disc(21) : ManyColours(21, 13, 5);
        IconRecipe recipe = Recipe(picture, kClassic);
        recipe.options.selectedKind = c.selected;
        const Bytes icon = Must(MakeIcon(recipe));
        EXPECT_EQ(BE16(icon, 12), picture.width);
        EXPECT_EQ(BE16(icon, 14), picture.height);
        EXPECT_EQ(BE16(icon, 16) & 3, c.highlight);
        EXPECT_EQ(BE16(icon, 16) & 4, 4);  // an image gadget
        EXPECT_EQ(BE32(icon, 26) != 0, c.highlight == 2);
        const std::size_t image = 78;
        EXPECT_EQ(BE16(icon, image + 4), picture.width);
        EXPECT_EQ(BE16(icon, image + 8), 3);  // MagicWB's eight colours
        EXPECT_EQ(icon[image + 14], 7);
        EXPECT_EQ(icon[image + 15], 0);
        const ReadBack back = ReadLayer(icon, IconLayer::Classic, kMagicWB);
        EXPECT_EQ(back.result.gadgetFlags, BE16(icon, 16));
        if (c.highlight == 2) {
            EXPECT_EQ(back.result.selectedSource, PictureSource::Planar);
        }
    }
}

// The depth follows the palette, or what is asked; only the colours of that depth are used,
// transparent pixels take colour 0, and rows are padded to whole words.
TEST(EncodeClassic, DepthPaletteAndTransparency) {
    struct Case {
        Palette palette;
        std::optional<int> depth;
        int expectDepth;
    };
    Palette sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.rgb.insert(sixteen.rgb.end(),
                           {std::uint8_t(i * 16), std::uint8_t(255 - i * 16), 128});
    for (const Case& c :
         {Case{kMagicWB, std::nullopt, 3}, Case{kMagicWB, 2, 2}, Case{kMagicWB, 1, 1},
          Case{NamedPalette(PaletteName::Wb13), std::nullopt, 2}, Case{sixteen, std::nullopt, 4},
          Case{sixteen, 8, 8}}) {
        SCOPED_TRACE(c.expectDepth);
        const RgbaImage picture =
            Disc(17);  // 17 wide: a row of two words, the second mostly padding
        IconRecipe recipe = Recipe(picture, kClassic);
        recipe.options.palette = c.palette;
        recipe.options.depth = c.depth;
        const Bytes icon = Must(MakeIcon(recipe));
        EXPECT_EQ(BE16(icon, 78 + 8), c.expectDepth);
        EXPECT_EQ(icon[78 + 14], (1 << c.expectDepth) - 1);
        // Header, planes of 17 x 4 bytes, then the tooltype count nothing else announces.
        EXPECT_EQ(icon.size(), 78 + 20 + std::size_t(c.expectDepth) * 17 * 4);
        const ReadBack back = ReadLayer(icon, IconLayer::Classic, c.palette);
        const std::size_t usable = std::min<std::size_t>(c.palette.Count(), 1u << c.expectDepth);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const std::uint8_t* p = back.normal.Pixel(x, y);
                if (picture.Pixel(x, y)[3] < kOpaqueFrom) {
                    ASSERT_EQ(std::memcmp(p, c.palette.rgb.data(), 3), 0) << x << "," << y;
                }
                bool inPalette = false;
                for (std::size_t i = 0; i < usable; ++i)
                    inPalette |= std::memcmp(p, &c.palette.rgb[i * 3], 3) == 0;
                ASSERT_TRUE(inPalette) << x << "," << y;
            }
    }
}

// An icon's two pictures mapped at once come out as each mapped alone, small pictures (whose
// dithering the library bounds differently) and pictures already in the palette included.
TEST(EncodeClassic, PicturesMappedTogetherAsAlone) {
    std::mt19937 random(5);
    const auto noise = [&](int width, int height) {
        RgbaImage out{width, height, {}};
        for (int i = 0; i < width * height; ++i) {
            const std::uint32_t c = random();
            out.rgba.insert(out.rgba.end(),
                            {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16),
                             std::uint8_t(c >> 24 < 32 ? 0 : 255)});
        }
        return out;
    };
    for (const auto& [width, height] : {std::pair{1, 1}, {2, 3}, {5, 2}, {3, 9}, {4, 4}, {13, 7}}) {
        for (int round = 0; round < 12; ++round) {
            const RgbaImage first =
                round == 0 ? ManyColours(width, height, 1) : noise(width, height);
            const RgbaImage second = noise(width, height);
            for (const Dither dither : {Dither::Off, Dither::On}) {
                const auto both = Must(MapToPalette({&first, &second}, kMagicWB, 3, dither));
                ASSERT_EQ(both.size(), 2u);
                EXPECT_EQ(both[0], Must(MapToPalette(first, kMagicWB, 3, dither)))
                    << width << "x" << height << " round " << round;
                EXPECT_EQ(both[1], Must(MapToPalette(second, kMagicWB, 3, dither)))
                    << width << "x" << height << " round " << round;
            }
        }
    }
}

// A picture that uses only palette colours is never dithered; one that does not is, when asked,
// and its mean colour is then closer to the source's than without.
TEST(EncodeClassic, DitheringOnlyWhereColoursChange) {
    RgbaImage inPalette = ManyColours(30, 30, 1);
    for (int i = 0; i < 900; ++i)
        std::memcpy(&inPalette.rgba[std::size_t(i) * 4], &kMagicWB.rgb[std::size_t(i % 8) * 3], 3);
    EXPECT_EQ(Must(MapToPalette(inPalette, kMagicWB, 3, Dither::On)),
              Must(MapToPalette(inPalette, kMagicWB, 3, Dither::Off)));
    for (int i = 0; i < 900; ++i)
        EXPECT_EQ(Must(MapToPalette(inPalette, kMagicWB, 3, Dither::On))[std::size_t(i)], i % 8);

    // A flat colour between two palette entries: without dithering one colour, with it a mix.
    RgbaImage flat{32, 32, {}};
    for (int i = 0; i < 32 * 32; ++i) flat.rgba.insert(flat.rgba.end(), {200, 200, 200, 255});
    const auto plain = Must(MapToPalette(flat, kMagicWB, 3, Dither::Off));
    const auto dithered = Must(MapToPalette(flat, kMagicWB, 3, Dither::On));
    EXPECT_EQ(std::set<std::uint8_t>(plain.begin(), plain.end()).size(), 1u);
    EXPECT_GT(std::set<std::uint8_t>(dithered.begin(), dithered.end()).size(), 1u);
    const auto mean = [&](const std::vector<std::uint8_t>& indices) {
        double sum = 0;
        for (auto i : indices) sum += kMagicWB.rgb[i * 3];
        return sum / double(indices.size());
    };
    EXPECT_LT(std::abs(mean(dithered) - 200), std::abs(mean(plain) - 200));
}

// --- NewIcon pictures ---

// Each bit width, with and without transparency: lines of at most 127 bytes, the marker
// before them, 'B' or 'C', and the picture back exactly.
TEST(EncodeNewIcon, EveryBitWidthReadsBack) {
    for (int colours : {2, 3, 5, 9, 17, 33, 65, 129, 256}) {
        for (bool clear : {false, true}) {
            SCOPED_TRACE(std::to_string(colours) + (clear ? " clear" : " opaque"));
            RgbaImage picture = ManyColours(93, 93, colours - (clear ? 1 : 0));
            if (clear)
                for (int i = 0; i < 93 * 93; i += 11) picture.rgba[std::size_t(i) * 4 + 3] = 0;
            IconRecipe recipe = Recipe(picture, kNewIcon);
            recipe.options.selectedKind = SelectedKind::Darker;
            const Bytes icon = Must(MakeIcon(recipe));
            const auto lines = Must(IconDocument::Read(icon)).ToolTypes();
            ASSERT_GE(lines.size(), 4u);
            EXPECT_EQ(lines[0], " ");
            EXPECT_EQ(lines[1], "*** DON'T EDIT THE FOLLOWING LINES!! ***");
            EXPECT_EQ(lines[2][4], clear ? 'B' : 'C');
            for (std::size_t i = 2; i < lines.size(); ++i) {
                const std::string& line = lines[i];
                ASSERT_LE(line.size(), 127u);
                EXPECT_TRUE(line.rfind("IM1=", 0) == 0 || line.rfind("IM2=", 0) == 0);
                EXPECT_EQ(line.find('\0'), std::string::npos);
                EXPECT_NE(line.back(), ' ');
            }
            const ReadBack back = ReadLayer(icon, IconLayer::NewIcon);
            EXPECT_TRUE(back.messages.empty());
            EXPECT_EQ(back.result.unselectedSource, PictureSource::NewIcon);
            EXPECT_EQ(back.result.selectedSource, PictureSource::NewIcon);
            EXPECT_EQ(Differences(back.normal, picture), 0);
            EXPECT_EQ(Differences(back.selected, DarkerPicture(picture)), 0);
        }
    }
}

// --- colour icons ---

struct Chunk {
    std::string id;
    std::size_t offset;  // of its data
    std::uint32_t size;
};

// The chunks of a FORM ICON block, walked by the IFF rules: a pad byte after odd chunks that
// their size does not count, and the FORM's size covering exactly what follows it.
std::vector<Chunk> WalkForm(const Bytes& block) {
    std::vector<Chunk> chunks;
    EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "FORM");
    EXPECT_EQ(BE32(block, 4), block.size() - 8);
    EXPECT_EQ(std::string(block.begin() + 8, block.begin() + 12), "ICON");
    std::size_t at = 12;
    while (at + 8 <= block.size()) {
        Chunk chunk{std::string(block.begin() + long(at), block.begin() + long(at) + 4), at + 8,
                    BE32(block, at + 4)};
        chunks.push_back(chunk);
        at = chunk.offset + chunk.size;
        if (chunk.size & 1) {
            EXPECT_EQ(block[at], 0);
            ++at;
        }
    }
    EXPECT_EQ(at, block.size());
    return chunks;
}

TEST(EncodeColour, ChunksPaddingAndSharedPalette) {
    // 7 x 5 pixels of 3 colours: odd-sized data, and a selected picture in the same colours.
    RgbaImage picture = ManyColours(7, 5, 3);
    RgbaImage selected = ManyColours(7, 5, 3);
    std::reverse(selected.rgba.begin(), selected.rgba.end());
    for (std::size_t i = 0; i < selected.rgba.size(); i += 4) {
        std::reverse(selected.rgba.begin() + long(i), selected.rgba.begin() + long(i) + 4);
    }
    IconRecipe recipe = Recipe(picture, kColour | kArgb);
    recipe.options.selectedKind = SelectedKind::Picture;
    recipe.options.selectedPicture = selected;
    const EncodedPictures parts =
        Must(EncodePictures(recipe.picture, recipe.kinds, recipe.options));
    const auto chunks = WalkForm(parts.colourBlock);
    std::vector<std::string> ids;
    for (const auto& c : chunks) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"FACE", "IMAG", "IMAG", "ARGB", "ARGB"}));
    const Bytes& b = parts.colourBlock;
    const std::size_t face = chunks[0].offset;
    EXPECT_EQ(b[face], 6);
    EXPECT_EQ(b[face + 1], 4);
    EXPECT_EQ(BE16(b, face + 4), 3 * 3 - 1);
    const std::size_t first = chunks[1].offset, second = chunks[2].offset;
    EXPECT_EQ(b[first + 2] & 2, 2);   // the first image has the palette
    EXPECT_EQ(b[second + 2] & 2, 0);  // the second shares it
    EXPECT_EQ(chunks[2].size, 10u + BE16(b, second + 6) + 1);
    EXPECT_EQ(chunks[1].size, 10u + BE16(b, first + 6) + 1 + BE16(b, first + 8) + 1);
    // The ARGB data inflates to exactly the picture, alpha first.
    const std::size_t argb = chunks[3].offset;
    Bytes inflated(7 * 5 * 4);
    uLongf size = uLongf(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &size, &b[argb + 10], uLong(BE16(b, argb + 6) + 1)),
              Z_OK);
    EXPECT_EQ(size, inflated.size());
    EXPECT_EQ(inflated[0], picture.rgba[3]);
    EXPECT_EQ(inflated[1], picture.rgba[0]);

    const Bytes icon = Must(MakeIcon(recipe));
    const ReadBack back = ReadLayer(icon, IconLayer::Colour);
    EXPECT_EQ(back.normal, picture);
    EXPECT_EQ(back.selected, selected);
}

// Run-length coding is used where it is smaller, and decodes (through the reader) to the
// pixels at every depth; so does raw data.
TEST(EncodeColour, RunLengthWhereSmaller) {
    std::mt19937 random(34);
    for (int colours : {2, 4, 16, 200}) {
        for (bool flat : {true, false}) {
            SCOPED_TRACE(std::to_string(colours) + (flat ? " flat" : " noisy"));
            RgbaImage picture = ManyColours(40, 30, colours);
            Palette palette = Must(ReduceColours({&picture}, 256, Dither::Off))[0].palette;
            for (int i = 0; i < 40 * 30; ++i) {
                const int c = flat ? (i / 97) % colours : int(random() % unsigned(colours));
                std::memcpy(&picture.rgba[std::size_t(i) * 4], &palette.rgb[std::size_t(c) * 3], 3);
            }
            const EncodedPictures parts = Must(EncodePictures(picture, kColour, {}));
            const auto chunks = WalkForm(parts.colourBlock);
            const std::size_t imag = chunks[1].offset;
            const std::size_t imageBytes = BE16(parts.colourBlock, imag + 6) + 1u;
            if (flat) {
                EXPECT_EQ(parts.colourBlock[imag + 3], 1);
                EXPECT_LT(imageBytes, 40u * 30u);
            } else if (colours >= 16) {
                EXPECT_LE(imageBytes, 40u * 30u);
            }
            const Bytes icon = Must(MakeIcon(Recipe(picture, kColour)));
            EXPECT_EQ(ReadLayer(icon, IconLayer::Colour).normal, picture);
        }
    }
}

// The run-length coder's exact bits: controls of 8 bits and entries of any width follow each
// other most significant bit first across byte boundaries, the last byte padded with zeros.
TEST(EncodeColour, RunLengthBitsExactly) {
    std::vector<std::uint8_t> counting(130);
    for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = std::uint8_t(i);
    Bytes counted = {127};
    counted.insert(counted.end(), counting.begin(), counting.begin() + 128);
    counted.insert(counted.end(), {1, 128, 129});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> entries;
        int bits;
        Bytes want;
    };
    const Case cases[] = {
        {"a copy of three 3-bit entries", {1, 2, 3}, 3, {0x02, 0x29, 0x80}},
        {"a copy of single bits", {1, 0, 1}, 1, {0x02, 0xA0}},
        {"a repeat of bytes", {7, 7, 7}, 8, {0xFE, 0x07}},
        {"a repeat, then a copy, 5 bits", {31, 31, 31, 31, 31, 1}, 5, {0xFC, 0xF8, 0x00, 0x40}},
        {"a run over 128 entries", std::vector<std::uint8_t>(130, 0), 2, {0x81, 0x00, 0x40}},
        {"a copy over 128 entries", counting, 8, counted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunLengthEncode(c.entries, c.bits), c.want);
    }
}

// A picture of 300 colours is reduced to a palette of 256 at most and still looks like itself.
TEST(EncodeColour, ThreeHundredColoursAreReduced) {
    RgbaImage picture{60, 60, {}};
    for (int i = 0; i < 3600; ++i) {
        const int c = i % 300;
        picture.rgba.insert(picture.rgba.end(),
                            {std::uint8_t(c % 20 * 12), std::uint8_t(c / 20 * 17), 100, 255});
    }
    const auto reduced = Must(ReduceColours({&picture}, 256, Dither::Off));
    EXPECT_LE(reduced[0].palette.Count(), 256u);
    for (IconKinds kind : {kNewIcon, kColour}) {
        const ReadBack back = ReadLayer(Must(MakeIcon(Recipe(picture, kind))), LayerOf(kind));
        EXPECT_TRUE(back.messages.empty());
        EXPECT_EQ(Differences(back.normal, picture, 12), 0);
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i < back.normal.rgba.size(); i += 4)
            colours.insert(std::uint32_t(back.normal.rgba[i]) << 16 | back.normal.rgba[i + 1] << 8 |
                           back.normal.rgba[i + 2]);
        EXPECT_LE(colours.size(), 256u);
        EXPECT_GT(colours.size(), 150u);
    }
    // Fewer colours asked for: the palette stays within them.
    const auto sixteen = Must(ReduceColours({&picture}, 16, Dither::On));
    EXPECT_LE(sixteen[0].palette.Count(), 16u);
}

// --- transparency and the selected picture ---

TEST(EncodeTransparency, EveryKindKeepsTheClearPixels) {
    const RgbaImage picture = Disc(48);
    for (IconKinds kind : {kClassic, kNewIcon, kColour, kArgb, kPng}) {
        SCOPED_TRACE(IconKindName(IconKind(kind)));
        IconRecipe recipe = Recipe(picture, kind);
        recipe.options.selectedKind = SelectedKind::Glow;
        const Bytes icon = Must(MakeIcon(recipe));
        const ReadBack back = ReadLayer(icon, LayerOf(kind));
        ASSERT_TRUE(back.result.shown);
        for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
            const std::uint8_t a = picture.rgba[i + 3];
            if (kind == kClassic)
                continue;  // classic pictures have no alpha; colour 0 is checked above
            if (kind == kArgb || kind == kPng) {
                ASSERT_NEAR(back.normal.rgba[i + 3], a, 0) << i / 4;
            } else {
                ASSERT_EQ(back.normal.rgba[i + 3], a < kOpaqueFrom ? 0 : 255) << i / 4;
            }
        }
        const RgbaImage glow = GlowPicture(picture, kGlowColour);
        if (kind == kArgb || kind == kPng) {
            EXPECT_EQ(Differences(back.selected, glow, 0, 2), 0);
        } else if (kind != kClassic) {
            // A smooth picture reduced to 256 colours stays close to itself.
            EXPECT_EQ(Differences(back.selected, Binarised(glow), 24), 0);
        }
    }
}

TEST(EncodeSelected, GlowRingsTheDrawing) {
    RgbaImage picture{15, 15, std::vector<std::uint8_t>(15 * 15 * 4, 0)};
    for (int y = 6; y < 9; ++y)
        for (int x = 6; x < 9; ++x)
            std::memcpy(&picture.rgba[std::size_t(y * 15 + x) * 4], "\x10\x20\x30\xFF", 4);
    const RgbaImage glow = GlowPicture(picture, kGlowColour);
    EXPECT_EQ(std::memcmp(glow.Pixel(7, 7), "\x10\x20\x30\xFF", 4), 0);  // the drawing stays
    EXPECT_EQ(std::memcmp(glow.Pixel(5, 7), kGlowColour, 3), 0);         // next to it: the glow
    EXPECT_GT(glow.Pixel(5, 7)[3], glow.Pixel(3, 7)[3]);                 // fading outwards
    EXPECT_GT(glow.Pixel(3, 7)[3], 0);
    EXPECT_EQ(glow.Pixel(0, 0)[3], 0);  // far away: clear
    const RgbaImage darker = DarkerPicture(picture);
    EXPECT_EQ(std::memcmp(darker.Pixel(7, 7), "\x0A\x15\x20\xFF", 4), 0);
}

// --- limits ---

TEST(EncodeLimits, TooLargeForAKindNamesTheLimit) {
    struct Case {
        int width, height;
        IconKinds kinds;
        const char* limit;
    };
    for (const Case& c : {Case{94, 10, kNewIcon, "93 by 93"}, Case{10, 94, kNewIcon, "93 by 93"},
                          Case{257, 8, kColour, "256 by 256"}, Case{8, 257, kArgb, "256 by 256"},
                          Case{1025, 4, kPng, "1024"}}) {
        SCOPED_TRACE(c.limit);
        const Result<Bytes> icon = MakeIcon(Recipe(ManyColours(c.width, c.height, 4), c.kinds));
        ASSERT_TRUE(FailsWith(icon, ErrorCode::TooLarge));
        EXPECT_NE(icon.error().message.find(c.limit), std::string::npos) << icon.error().message;
    }
    // The largest of each still works.
    for (const Case& c : {Case{93, 93, kNewIcon, ""}, Case{256, 256, kColour | kArgb, ""}}) {
        const ReadBack back =
            ReadLayer(Must(MakeIcon(Recipe(ManyColours(c.width, c.height, 4), c.kinds))),
                      LayerOf(c.kinds & ~kArgb));
        EXPECT_EQ(back.normal.width, c.width);
    }
    // What no icon can be made of is refused, saying why.
    IconRecipe mismatched = Recipe(ManyColours(4, 4, 4), kColour);
    mismatched.options.selectedKind = SelectedKind::Picture;
    mismatched.options.selectedPicture = ManyColours(5, 4, 4);
    IconRecipe colourless = Recipe(ManyColours(4, 4, 4), kClassic);
    colourless.options.palette = Palette{};
    for (const IconRecipe& refused :
         {Recipe(ManyColours(4, 4, 4), kPng | kClassic), Recipe(ManyColours(4, 4, 4), 0),
          Recipe(RgbaImage{}, kClassic), mismatched, colourless})
        EXPECT_TRUE(FailsWith(MakeIcon(refused), ErrorCode::Refused));
}

TEST(EncodeKinds, NamesAndTheClassicFallback) {
    EXPECT_EQ(ParseIconKinds("classic,colour"), kClassic | kColour);
    EXPECT_EQ(ParseIconKinds("argb"), kArgb);
    EXPECT_EQ(ParseIconKinds("colour,bogus"), std::nullopt);
    EXPECT_EQ(ParseIconKinds(""), std::nullopt);
    EXPECT_EQ(Must(CompleteKinds(kNewIcon)), kNewIcon | kClassic);
    EXPECT_EQ(Must(CompleteKinds(kPng)), kPng);
    // A colour icon read by a reader that knows only classic icons still has its picture.
    const Bytes icon = Must(MakeIcon(Recipe(Disc(20), kColour)));
    EXPECT_EQ(ReadLayer(icon, IconLayer::Classic).result.unselectedSource, PictureSource::Planar);
    EXPECT_EQ(ReadLayer(icon, IconLayer::Best).result.unselectedSource, PictureSource::ColourIcon);
}

// A new icon has the values Workbench gives an icon of its type (a drawer block for disks,
// drawers and the trash, no position), and its tooltypes and default tool stand apart from the
// NewIcon lines the encoder put in.
TEST(EncodeIconFile, TypesToolsAndToolTypes) {
    for (IconType type :
         {IconType::Disk, IconType::Drawer, IconType::Tool, IconType::Project, IconType::Garbage}) {
        IconRecipe recipe = Recipe(ManyColours(9, 9, 3), kClassic | kNewIcon);
        recipe.type = type;
        IconDocument document = Must(MakeIconDocument(recipe));
        Must(document.SetDefaultTool("SYS:Utilities/MultiView"));
        Must(document.ReplaceUserToolTypes({"FILETYPE=text", "DONOTWAIT"}));
        const Bytes icon = document.Write();
        EXPECT_EQ(icon[48], std::uint8_t(type));
        const bool drawer =
            type == IconType::Disk || type == IconType::Drawer || type == IconType::Garbage;
        EXPECT_EQ(BE32(icon, 66) != 0, drawer);
        EXPECT_EQ(BE32(icon, 58), 0x80000000u);
        const ReadBack back = ReadLayer(icon, IconLayer::NewIcon);
        EXPECT_TRUE(back.messages.empty());
        EXPECT_EQ(Differences(back.normal, ManyColours(9, 9, 3)), 0);
        const IconDocument read = Must(IconDocument::Read(icon));
        EXPECT_EQ(read.UserToolTypes(), (std::vector<std::string>{"FILETYPE=text", "DONOTWAIT"}));
        EXPECT_EQ(KindsOf(read), kClassic | kNewIcon);
    }
}

// A PNG icon's attributes are tags older AROS versions know, in its first stream; its second
// stream is the selected picture.
TEST(EncodePngIcon, TagsAndStreams) {
    IconRecipe recipe = Recipe(Disc(30), kPng);
    recipe.type = IconType::Tool;
    recipe.options.selectedKind = SelectedKind::Darker;
    IconDocument document = Must(MakeIconDocument(recipe));
    Must(document.SetDefaultTool("C:Run"));
    Must(document.ReplaceUserToolTypes({"PUBSCREEN=Workbench", "DONOTWAIT"}));
    const Bytes icon = document.Write();
    const PngIconInfo info = WalkPngIcon(icon);
    EXPECT_TRUE(info.problem.empty()) << info.problem;
    ASSERT_EQ(info.images.size(), 2u);
    EXPECT_EQ(info.trailingBytes, 0u);
    for (const auto& attribute : info.attributes) {
        EXPECT_GE(attribute.tag, 0x80001001u);
        EXPECT_LE(attribute.tag, 0x8000100Fu);
    }
    EXPECT_EQ(KindsOf(Must(IconDocument::Read(icon))), kPng);
    EXPECT_EQ(
        Differences(ReadLayer(icon, IconLayer::Colour).selected, DarkerPicture(Disc(30)), 0, 2), 0);
    // A selected picture of another size is left out: readers would ignore it.
    const RgbaImage other = Disc(12);
    EXPECT_TRUE(Must(EncodePngStreams(Disc(30), &other)).second.empty());
}

// Pictures put into an existing icon replace those of their kinds and nothing else; a kind
// dropped leaves no block behind.
TEST(EncodeIconFile, PutAndDropKeepTheRest) {
    IconRecipe recipe = Recipe(Disc(40), kNewIcon | kColour | kArgb);
    recipe.type = IconType::Tool;
    IconDocument document = Must(MakeIconDocument(recipe));
    Must(document.ReplaceUserToolTypes({"CX_PRIORITY=5"}));
    document.SetPosition(IconPosition{12, 34});
    const RgbaImage other = ManyColours(40, 40, 7);
    Must(PutPictures(document, other, kColour, {}));
    IconDocument read = Must(IconDocument::Read(document.Write()));
    EXPECT_EQ(KindsOf(read), kClassic | kNewIcon | kColour | kArgb);
    EXPECT_EQ(read.UserToolTypes(), std::vector<std::string>{"CX_PRIORITY=5"});
    EXPECT_EQ(read.Position(), (IconPosition{12, 34}));
    const Bytes icon = read.Write();
    // The palette images are the new picture; the true-colour ones and the NewIcon stay.
    IconDocument onlyImag = read;
    Must(DropPictures(onlyImag, kArgb));
    EXPECT_EQ(ReadLayer(onlyImag.Write(), IconLayer::Colour).normal, other);
    EXPECT_EQ(Differences(ReadLayer(icon, IconLayer::Colour).normal, Disc(40), 0, 2), 0);
    EXPECT_EQ(Differences(ReadLayer(icon, IconLayer::NewIcon).normal, Binarised(Disc(40)), 24), 0);
    WalkForm(Bytes(onlyImag.ColourIconBlock().begin(), onlyImag.ColourIconBlock().end()));

    Must(DropPictures(read, kNewIcon | kColour | kArgb));
    EXPECT_EQ(KindsOf(read), kClassic);
    EXPECT_TRUE(read.ColourIconBlock().empty());
    EXPECT_EQ(read.UserToolTypes(), std::vector<std::string>{"CX_PRIORITY=5"});
    EXPECT_TRUE(FailsWith(DropPictures(read, kClassic), ErrorCode::Refused));

    // To a PNG icon and back: the type, tooltypes and position go along.
    Must(PutPictures(read, Disc(40), kPng, {}));
    EXPECT_EQ(read.GetKind(), IconDocument::Kind::PngIcon);
    EXPECT_EQ(read.TypeCode(), std::uint8_t(IconType::Tool));
    EXPECT_EQ(read.UserToolTypes(), std::vector<std::string>{"CX_PRIORITY=5"});
    EXPECT_EQ(read.Position(), (IconPosition{12, 34}));
    Must(PutPictures(read, Disc(40), kColour, {}));
    EXPECT_EQ(KindsOf(Must(IconDocument::Read(read.Write()))), kClassic | kColour);
    EXPECT_EQ(read.UserToolTypes(), std::vector<std::string>{"CX_PRIORITY=5"});
    // A tooltype a DiskObject cannot hold (a line break, in a PNG icon's tag) is refused, and
    // the icon stays as it was.
    Bytes tags;
    PutIconText(tags, 0x8000100B, "TWO\nLINES");
    IconDocument png = Must(
        IconDocument::Read(WithChunkAfterHeader(PngImage(2, 2, Bytes(16, 0xFF)), "icOn", tags)));
    const Bytes before = png.Write();
    EXPECT_TRUE(FailsWith(PutPictures(png, Disc(4), kClassic, {}), ErrorCode::Refused));
    EXPECT_EQ(png.Write(), before);
}

// --- reading pictures ---

TEST(ReadPictures, EveryFormatGivesThePixels) {
    TempFolder folder;
    const RgbaImage picture = Disc(23);
    Bitmap bitmap;
    FromRgba(picture, bitmap);
    struct Case {
        const char* name;
        std::unique_ptr<Encoder> encoder;
        int colourSlack;
        bool alpha;
    };
    std::vector<Case> cases;
    cases.push_back({"p.png", std::make_unique<PngEncoder>(PngAlpha::Keep), 0, true});
    cases.push_back({"p.bmp", std::make_unique<BmpEncoder>(), 0, false});
    cases.push_back({"p.tif", std::make_unique<TiffEncoder>(), 0, false});
    cases.push_back({"p.jpg", std::make_unique<JpegEncoder>(), 64, false});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.encoder->EncodeToFile(std::filesystem::path(folder.Path()) / c.name, bitmap));
        const RgbaImage read = Must(ReadPicture(std::filesystem::path(folder.Path()) / c.name));
        ASSERT_EQ(read.width, 23);
        RgbaImage expected = picture;
        if (!c.alpha) {
            // Writers without alpha keep the colours as shown over white.
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 23; ++x) {
                    std::uint8_t* p = &expected.rgba[std::size_t(y * 23 + x) * 4];
                    std::memcpy(p, bitmap.Line(y) + 4 * x, 3);
                    std::swap(p[0], p[2]);
                    p[3] = 255;
                }
        }
        EXPECT_EQ(Differences(read, expected, c.colourSlack, c.alpha ? 2 : 0), 0);
    }
    // An icon gives its best picture.
    const Bytes icon = Must(MakeIcon(Recipe(picture, kArgb)));
    std::ofstream(std::filesystem::path(folder.Path()) / "i.info", std::ios::binary)
        .write(reinterpret_cast<const char*>(icon.data()), long(icon.size()));
    EXPECT_EQ(Differences(Must(ReadPicture(std::filesystem::path(folder.Path()) / "i.info")),
                          picture, 0, 2),
              0);
}

TEST(ReadPictures, BmpVariants) {
    // 2 x 2, 8 bits with a palette, bottom-up, rows padded to 4 bytes.
    Bytes indexed = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 40 + 8, 0, 0, 0, 40,
                     0,   0,   0, 2, 0, 0, 0, 2, 0, 0, 0,           1, 0, 8, 0};
    indexed.resize(14 + 40, 0);
    indexed[46] = 2;  // two colours
    for (std::uint8_t v : {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0})
        indexed.push_back(v);                                              // red, blue (B, G, R, 0)
    for (std::uint8_t v : {1, 0, 0, 0, 0, 1, 0, 0}) indexed.push_back(v);  // bottom row, then top
    const RgbaImage a = Must(DecodePicture(indexed));
    EXPECT_EQ(std::memcmp(a.Pixel(0, 0), "\xFF\x00\x00\xFF", 4), 0);  // top row: red, blue
    EXPECT_EQ(std::memcmp(a.Pixel(1, 0), "\x00\x00\xFF\xFF", 4), 0);
    EXPECT_EQ(std::memcmp(a.Pixel(0, 1), "\x00\x00\xFF\xFF", 4), 0);  // bottom row: blue, red
    // 32 bits with bit fields and alpha, top-down.
    Bytes fields = {'B', 'M', 0, 0, 0, 0,    0,    0,    0,    0, 14 + 56, 0,  0, 0, 56, 0, 0,
                    0,   1,   0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0,       32, 0, 3, 0,  0, 0};
    fields.resize(14 + 40, 0);
    for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        for (int i = 0; i < 4; ++i) fields.push_back(std::uint8_t(mask >> (8 * i)));
    for (std::uint8_t v : {0x30, 0x20, 0x10, 0x80}) fields.push_back(v);
    const RgbaImage b = Must(DecodePicture(fields));
    EXPECT_EQ(std::memcmp(b.Pixel(0, 0), "\x10\x20\x30\x80", 4), 0);
}

TEST(ReadPictures, DamagedFilesGetAMessage) {
    TempFolder folder;
    Bitmap bitmap;
    FromRgba(Disc(16), bitmap);
    const Bytes png = PngEncoder(PngAlpha::Keep).Encode(bitmap).value();
    const Bytes bmp = BmpEncoder().Encode(bitmap).value();
    const Bytes jpeg = JpegEncoder().Encode(bitmap).value();
    const Bytes tiff = TiffEncoder().Encode(bitmap).value();
    for (const Bytes* whole : {&png, &bmp, &jpeg, &tiff}) {
        for (std::size_t cut : {std::size_t(3), std::size_t(20), whole->size() / 2}) {
            const Bytes part(whole->begin(), whole->begin() + long(cut));
            const Result<RgbaImage> picture = DecodePicture(part);
            // JPEG and TIFF decoders may fill a cut picture with grey; a picture is fine then.
            if (picture) {
                EXPECT_TRUE(whole == &jpeg || whole == &tiff) << cut;
                continue;
            }
            // Three bytes of a PNG or TIFF signature tell no format apart.
            const bool toldApart = cut > 3 || whole == &bmp || whole == &jpeg;
            EXPECT_TRUE(FailsWith(picture, toldApart ? ErrorCode::BadData : ErrorCode::Unsupported))
                << cut;
        }
    }
    EXPECT_TRUE(FailsWith(DecodePicture(Bytes{'G', 'I', 'F', '8'}), ErrorCode::Unsupported));
    EXPECT_TRUE(FailsWith(ReadPicture(std::filesystem::path(folder.Path()) / "missing.png"),
                          ErrorCode::FileAccess));
}

}  // namespace
}  // namespace bitloom::testing
