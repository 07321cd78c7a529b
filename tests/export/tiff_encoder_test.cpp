// The TIFF writer: its fields and pixels read back with libtiff.
#include <bitloom/export.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <memory>
#include <string>

#include "export_test_support.h"

namespace bitloom {
namespace {

using testing::Bytes;

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

class TiffReadBackTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        const auto [width, height] = GetParam();
        testing::PaintGradient(picture, width, height);
        path = folder / "picture.tif";
        ASSERT_TRUE(TiffEncoder().EncodeToFile(path, picture));
        tiff.reset(TIFFOpen(path.c_str(), "r"));
        ASSERT_NE(tiff, nullptr);
    }

    testing::TempFolder folder;
    std::string path;
    Bitmap picture;
    std::unique_ptr<TIFF, TiffCloser> tiff;
};

TEST_P(TiffReadBackTest, LittleEndianFileWithTheTenFields) {
    const Bytes file = testing::ReadFileBytes(path);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'I', 'I', 42, 0}));

    std::uint32_t width = 0, length = 0;
    std::uint16_t bitsPerSample = 0, samplesPerPixel = 0, compression = 0, planar = 0;
    std::uint16_t resolutionUnit = 0, photometric = 0;
    float xResolution = -1, yResolution = -1;
    ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width));
    ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &length));
    ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample));
    ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel));
    ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression));
    ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_PLANARCONFIG, &planar));
    ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &xResolution));
    ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &yResolution));
    ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &resolutionUnit));
    ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric));

    EXPECT_EQ(width, std::uint32_t(picture.Width()));
    EXPECT_EQ(length, std::uint32_t(picture.Height()));
    EXPECT_EQ(bitsPerSample, 8);
    EXPECT_EQ(samplesPerPixel, 3);
    EXPECT_EQ(compression, COMPRESSION_PACKBITS);
    EXPECT_EQ(planar, PLANARCONFIG_CONTIG);
    EXPECT_EQ(xResolution, 0.0f);
    EXPECT_EQ(yResolution, 0.0f);
    EXPECT_EQ(resolutionUnit, RESUNIT_INCH);
    EXPECT_EQ(photometric, PHOTOMETRIC_RGB);

    // Nothing else was set: no orientation, no extra samples.
    std::uint16_t orientation = 0;
    EXPECT_FALSE(TIFFGetField(tiff.get(), TIFFTAG_ORIENTATION, &orientation));
    std::uint16_t extraCount = 0;
    std::uint16_t* extraKinds = nullptr;
    EXPECT_FALSE(TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds));
    EXPECT_EQ(TIFFNumberOfDirectories(tiff.get()), 1);
}

TEST_P(TiffReadBackTest, OneStripHoldingThePictureExactly) {
    EXPECT_EQ(TIFFNumberOfStrips(tiff.get()), 1u);
    const Bytes expected = testing::RgbTriplets(picture);
    Bytes decoded;
    Bytes row(std::size_t(TIFFScanlineSize(tiff.get())));
    ASSERT_EQ(row.size(), std::size_t(picture.Width()) * 3);
    for (int y = 0; y < picture.Height(); ++y) {
        ASSERT_EQ(TIFFReadScanline(tiff.get(), row.data(), std::uint32_t(y), 0), 1);
        decoded.insert(decoded.end(), row.begin(), row.end());
    }
    EXPECT_EQ(decoded, expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TiffReadBackTest,
                         ::testing::Values(std::pair{1, 1}, std::pair{46, 46}, std::pair{95, 95},
                                           std::pair{3, 400}, std::pair{300, 2}));

}  // namespace
}  // namespace bitloom
