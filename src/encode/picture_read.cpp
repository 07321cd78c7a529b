// Reading the pictures icons are made from: PNG through libpng, JPEG through libjpeg, TIFF
// through libtiff, BMP by its own small reader (no Debian library reads it), and icons
// through Bitloom's own reader.
#include "failures.h"

#include <bitloom/alpha.h>
#include <bitloom/encode.h>
#include <bitloom/limits.h>
#include <bitloom/render.h>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace bitloom {
namespace {

using detail::PastLimit;
using detail::Unreadable;

Error Unsupported(std::string message) {
    return {ErrorCode::Unsupported, std::move(message)};
}

// A picture of no pixels, or of more than a picture may have here.
std::optional<Error> SizeFault(std::uint64_t width, std::uint64_t height, const char* format) {
    // Both kinds of fault go back as a value, so a decoder holding library state can free it
    // first. No pixels is reported as unreadable, too many as past the limit.
    if (width == 0 || height == 0)
        return Unreadable(std::string(format) + " picture has no pixels.");
    if (!Bitmap::SizeAllowed(width, height)) {
        return PastLimit(std::string(format) + " picture is too large: " + std::to_string(width) +
                         " x " + std::to_string(height) + " pixels.");
    }
    return std::nullopt;
}

// A buffer of zeroed pixels for a decoder to fill. The sizes are narrowed to int unchecked, so the
// decoders call SizeFault or its equivalent first.
RgbaImage Sized(std::uint64_t width, std::uint64_t height) {
    RgbaImage image{int(width), int(height), {}};
    image.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    return image;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
    // The length is compared first, so an empty or very short file matches no magic and std::equal
    // stays within the bytes.
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// --- PNG ---

Result<RgbaImage> DecodePng(std::span<const std::uint8_t> bytes) {
    // libpng's simplified interface needs the struct zeroed and its version set before the first
    // call. Each way out of the function after that frees the image, because beginning a read
    // allocates state behind it.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const auto fail = [&image]() {
        const std::string text =
            std::string("PNG picture cannot be decoded: ") + image.message + ".";
        png_image_free(&image);
        return Unreadable(text);
    };
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return fail();
    // The header has been read but no pixels yet, so a huge size claimed by a small file is
    // refused before anything is allocated for it.
    if (auto fault = SizeFault(image.width, image.height, "PNG")) {
        png_image_free(&image);
        return *fault;
    }
    // Asking for RGBA makes libpng convert what the file holds (grey, palette, 16 bits a channel)
    // to straight 8-bit RGBA, which is the layout of RgbaImage.
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out = Sized(image.width, image.height);
    // No background is needed since alpha is kept, and a row stride of 0 means rows packed without
    // gaps, as Sized lays them out.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return fail();
    png_image_free(&image);
    return out;
}

// --- JPEG ---

struct JpegError {
    // Must stay the first member: libjpeg knows only a pointer to the manager, and JpegFailed
    // casts that back to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The text is formatted into the caller's
// JpegError before the jump, so DecodeJpeg can still read it afterwards.
void JpegFailed(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

// Kept apart from DecodeJpeg so that nothing with a destructor lives across setjmp.
bool DecodeJpegInto(std::span<const std::uint8_t> bytes, jpeg_decompress_struct& info,
                    JpegError& error, std::vector<std::uint8_t>& rgb, unsigned& width,
                    unsigned& height, bool& tooLarge) {
    // setjmp gives 0 when first called and 1 when JpegFailed jumps back, so an error in any
    // libjpeg call below ends here as false. What must outlive the jump belongs to the caller and
    // is reached by reference.
    if (setjmp(error.jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Has to be set between reading the header and starting, since starting fixes the conversion.
    // Grey files then give three channels too, and one libjpeg cannot convert to RGB fails through
    // JpegFailed.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    // True in exactly the cases where SizeFault gives an error, zero sides included; DecodeJpeg
    // relies on that when it dereferences SizeFault's result without a test.
    if (!Bitmap::SizeAllowed(width, height) || width == 0 || height == 0) {
        tooLarge = true;
        return false;
    }
    rgb.resize(std::size_t(width) * height * 3);
    while (info.output_scanline < info.output_height) {
        // output_scanline counts the rows already delivered and is advanced by the read, so the
        // row's address is worked out anew each time round.
        JSAMPROW row = rgb.data() + std::size_t(info.output_scanline) * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

Result<RgbaImage> DecodeJpeg(std::span<const std::uint8_t> bytes) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    // jpeg_std_error fills in every handler, so the two replacements must come after it. Warnings
    // do not fail the picture: data that libjpeg can patch over still gives one.
    error.manager.error_exit = JpegFailed;
    error.manager.output_message = [](j_common_ptr) {};  // warnings are not the user's business
    std::vector<std::uint8_t> rgb;
    unsigned width = 0, height = 0;
    bool tooLarge = false;
    const bool ok = DecodeJpegInto(bytes, info, error, rgb, width, height, tooLarge);
    // Runs on every outcome, after a jump as well, and frees what libjpeg allocated. The struct
    // starts zeroed, so destroying it is also valid if creating it failed early.
    jpeg_destroy_decompress(&info);
    if (tooLarge) return *SizeFault(width, height, "JPEG");
    if (!ok)
        return Unreadable(std::string("JPEG picture cannot be decoded: ") + error.message + ".");
    RgbaImage out = Sized(width, height);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        // JPEG has no alpha, so three bytes a pixel widen to four with the last opaque: pixel 2
        // goes from bytes 6 to 8 of rgb to bytes 8 to 10 of the picture, and byte 11 is 255.
        std::memcpy(&out.rgba[i * 4], &rgb[i * 3], 3);
        out.rgba[i * 4 + 3] = 255;
    }
    return out;
}

// --- TIFF ---

// libtiff reads through these callbacks from memory.
struct TiffMemory {
    std::span<const std::uint8_t> bytes;
    toff_t position = 0;
};

tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t size) {
    auto* memory = static_cast<TiffMemory*>(handle);
    // A seek may leave the position past the end. Without this test the subtraction below would
    // wrap round to a huge count.
    if (memory->position >= memory->bytes.size() || size <= 0) return 0;
    const auto n =
        std::min<std::uint64_t>(std::uint64_t(size), memory->bytes.size() - memory->position);
    std::memcpy(buffer, memory->bytes.data() + memory->position, std::size_t(n));
    memory->position += n;
    return tmsize_t(n);
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) {
    return 0;
}
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* memory = static_cast<TiffMemory*>(handle);
    std::uint64_t base = whence == SEEK_CUR   ? memory->position
                         : whence == SEEK_END ? memory->bytes.size()
                                              : 0;
    // The offset is unsigned, but the sum wraps as a signed one would: from position 100, an
    // offset of -4 gives 96. The result is not held to the data's size; TiffRead deals with that.
    memory->position = base + offset;
    return memory->position;
}
int TiffClose(thandle_t) {
    return 0;
}
toff_t TiffSize(thandle_t handle) {
    return static_cast<TiffMemory*>(handle)->bytes.size();
}
// Returning 0 says that the data cannot be mapped, which leaves libtiff to use TiffRead and
// TiffSeek.
int TiffMap(thandle_t, void**, toff_t*) {
    return 0;
}
void TiffUnmap(thandle_t, void*, toff_t) {}

Result<RgbaImage> DecodeTiff(std::span<const std::uint8_t> bytes) {
    // libtiff reports through handlers that print; a library that prints is not ours to have.
    TIFFSetErrorHandler(nullptr);
    // Both handlers are global to libtiff, so this silences it for the whole process, and the
    // errors below carry no reason of its own.
    TIFFSetWarningHandler(nullptr);
    TiffMemory memory{bytes};
    // `memory` is handed over by address and must outlive the handle, up to TIFFClose. The "m" in
    // the mode turns memory mapping off.
    TIFF* tiff = TIFFClientOpen("picture", "rm", &memory, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                TiffSize, TiffMap, TiffUnmap);
    if (!tiff) return Unreadable("TIFF picture cannot be decoded.");
    // A tag the file lacks leaves its variable at 0, which SizeFault then reports as a picture
    // without pixels.
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (auto fault = SizeFault(width, height, "TIFF")) {
        TIFFClose(tiff);
        return *fault;
    }
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    // Asks for the top row first, where libtiff's plain call would put the bottom row first. The
    // closing 0 tells it to carry on past damaged data instead of stopping at the first error.
    const int ok =
        TIFFReadRGBAImageOriented(tiff, width, height, pixels.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tiff);
    if (!ok) return Unreadable("TIFF picture cannot be decoded.");
    RgbaImage out = Sized(width, height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t p = pixels[i];
        std::uint8_t* o = &out.rgba[i * 4];
        // Each pixel is a packed 32-bit number, so the channels are taken out with libtiff's
        // macros; copying its bytes would depend on the machine's byte order.
        o[0] = std::uint8_t(TIFFGetR(p));
        o[1] = std::uint8_t(TIFFGetG(p));
        o[2] = std::uint8_t(TIFFGetB(p));
        o[3] = std::uint8_t(TIFFGetA(p));
    }
    // libtiff hands associated alpha premultiplied; icons want straight colours.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::uint8_t* o = &out.rgba[i * 4];
        // Alpha 0 would divide by zero and 255 changes nothing. In between, a red of 64 at alpha
        // 128 becomes 64 * 255 / 128 = 127; the cap at 255 catches colours brighter than their
        // alpha.
        if (o[3] != 0 && o[3] != 255) {
            for (int c = 0; c < 3; ++c) o[c] = std::uint8_t(std::min(255, o[c] * 255 / o[3]));
        }
    }
    return out;
}

// --- BMP: uncompressed 1, 4, 8, 24 and 32 bits a pixel, and 16/32 bits with bit fields ---

std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
    // Starts at the highest byte, so 28 00 00 00 gives 40. Nothing is checked here: the caller
    // makes sure that `at + size` lies within the bytes, and `size` is at most 4.
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + std::size_t(i)];
    return value;
}

// One channel from a masked pixel value, scaled to 8 bits.
std::uint8_t MaskedChannel(std::uint32_t value, std::uint32_t mask) {
    // No mask means the file has no such channel; for alpha that makes the pixel opaque.
    if (mask == 0) return 255;
    const int shift = std::countr_zero(mask);
    const std::uint32_t max = mask >> shift;
    // With mask 0x7C00 the shift is 10 and the largest value 31, so a pixel of 0x4000 holds 16 and
    // gives 16 * 255 / 31 = 131. A full channel gives exactly 255.
    return std::uint8_t(((value & mask) >> shift) * 255 / max);
}

Result<RgbaImage> DecodeBmp(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kFileHeader = 14;
    // The file header and the shortest info header accepted, 54 bytes together, cover every fixed
    // field read below, up to the colour count at 46.
    if (bytes.size() < kFileHeader + 40) return Unreadable("BMP picture is cut short.");
    const std::uint32_t dataOffset = LittleEndian(bytes, 10, 4);
    const std::uint32_t infoSize = LittleEndian(bytes, 14, 4);
    if (infoSize < 40 || kFileHeader + std::uint64_t(infoSize) > bytes.size())
        return Unsupported("BMP picture has a header Bitloom does not know.");
    const std::int32_t width = std::int32_t(LittleEndian(bytes, 18, 4));
    const std::int32_t rawHeight = std::int32_t(LittleEndian(bytes, 22, 4));
    const unsigned bits = LittleEndian(bytes, 28, 2);
    const unsigned compression = LittleEndian(bytes, 30, 4);
    const bool topDown = rawHeight < 0;
    // Rows are stored bottom first unless the height is negative. It is widened before the sign is
    // changed, since the lowest 32-bit value has no positive counterpart.
    const std::int64_t height = topDown ? -std::int64_t(rawHeight) : rawHeight;
    if (width <= 0 || height <= 0) return Unreadable("BMP picture has no pixels.");
    if (auto fault = SizeFault(std::uint64_t(width), std::uint64_t(height), "BMP")) return *fault;
    constexpr unsigned kRgb = 0, kBitFields = 3;
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    if (!(compression == kRgb && (indexed || bits == 24 || bits == 32)) &&
        !(compression == kBitFields && (bits == 16 || bits == 32)))
        return Unsupported("BMP picture is compressed or has " + std::to_string(bits) +
                           " bits a pixel, which Bitloom does not read.");
    // Bit fields follow a 40-byte header, or stand inside a longer one.
    std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    if (compression == kBitFields) {
        if (bytes.size() < kFileHeader + 40 + 12) return Unreadable("BMP picture is cut short.");
        // The three colour masks start at byte 54 in either layout. Alpha's mask, at byte 66,
        // exists only when the info header is at least 56 bytes long.
        for (int i = 0; i < 3; ++i) masks[i] = LittleEndian(bytes, kFileHeader + 40 + 4 * i, 4);
        if (infoSize >= 56) masks[3] = LittleEndian(bytes, kFileHeader + 52, 4);
    } else if (bits == 32 && infoSize >= 56) {
        masks[3] = LittleEndian(bytes, kFileHeader + 52, 4);
    }
    std::vector<std::uint8_t> palette;
    if (indexed) {
        std::uint32_t colours = LittleEndian(bytes, 46, 4);
        // A count of 0 stands for the full palette. One larger than the pixel width can address is
        // cut down to that, which also bounds the size sum below.
        if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
        const std::uint64_t at = kFileHeader + infoSize;
        if (at + colours * 4ull > bytes.size()) return Unreadable("BMP picture is cut short.");
        palette.assign(bytes.begin() + long(at), bytes.begin() + long(at + colours * 4));
    }
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes with one of padding.
    const std::uint64_t rowBytes = (std::uint64_t(width) * bits + 31) / 32 * 4;
    // This one test covers every pixel read in the loops below, which index the bytes unchecked.
    if (dataOffset + rowBytes * std::uint64_t(height) > bytes.size())
        return Unreadable("BMP picture is cut short.");
    RgbaImage out = Sized(std::uint64_t(width), std::uint64_t(height));
    bool anyAlpha = false;
    for (std::int64_t y = 0; y < height; ++y) {
        // The picture is filled from the top, so for a bottom-up file of 10 rows, y = 0 reads
        // stored row 9.
        const std::size_t row =
            std::size_t(dataOffset + rowBytes * std::uint64_t(topDown ? y : height - 1 - y));
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* o = &out.rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            if (indexed) {
                const std::size_t bit = std::size_t(x) * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shifted by 8 - 4 - 4 = 0, the low half; x = 2 takes the high half.
                const unsigned index =
                    (bytes[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // A palette may be shorter than the indices allow. With 3 colours (12 bytes),
                // index 2 ends at byte 11 and is found, while index 3 would need byte 15 and
                // becomes black.
                if (std::size_t(index) * 4 + 3 >= palette.size()) {
                    o[0] = o[1] = o[2] = 0;
                } else {
                    // Palette entries are blue, green, red and an unused byte.
                    o[0] = palette[index * 4 + 2];
                    o[1] = palette[index * 4 + 1];
                    o[2] = palette[index * 4];
                }
                o[3] = 255;
            } else if (bits == 24) {
                const std::uint8_t* p = &bytes[row + std::size_t(x) * 3];
                o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = 255;
            } else {
                const std::uint32_t value =
                    LittleEndian(bytes, row + std::size_t(x) * (bits / 8), int(bits / 8));
                for (int c = 0; c < 3; ++c) o[c] = MaskedChannel(value, masks[c]);
                o[3] = MaskedChannel(value, masks[3]);
                // One pixel that is not fully transparent is enough to take the alpha channel at
                // its word after the loop.
                if (masks[3] && o[3] != 0) anyAlpha = true;
            }
        }
    }
    // A 32-bit BMP whose alpha bytes are all zero means an opaque picture by old writers.
    if (masks[3] && !anyAlpha && !indexed && bits != 24) {
        // Applies to 16-bit pictures with an alpha mask as well. Without it such a picture would
        // come out wholly transparent.
        for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    }
    return out;
}

bool IsIcon(std::span<const std::uint8_t> bytes) {
    return StartsWith(bytes, {0xE3, 0x10});
}

}  // namespace

Result<RgbaImage> IconPicture(std::span<const std::uint8_t> iconBytes, bool selected) {
    Bitmap normal, selectedBitmap;
    RenderOptions options;
    const RenderResult result = RenderIconData(iconBytes, options, normal, selectedBitmap);
    const Bitmap& bitmap = selected ? selectedBitmap : normal;
    // Asking for the selected picture fails when the reader leaves that bitmap empty; the normal
    // one is not put in its place.
    if (!result.shown || bitmap.Empty()) {
        // The reader's first message says why; a picture source shows no boxes.
        const std::string first = result.messages.empty() ? "" : result.messages.front().text;
        return Unreadable("Icon holds no picture" +
                          (first.empty() ? std::string(".") : ": " + first));
    }
    return StraightPicture(bitmap);
}

RgbaImage StraightPicture(const Bitmap& bitmap) {
    RgbaImage out = Sized(std::uint64_t(bitmap.Width()), std::uint64_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            // StraightRgba turns the bitmap's stored pixel into straight colours, one pixel at a
            // time; an empty bitmap gives an empty picture.
            const auto rgba = StraightRgba(bitmap, x, y);
            std::memcpy(&out.rgba[(std::size_t(y) * std::size_t(out.width) + std::size_t(x)) * 4],
                        rgba.data(), 4);
        }
    }
    return out;
}

Result<RgbaImage> DecodePicture(std::span<const std::uint8_t> bytes) {
    // Each magic begins with a different byte, apart from the two of TIFF, so the order of the
    // tests decides nothing. A file that starts as a PNG, a PNG icon too, goes to libpng and not
    // to the icon reader.
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G'})) return DecodePng(bytes);
    if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return DecodeJpeg(bytes);
    if (StartsWith(bytes, {'I', 'I', 42, 0}) || StartsWith(bytes, {'M', 'M', 0, 42}))
        return DecodeTiff(bytes);
    if (StartsWith(bytes, {'B', 'M'})) return DecodeBmp(bytes);
    if (IsIcon(bytes)) return IconPicture(bytes);
    return Unsupported("Not a PNG, BMP, TIFF, JPEG or icon file.");
}

Result<RgbaImage> ReadPicture(const std::filesystem::path& path) {
    // The icon reader's way of opening a file: read-only, shared, regular files only.
    const auto opened = OpenIconFile(path);
    // A folder or another file that is not regular keeps the code the opening gave it.
    if (!opened)
        return Error{opened.error().code,
                     "Cannot open " + path.string() + ": " + opened.error().message + "."};
    IconSource& source = **opened;
    // A picture file that big is no icon's source; the bound on pixels serves for its bytes.
    if (source.Size() > kMaxPictureBytes)
        return PastLimit(path.string() + " is too large for a picture.");
    // The whole file is held in memory, as every decoder works on a span; the size was bounded
    // above, before this allocation.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.Size()));
    // A short read, as when the file shrinks after it was opened, is an error, so the decoders
    // never see a buffer with an unfilled end.
    if (source.ReadAt(0, bytes.data(), bytes.size()) != bytes.size())
        return Error{ErrorCode::FileAccess, "Cannot read " + path.string() + "."};
    return DecodePicture(bytes);
}

}  // namespace bitloom
