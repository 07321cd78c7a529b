// PNG writer through libpng: the save flow's 8-bit truecolour stored without compression,
// or the compact form the converter writes by default.
#include <bitloom/alpha.h>
#include <bitloom/export.h>
#include <bitloom/scale.h>

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>

#include "encoder_support.h"
#include "png_colours.h"

namespace bitloom {
namespace {

// What libpng's callbacks reach through their user pointers.
struct PngOutput {
    std::vector<std::uint8_t>* bytes;
    char message[256];
    bool outOfMemory = false;  // the file's bytes could not be kept
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
    detail::CopyMessage(output->message, message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {
    // Warnings are of no use to the person saving the picture.
}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    if (!detail::AppendBytes(*output->bytes, data, length)) {
        output->outOfMemory = true;
        png_error(png, "Out of memory writing the PNG data");
    }
}

void OnPngFlush(png_structp) {
    // The bytes stay in memory until the whole file is made.
}

// How one picture goes into its file, settled before libpng is called.
struct PngPlan {
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool compact = false;
    int filter = PNG_FILTER_NONE;  // a compact file's one row filter
    // Palette pictures: the entries, the alpha of the first transparentEntries of them, and
    // the entry for each colour of the survey's table.
    std::array<png_color, detail::ColourTable::kMaxColours> palette{};
    std::array<png_byte, detail::ColourTable::kMaxColours> entryAlpha{};
    int paletteSize = 0;
    int transparentEntries = 0;
    std::array<std::uint8_t, detail::ColourTable::kMaxColours> entryOfColour{};
};

// The picture as libpng gets it, `factor` times its size: each row of the file is made from
// the picture's own row, in a buffer of 4 x width x factor bytes owned by the caller, so that
// a long jump out of WritePng leaks nothing, and handed over `factor` times. The buffer keeps
// the last row made, so a row that repeats the one above is handed over again as it is.
struct PngPicture {
    const Bitmap& bitmap;
    int factor;
    bool withAlpha;  // pixels are read with their straight colour and alpha
    const PngPlan& plan;
    const detail::ColourTable& colours;
    std::uint8_t* rowBuffer;

    png_uint_32 Width() const { return png_uint_32(bitmap.Width()) * png_uint_32(factor); }
    png_uint_32 Height() const { return png_uint_32(bitmap.Height()) * png_uint_32(factor); }
};

// Puts one pixel's bytes `times` times.
template <std::size_t N>
std::uint8_t* PutRepeated(std::uint8_t* out, const std::array<std::uint8_t, N>& bytes,
                          int times) noexcept {
    for (int k = 0; k < times; ++k, out += N) std::copy(bytes.begin(), bytes.end(), out);
    return out;
}

// One row of red, green and blue, as the picture shows them.
void FillRgbRow(const PngPicture& picture, int y) noexcept {
    if (detail::RepeatsLineAbove(picture.bitmap, y)) return;
    const std::uint8_t* pixel = picture.bitmap.Line(y);
    std::uint8_t* out = picture.rowBuffer;
    for (int x = 0; x < picture.bitmap.Width(); ++x, pixel += 4)
        out = PutRepeated(out, std::array<std::uint8_t, 3>{pixel[2], pixel[1], pixel[0]},
                          picture.factor);
}

// One row of straight red, green, blue and alpha, undoing the drawing over white.
void FillStraightRow(const PngPicture& picture, int y) noexcept {
    if (detail::RepeatsLineAbove(picture.bitmap, y)) return;
    const std::uint8_t* pixel = picture.bitmap.Line(y);
    std::uint8_t* out = picture.rowBuffer;
    for (int x = 0; x < picture.bitmap.Width(); ++x, pixel += 4)
        out = PutRepeated(out, StraightRgba(pixel, true), picture.factor);
}

// Packs values of a few bits each into bytes, the first value in the high bits of the first
// byte.
class BitPacker {
public:
    explicit BitPacker(std::uint8_t* out) noexcept : out_(out) {}
    // Appends the low `bits` bits (at most 32) of value.
    void Put(std::uint32_t value, int bits) noexcept {
        pending_ = pending_ << bits | value;
        count_ += bits;
        while (count_ >= 8) {
            count_ -= 8;
            *out_++ = std::uint8_t(pending_ >> count_);
        }
    }
    // Writes the last, part-filled byte, its unused low bits zero.
    void Finish() noexcept {
        if (count_ != 0) *out_ = std::uint8_t(pending_ << (8 - count_));
    }

private:
    std::uint8_t* out_;
    std::uint64_t pending_ = 0;  // at most 7 bits waiting, plus the 32 just put
    int count_ = 0;
};

// One row of palette entries, packed bitDepth bits each with the leftmost pixel in the
// high bits of the first byte. Each pixel's `factor` entries go in groups of up to 32 bits.
void FillPaletteRow(const PngPicture& picture, int y) noexcept {
    if (detail::RepeatsLineAbove(picture.bitmap, y)) return;
    const int depth = picture.plan.bitDepth;
    const int perGroup = std::min(picture.factor, 32 / depth);
    const auto groupOf = [&picture, depth, perGroup](const std::uint8_t* at) {
        const detail::Rgba32 colour = detail::ColourOfPixel(at, picture.withAlpha);
        const std::uint32_t entry = picture.plan.entryOfColour[picture.colours.IndexOf(colour)];
        std::uint32_t group = 0;
        for (int k = 0; k < perGroup; ++k) group = group << depth | entry;
        return group;
    };
    BitPacker packer(picture.rowBuffer);
    const std::uint8_t* pixel = picture.bitmap.Line(y);
    std::uint32_t previous = detail::StoredPixel(pixel);
    std::uint32_t group = groupOf(pixel);
    for (int x = 0; x < picture.bitmap.Width(); ++x, pixel += 4) {
        const std::uint32_t stored = detail::StoredPixel(pixel);
        if (stored != previous) {
            previous = stored;
            group = groupOf(pixel);
        }
        int left = picture.factor;
        for (; left >= perGroup; left -= perGroup) packer.Put(group, perGroup * depth);
        // The high entries of a group are entries all the same.
        if (left > 0) packer.Put(group >> (perGroup - left) * depth, left * depth);
    }
    packer.Finish();
}

void WriteRows(png_structp png, const PngPicture& picture) {
    const int type = picture.plan.colourType;
    const auto fill = type == PNG_COLOR_TYPE_PALETTE     ? FillPaletteRow
                      : type == PNG_COLOR_TYPE_RGB_ALPHA ? FillStraightRow
                                                         : FillRgbRow;
    for (int y = 0; y < picture.bitmap.Height(); ++y) {
        fill(picture, y);
        for (int k = 0; k < picture.factor; ++k) png_write_row(png, picture.rowBuffer);
    }
}

// Stored deflate blocks, sBIT and pHYs: the file the save flow has always written.
void DescribeAsSaved(png_structp png, png_infop info, const PngPicture& picture) {
    // Stored deflate blocks: the picture data stays readable as it is.
    png_set_compression_level(png, 0);
    png_set_IHDR(png, info, picture.Width(), picture.Height(), 8, picture.plan.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significantBits{};
    significantBits.red = 8;
    significantBits.green = 8;
    significantBits.blue = 8;
    if (picture.plan.colourType == PNG_COLOR_TYPE_RGB_ALPHA) significantBits.alpha = 8;
    png_set_sBIT(png, info, &significantBits);
    // The picture carries no resolution: an aspect ratio of 0 by 0 without a unit.
    png_set_pHYs(png, info, 0, 0, PNG_RESOLUTION_UNKNOWN);
}

void DescribeCompact(png_structp png, png_infop info, const PngPicture& picture) {
    const PngPlan& plan = picture.plan;
    // zlib's fastest level: on icons its files are 3 % larger than at the usual level 6, and
    // it takes half the time on enlarged pictures, whose long repeats it copies without
    // searching again. Icons are small, so a smaller hash than usual costs nothing in size and
    // spares setting up a large one for each picture.
    png_set_compression_level(png, 1);
    png_set_compression_mem_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, plan.filter);
    png_set_IHDR(png, info, picture.Width(), picture.Height(), plan.bitDepth, plan.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (plan.colourType != PNG_COLOR_TYPE_PALETTE) return;
    png_set_PLTE(png, info, plan.palette.data(), plan.paletteSize);
    // Every entry written comes from the palette just set, so libpng's scan of each row for
    // entries beyond it would find nothing; on an enlarged picture it is a tenth of the time.
    png_set_check_for_invalid_index(png, 0);
    if (plan.transparentEntries > 0)
        png_set_tRNS(png, info, plan.entryAlpha.data(), plan.transparentEntries, nullptr);
}

// Runs every libpng call of one file. libpng reports an error by a long jump back to the
// setjmp here, so this function and the callbacks hold no object with a destructor, and
// everything that must be released lives with the caller. Returns false after an error;
// the text is then in the output's message.
bool WritePng(png_structp png, png_infop info, PngOutput& output, const PngPicture& picture) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_write_fn(png, &output, OnPngWrite, OnPngFlush);
    if (picture.plan.compact) {
        DescribeCompact(png, info, picture);
    } else {
        DescribeAsSaved(png, info, picture);
    }
    png_write_info(png, info);
    WriteRows(png, picture);
    png_write_end(png, info);
    return true;
}

// The smallest palette depth that holds count entries.
int PaletteDepth(int count) {
    if (count <= 2) return 1;
    if (count <= 4) return 2;
    if (count <= 16) return 4;
    return 8;
}

// A palette with the transparent colours first, so that tRNS needs only their entries.
void PlanPalette(const detail::ColourTable& colours, PngPlan& plan) {
    plan.colourType = PNG_COLOR_TYPE_PALETTE;
    plan.paletteSize = colours.Size();
    plan.bitDepth = PaletteDepth(plan.paletteSize);
    int next = 0;
    for (const bool transparentPass : {true, false}) {
        for (int i = 0; i < colours.Size(); ++i) {
            const detail::Rgba32 colour = colours.Colour(i);
            if ((detail::AlphaOf(colour) != 255) != transparentPass) continue;
            plan.entryOfColour[std::size_t(i)] = std::uint8_t(next);
            plan.palette[std::size_t(next)] = {detail::RedOf(colour), detail::GreenOf(colour),
                                               detail::BlueOf(colour)};
            plan.entryAlpha[std::size_t(next)] = detail::AlphaOf(colour);
            ++next;
        }
        if (transparentPass) plan.transparentEntries = next;
    }
}

// One filter for every row, since trying each filter on each row gains next to nothing for
// its time. Palette rows of icons repeat runs of the row above, which deflate finds by itself.
// Shaded truecolour rows shrink most with Paeth; but where most rows repeat the one above, as
// in an enlarged picture, Up gives the same zeros for them with a fraction of the work.
int ChooseFilter(const PngPlan& plan, std::int64_t repeatedRows, std::int64_t height) {
    if (plan.colourType == PNG_COLOR_TYPE_PALETTE) return PNG_FILTER_NONE;
    return 2 * repeatedRows >= height ? PNG_FILTER_UP : PNG_FILTER_PAETH;
}

// Releases libpng's structures on every way out of Encode.
class PngWriteStructs {
public:
    PngWriteStructs(png_structp png, png_infop info) : png_(png), info_(info) {}
    PngWriteStructs(const PngWriteStructs&) = delete;
    PngWriteStructs& operator=(const PngWriteStructs&) = delete;
    ~PngWriteStructs() { png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr); }

private:
    png_structp png_;
    png_infop info_;
};

Error NoMemoryToStart() {
    return {ErrorCode::OutOfMemory, "Out of memory starting the PNG writer."};
}

}  // namespace

Result<EncodedFile> PngEncoder::Encode(const Bitmap& bitmap) {
    return EncodeAtScale(bitmap, 1);
}

Result<EncodedFile> PngEncoder::EncodeEnlarged(const Bitmap& bitmap, int factor) {
    if (Result<void> allowed = CheckEnlargement(bitmap, factor); !allowed) return allowed.error();
    return EncodeAtScale(bitmap, factor);
}

// The enlarged picture has the colours of the picture itself, and its rows repeat those of the
// picture, each `factor` times.
Result<EncodedFile> PngEncoder::EncodeAtScale(const Bitmap& bitmap, int factor) {
    if (Result<void> has = CheckHasPixels(bitmap, FileTypeForFormat(ImageFormat::Png).name); !has)
        return has.error();

    const bool withAlpha = options_.alpha == PngAlpha::Keep && bitmap.HasAlpha();
    PngPlan plan;
    plan.compact = options_.layout == PngLayout::Compact;
    plan.colourType = withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    detail::ColourSurvey survey;
    if (plan.compact) {
        detail::SurveyColours(bitmap, withAlpha, survey);
        if (survey.fitsPalette) {
            PlanPalette(survey.table, plan);
        } else if (!survey.translucent) {
            plan.colourType = PNG_COLOR_TYPE_RGB;
        }
        // All but the first row of each enlarged block repeat the one above.
        const std::int64_t repeatedRows =
            std::int64_t(bitmap.Height()) * (factor - 1) + survey.repeatedRows;
        plan.filter = ChooseFilter(plan, repeatedRows, std::int64_t(bitmap.Height()) * factor);
    }
    std::vector<std::uint8_t> rowBuffer(bitmap.BytesPerLine() * std::size_t(factor));
    const PngPicture picture{bitmap, factor, withAlpha, plan, survey.table, rowBuffer.data()};

    std::vector<std::uint8_t> bytes;
    PngOutput output{&bytes, {}, false};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, OnPngError, OnPngWarning);
    if (png == nullptr) return NoMemoryToStart();
    png_infop info = png_create_info_struct(png);
    const PngWriteStructs release(png, info);
    if (info == nullptr) return NoMemoryToStart();

    if (!WritePng(png, info, output, picture))
        return Error{output.outOfMemory ? ErrorCode::OutOfMemory : ErrorCode::LibraryFailed,
                     output.message};
    return bytes;
}

}  // namespace bitloom
