// Every real icon of the shared corpus loads, and each picture has the size its file gives.
#include "byte_cursor.h"
#include "icon_builder.h"
#include "read_whole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bitloom::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusIcons() {
    std::vector<fs::path> icons;
    const fs::path root = BITLOOM_CORPUS_DIR;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return icons;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".info")
            icons.push_back(entry.path());
    }
    std::sort(icons.begin(), icons.end());
    return icons;
}

struct Size {
    int width = -1, height = -1;
    bool operator==(const Size&) const = default;
};

// The size an image header at `offset` gives, and where the next section starts.
Size PlanarSizeAt(const Bytes& b, std::size_t offset, std::size_t* next) {
    if (offset + 20 > b.size()) return {};
    const int width = detail::BigEndian16(&b[offset + 4]);
    const int height = detail::BigEndian16(&b[offset + 6]);
    const int depth = detail::BigEndian16(&b[offset + 8]);
    int planes = 0;
    for (int p = 0; p < depth && p < 8; ++p) planes += (b[offset + 14] >> p) & 1;
    *next = offset + 20 + std::size_t(planes) * std::size_t(height) * RowBytes(width);
    return {width, height};
}

// The size the FACE chunk of a colour icon block gives (colour icons and ARGB images).
Size FaceSize(const Bytes& b) {
    const std::string text(b.begin(), b.end());
    const std::size_t at = text.find("FACE");
    if (at == std::string::npos || at + 10 > text.size()) return {};
    return {b[at + 8] + 1, b[at + 9] + 1};
}

// The size the first IHDR chunk of a PNG icon gives.
Size PngSize(const Bytes& b) {
    if (b.size() < 24) return {};
    return {int(detail::BigEndian32(&b[16])), int(detail::BigEndian32(&b[20]))};
}

// The size a NewIcon header line for `prefix` gives (the first tooltype that starts with it).
Size NewIconSize(const Bytes& b, const std::string& prefix) {
    const std::string text(b.begin(), b.end());
    std::size_t at = text.find(prefix);
    if (at == std::string::npos || at + 9 > text.size()) return {};
    return {std::uint8_t(text[at + 5] - 0x21), std::uint8_t(text[at + 6] - 0x21)};
}

Size SizeOf(const Bitmap& bitmap) {
    return {bitmap.Width(), bitmap.Height()};
}

TEST(Corpus, EveryIconLoadsWithPicturesOfTheSizeItsFileGives) {
    const auto icons = CorpusIcons();
    if (icons.empty()) GTEST_SKIP() << "no corpus at " << BITLOOM_CORPUS_DIR;
    int planar = 0, newIcons = 0, colourIcons = 0, pngIcons = 0;
    for (const auto& path : icons) {
        SCOPED_TRACE(path.string());
        const Bytes bytes = ReadWhole(path);
        RecordingOwner owner;
        Bitmap unselected, selected;
        RecordingReader reader(owner, unselected, selected);
        reader.LoadIconFile(path.string());
        if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N') {
            // A PNG icon: both pictures have the size of its first image.
            EXPECT_EQ(reader.UnselectedSource(), PictureSource::Png);
            EXPECT_EQ(SizeOf(unselected), PngSize(bytes));
            EXPECT_EQ(SizeOf(selected), PngSize(bytes));
            ++pngIcons;
            continue;
        }
        if (bytes.size() < 78 || detail::BigEndian16(bytes.data()) != 0xE310) {
            EXPECT_EQ(reader.UnselectedSource(), PictureSource::None);
            continue;
        }
        const bool drawer = detail::BigEndian32(&bytes[66]) != 0;
        std::size_t next = 0;
        const Size first = PlanarSizeAt(bytes, drawer ? 134 : 78, &next);
        std::size_t afterSecond = 0;
        const Size second = PlanarSizeAt(bytes, next, &afterSecond);

        switch (reader.UnselectedSource()) {
            case PictureSource::Planar:
                EXPECT_EQ(SizeOf(unselected), first);
                ++planar;
                break;
            case PictureSource::NewIcon:
                EXPECT_EQ(SizeOf(unselected), NewIconSize(bytes, "IM1="));
                ++newIcons;
                break;
            case PictureSource::None:
                EXPECT_TRUE(unselected.Empty());
                break;
            case PictureSource::ColourIcon:
            case PictureSource::Argb:
                EXPECT_EQ(SizeOf(unselected), FaceSize(bytes));
                ++colourIcons;
                break;
            case PictureSource::Png:
                ADD_FAILURE() << "a DiskObject file gave a PNG picture";
                break;
        }
        switch (reader.SelectedSource()) {
            case PictureSource::Planar:
                EXPECT_EQ(SizeOf(selected), second);
                break;
            case PictureSource::NewIcon:
                EXPECT_EQ(SizeOf(selected), NewIconSize(bytes, "IM2="));
                break;
            case PictureSource::None:
                EXPECT_TRUE(selected.Empty());
                break;
            case PictureSource::ColourIcon:
            case PictureSource::Argb:
                EXPECT_EQ(SizeOf(selected), FaceSize(bytes));
                break;
            case PictureSource::Png:
                ADD_FAILURE() << "a DiskObject file gave a PNG picture";
                break;
        }
    }
    // The corpus holds hundreds of classic icons, most of them with a colour icon block that
    // takes the planar pictures' place, dozens of NewIcons and a few PNG icons; all must be seen.
    EXPECT_GT(planar + colourIcons, 300);
    EXPECT_GT(colourIcons, 250);
    EXPECT_GT(newIcons, 40);
    EXPECT_GT(pngIcons, 10);
}

TEST(Samples, BundledNewIconDecodesBothPictures) {
    RecordingOwner owner;
    Bitmap unselected, selected;
    RecordingReader reader(owner, unselected, selected);
    reader.LoadIconFile(std::string(BITLOOM_SAMPLES_DIR) + "/NewIcons-new.info");
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::NewIcon);
    EXPECT_EQ(reader.SelectedSource(), PictureSource::NewIcon);
    EXPECT_EQ(SizeOf(unselected), (Size{36, 40}));
    EXPECT_EQ(SizeOf(selected), (Size{36, 40}));
}

}  // namespace
}  // namespace bitloom::testing
