#include "image_check.h"

// jpeglib.h uses FILE without including its header.
#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstring>

namespace bitloom::fuzz {
namespace {

std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
std::uint16_t LittleEndian16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}

// libjpeg reports errors by calling error_exit, which must not return.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}
void OnJpegMessage(j_common_ptr) {}

// A TIFF file being read from memory.
struct TiffReader {
    std::span<const std::uint8_t> bytes;
    std::uint64_t position = 0;
};

tmsize_t OnTiffRead(thandle_t handle, void* data, tmsize_t size) {
    auto& file = *static_cast<TiffReader*>(handle);
    if (size < 0 || file.position >= file.bytes.size()) return 0;
    const std::size_t count = std::size_t(
        std::min<std::uint64_t>(std::uint64_t(size), file.bytes.size() - file.position));
    std::memcpy(data, file.bytes.data() + file.position, count);
    file.position += count;
    return tmsize_t(count);
}
tmsize_t OnTiffWrite(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t OnTiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto& file = *static_cast<TiffReader*>(handle);
    const std::uint64_t base = whence == SEEK_CUR   ? file.position
                               : whence == SEEK_END ? file.bytes.size()
                                                    : 0;
    file.position = base + offset;
    return file.position;
}
int OnTiffClose(thandle_t) {
    return 0;
}
toff_t OnTiffSize(thandle_t handle) {
    return static_cast<TiffReader*>(handle)->bytes.size();
}
int OnTiffMap(thandle_t, void**, toff_t*) {
    return 0;
}
void OnTiffUnmap(thandle_t, void*, toff_t) {}
int OnTiffMessage(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

}  // namespace

std::optional<DecodedImage> ReadBmp(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kHeaders = 54;
    if (bytes.size() < kHeaders || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const std::uint8_t* h = bytes.data();
    if (LittleEndian32(h + 10) != kHeaders || LittleEndian32(h + 14) != 40 ||
        LittleEndian16(h + 26) != 1 || LittleEndian16(h + 28) != 24 ||
        LittleEndian32(h + 30) != 0) {
        return std::nullopt;
    }
    const std::uint32_t width = LittleEndian32(h + 18);
    const std::uint32_t height = LittleEndian32(h + 22);
    if (width > 0xFFFF || height > 0xFFFF) return std::nullopt;
    const std::size_t rowSize = (std::size_t(width) * 3 + 3) / 4 * 4;
    const std::size_t size = kHeaders + rowSize * height;
    if (LittleEndian32(h + 2) != size || bytes.size() != size) return std::nullopt;

    DecodedImage image{int(width), int(height), {}, {}};
    image.rgb.resize(std::size_t(width) * height * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Rows run bottom-up; each pixel is blue, green, red; pad bytes are zero.
        const std::uint8_t* row = h + kHeaders + rowSize * (height - 1 - y);
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* out = &image.rgb[(std::size_t(y) * width + x) * 3];
            out[0] = row[3 * x + 2];
            out[1] = row[3 * x + 1];
            out[2] = row[3 * x];
        }
        for (std::size_t pad = std::size_t(width) * 3; pad < rowSize; ++pad) {
            if (row[pad] != 0) return std::nullopt;
        }
    }
    return image;
}

std::optional<DecodedImage> ReadPng(std::span<const std::uint8_t> bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    DecodedImage image{int(png.width), int(png.height), {}, {}};
    const std::size_t pixels = std::size_t(png.width) * png.height;
    image.rgb.resize(pixels * 3);
    image.alpha.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::memcpy(&image.rgb[3 * i], &rgba[4 * i], 3);
        image.alpha[i] = rgba[4 * i + 3];
    }
    return image;
}

// The part of reading a JPEG file that libjpeg may leave by a jump. Everything it changes
// lives in the caller's frame, so nothing is left in an undefined state by the jump.
static bool DecodeJpeg(std::span<const std::uint8_t> bytes, jpeg_decompress_struct& info,
                       JpegErrors& errors, DecodedImage& image) {
    if (setjmp(errors.jump) != 0) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = int(info.output_width);
    image.height = int(info.output_height);
    image.rgb.resize(std::size_t(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.rgb.data() + std::size_t(info.output_scanline) * info.output_width * 3;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

std::optional<DecodedImage> ReadJpeg(std::span<const std::uint8_t> bytes) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.output_message = OnJpegMessage;
    DecodedImage image;
    const bool decoded = DecodeJpeg(bytes, info, errors, image);
    jpeg_destroy_decompress(&info);
    if (!decoded) return std::nullopt;
    return image;
}

std::optional<DecodedImage> ReadTiff(std::span<const std::uint8_t> bytes) {
    TiffReader reader{bytes};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffMessage, nullptr);
    TIFF* tiff = TIFFClientOpenExt("check", "rm", &reader, OnTiffRead, OnTiffWrite, OnTiffSeek,
                                   OnTiffClose, OnTiffSize, OnTiffMap, OnTiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr) return std::nullopt;

    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, samples = 0, compression = 0, planar = 0, photometric = 0;
    const bool fields = TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) &&
                        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) &&
                        TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits) &&
                        TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) &&
                        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression) &&
                        TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &planar) &&
                        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    std::optional<DecodedImage> result;
    if (fields && bits == 8 && samples == 3 && compression == COMPRESSION_PACKBITS &&
        planar == PLANARCONFIG_CONTIG && photometric == PHOTOMETRIC_RGB &&
        TIFFNumberOfStrips(tiff) == 1 && TIFFIsBigEndian(tiff) == 0 && width <= 0xFFFF &&
        height <= 0xFFFF && TIFFScanlineSize64(tiff) == std::uint64_t(width) * 3) {
        DecodedImage image{int(width), int(height), {}, {}};
        image.rgb.resize(std::size_t(width) * height * 3);
        bool rows = true;
        for (std::uint32_t y = 0; y < height && rows; ++y) {
            rows = TIFFReadScanline(tiff, image.rgb.data() + std::size_t(y) * width * 3, y, 0) == 1;
        }
        if (rows) result = std::move(image);
    }
    TIFFClose(tiff);
    return result;
}

}  // namespace bitloom::fuzz
