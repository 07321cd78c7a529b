// Real colour icons: the shipped test icons decode as the Amiga shows them, every icon of the
// shared corpus loads without a message, and none shows a placeholder where a real picture
// exists.
#include "byte_cursor.h"
#include "colour_icon.h"
#include "icon_builder.h"
#include "read_whole.h"
#include "structure_walk.h"

#include <bitloom/icon_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace bitloom::testing {
namespace {

namespace fs = std::filesystem;

struct Loaded {
    RecordingOwner owner;
    Bitmap unselected, selected;
    PictureSource unselectedSource = PictureSource::None;
    PictureSource selectedSource = PictureSource::None;
};

void LoadFile(const fs::path& path, Loaded& out) {
    RecordingReader reader(out.owner, out.unselected, out.selected);
    reader.LoadIconFile(path.string());
    out.unselectedSource = reader.UnselectedSource();
    out.selectedSource = reader.SelectedSource();
}

struct DataCase {
    const char* file;
    PictureSource source;
    int width, height;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const DataCase& c, std::ostream* os) {
    *os << c.file;
}

class ShippedIcons : public ::testing::TestWithParam<DataCase> {};

TEST_P(ShippedIcons, DecodeBothPicturesWithTransparency) {
    const auto& c = GetParam();
    Loaded icon;
    LoadFile(fs::path(BITLOOM_TEST_DATA_DIR) / "colour" / c.file, icon);
    EXPECT_TRUE(icon.owner.messages.empty()) << icon.owner.messages[0].text;
    EXPECT_EQ(icon.owner.redraws, 1);
    EXPECT_EQ(icon.unselectedSource, c.source);
    EXPECT_EQ(icon.selectedSource, c.source);
    for (const Bitmap* picture : {&icon.unselected, &icon.selected}) {
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
        EXPECT_TRUE(picture->HasAlpha());
        // The corner is transparent in all of them, and drawn as the white background.
        EXPECT_EQ(picture->Line(0)[3], 0);
        EXPECT_EQ(picture->Line(0)[0], 255);
        EXPECT_EQ(picture->Line(0)[2], 255);
    }
    // The two pictures differ: the selected one is the icon's own second image.
    EXPECT_NE(0, std::memcmp(icon.unselected.Bits(), icon.selected.Bits(),
                             icon.unselected.BytesPerLine() * std::size_t(c.height)));
}

INSTANTIATE_TEST_SUITE_P(
    ColourIcon, ShippedIcons,
    ::testing::Values(DataCase{"argb-readme.info", PictureSource::Argb, 46, 46},
                      DataCase{"imag-alternative-new.info", PictureSource::ColourIcon, 36, 40},
                      DataCase{"png-empty-aros.info", PictureSource::Png, 48, 48},
                      DataCase{"png-check-icon-chunk.info", PictureSource::Png, 46, 46}));

std::vector<fs::path> CorpusIcons() {
    std::vector<fs::path> icons;
    std::error_code ec;
    if (!fs::is_directory(BITLOOM_CORPUS_DIR, ec)) return icons;
    for (const auto& entry : fs::recursive_directory_iterator(BITLOOM_CORPUS_DIR, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".info")
            icons.push_back(entry.path());
    }
    std::sort(icons.begin(), icons.end());
    return icons;
}

bool Placeholder(int width, int height) {
    return width <= 5 && height <= 5;
}

// The largest side pair of any picture the file holds, found without the loading sequence:
// planar image headers, NewIcon header lines, the FACE chunk and PNG headers.
std::pair<int, int> LargestPicture(const Bytes& bytes) {
    std::pair<int, int> largest{0, 0};
    const auto consider = [&](int w, int h) {
        if (std::uint64_t(w) * std::uint64_t(h) >
            std::uint64_t(largest.first) * std::uint64_t(largest.second))
            largest = {w, h};
    };
    if (StartsWithPngSignature(bytes)) {
        for (const auto& image : WalkPngIcon(bytes).images) consider(image.width, image.height);
        return largest;
    }
    const IconStructure s = WalkIconStructure(bytes, [&consider](std::string_view line) {
        if (line.size() >= 9 && (line.starts_with("IM1=") || line.starts_with("IM2=")))
            consider(std::uint8_t(line[5] - 0x21), std::uint8_t(line[6] - 0x21));
    });
    for (std::uint64_t at : {s.unselectedImageOffset, s.selectedImageOffset}) {
        if (at != 0 && at + 8 <= bytes.size())
            consider(detail::BigEndian16(&bytes[at + 4]), detail::BigEndian16(&bytes[at + 6]));
    }
    if (s.colourIcon && s.colourIcon->face)
        consider(s.colourIcon->face->width, s.colourIcon->face->height);
    return largest;
}

TEST(ColourCorpus, EveryIconLoadsWithoutAMessageAndShowsNoPlaceholder) {
    const auto icons = CorpusIcons();
    if (icons.empty()) GTEST_SKIP() << "no corpus at " << BITLOOM_CORPUS_DIR;
    int colour = 0, argb = 0, png = 0;
    std::vector<std::string> placeholders;
    for (const auto& path : icons) {
        SCOPED_TRACE(path.string());
        Loaded icon;
        LoadFile(path, icon);
        EXPECT_TRUE(icon.owner.messages.empty()) << icon.owner.messages[0].text;
        colour += icon.unselectedSource == PictureSource::ColourIcon;
        argb += icon.unselectedSource == PictureSource::Argb;
        png += icon.unselectedSource == PictureSource::Png;
        const auto [width, height] = LargestPicture(ReadWhole(path));
        if (Placeholder(width, height)) continue;
        for (const Bitmap* shown : {&icon.unselected, &icon.selected}) {
            if (!shown->Empty() && Placeholder(shown->Width(), shown->Height()))
                placeholders.push_back(path.string());
        }
    }
    EXPECT_TRUE(placeholders.empty())
        << placeholders.size() << " icons show a placeholder, first " << placeholders.front();
    // About 85% of the YAM icons carry a colour icon block, some with ARGB images.
    EXPECT_GT(colour, 250);
    EXPECT_GT(argb, 20);
    EXPECT_EQ(png, 20);
}

TEST(ColourCorpus, StructureWalkReachesEveryColourIconBlock) {
    const auto icons = CorpusIcons();
    if (icons.empty()) GTEST_SKIP() << "no corpus at " << BITLOOM_CORPUS_DIR;
    for (const auto& path : icons) {
        const Bytes bytes = ReadWhole(path);
        if (StartsWithPngSignature(bytes)) continue;
        const std::string text(bytes.begin(), bytes.end());
        const std::size_t form = text.find("FORM");
        if (form == std::string::npos || text.compare(form + 8, 4, "ICON") != 0) continue;
        SCOPED_TRACE(path.string());
        const IconStructure s = WalkIconStructure(bytes);
        ASSERT_TRUE(s.colourIcon);
        EXPECT_EQ(s.colourIcon->formOffset, form);
        EXPECT_TRUE(s.colourIcon->problem.empty()) << s.colourIcon->problem;
    }
}

}  // namespace
}  // namespace bitloom::testing
