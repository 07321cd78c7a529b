// The OS 3.5 colour icon block: an IFF FORM ICON with a FACE chunk, palette images (IMAG) and
// OS 4 true-colour images (ARGB).
#include "failures.h"
#include "form_chunks.h"
#include "write_bytes.h"

#include <bitloom/encode.h>

#include <zlib.h>

#include <algorithm>

namespace bitloom {
namespace {

// Builds the bytes of a colour icon block from up to two palette pictures and up to two
// true-colour ones, and splits such a block back into its chunks. EncodeColourIcon checks the
// pictures, turns them into IMAG and ARGB chunks, then fills in the FACE chunk and has WriteForm
// join them. FACE stands first but is computed last, because FaceData reads the largest palette
// out of the finished IMAG chunks. Counts and sizes are mostly stored less one, so zero has to be
// ruled out before they are written.
constexpr std::uint8_t kHasTransparentColour = 1;
constexpr std::uint8_t kHasPalette = 2;
constexpr std::uint8_t kRaw = 0;
constexpr std::uint8_t kRunLength = 1;
// The same number as kRunLength: what a format byte of 1 means depends on whether the chunk is
// IMAG or ARGB.
constexpr std::uint8_t kZlib = 1;
constexpr std::uint8_t kSquarePixels = 0x11;  // aspect 1:1
// Bounds copies and repeats alike, which keeps copy controls within 0 to 127 and repeat controls
// at 129 or above.
constexpr int kLongestRun = 128;

// Values of up to 8 bits, most significant bit first, each put into the byte it starts in and
// the next one where it crosses over.
class BitWriter {
public:
    // Bits of value above the given count are masked off. With 6 bits of a byte used, the 5-bit
    // value 10110 puts 10 at the end of that byte and 110 at the top of the next.
    void Put(std::uint32_t value, int bits) {
        int left = bits;
        while (left > 0) {
            const int used = int(used_ % 8);
            // A byte is added only when a bit is about to go into it, so back() below exists and
            // the output has no empty byte at its end.
            if (used == 0) bytes_.push_back(0);
            const int take = std::min(8 - used, left);
            const std::uint32_t piece = (value >> (left - take)) & ((1u << take) - 1u);
            bytes_.back() |= std::uint8_t(piece << (8 - used - take));
            used_ += std::size_t(take);
            left -= take;
        }
    }
    std::vector<std::uint8_t> Bytes() && { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t used_ = 0;
};

// FACE keeps each side less one in a single byte: 256 becomes 255, while a side of 0 would wrap
// round to the same 255.
std::optional<Error> SideFault(int width, int height, const char* kind) {
    if (width < 1 || height < 1 || width > kMaxColourIconSide || height > kMaxColourIconSide) {
        return detail::PastLimit(std::string("A ") + kind +
                                 " picture is at most 256 by 256 pixels; this one has " +
                                 std::to_string(width) + " by " + std::to_string(height) + ".");
    }
    return std::nullopt;
}

// The image data and its format: run-length coded where that is smaller than raw.
std::pair<std::vector<std::uint8_t>, std::uint8_t> Smaller(std::span<const std::uint8_t> raw,
                                                           int bits) {
    // Raw data spends a whole byte on each entry, so packing can win without any runs: 64
    // different entries at 4 bits take one control and 32 bytes, 33 against 64. A tie stays raw.
    auto packed = RunLengthEncode(raw, bits);
    if (packed.size() < raw.size()) return {std::move(packed), kRunLength};
    return {std::vector<std::uint8_t>(raw.begin(), raw.end()), kRaw};
}

// Without a palette of its own the chunk leaves out the palette flag and bytes; EncodeColourIcon
// asks for that when the second picture's colours equal the first's.
Result<std::vector<std::uint8_t>> ImagChunk(const IndexedImage& image, bool withPalette) {
    const int colours = int(image.palette.Count());
    if (colours < 1 || colours > kMaxColourIconColours) {
        return detail::PastLimit("A colour icon picture has at most 256 colours; this one has " +
                                 std::to_string(colours) + ".");
    }
    // The packed width of one pixel: 16 colours give 4 bits, 17 give 5, and a single colour still
    // gives 1.
    const int depth = BitsForColours(colours);
    const auto [pixels, pixelFormat] = Smaller(image.indices, depth);
    std::vector<std::uint8_t> palette;
    std::uint8_t paletteFormat = kRaw;
    if (withPalette) std::tie(palette, paletteFormat) = Smaller(image.palette.rgb, 8);
    // Checked after packing, since only the stored size counts. The palette needs no such check:
    // 256 colours are 768 bytes at most.
    if (pixels.size() > kMaxImagDataBytes) {
        return detail::PastLimit(
            "The colour icon picture's data exceeds the 65536 bytes an IMAG chunk can hold.");
    }
    std::vector<std::uint8_t> data;
    data.push_back(0);  // the transparent index: always 0 here
    data.push_back(std::uint8_t(colours - 1));
    data.push_back(std::uint8_t((image.transparentZero ? kHasTransparentColour : 0) |
                                (withPalette ? kHasPalette : 0)));
    data.push_back(pixelFormat);
    data.push_back(paletteFormat);
    data.push_back(std::uint8_t(depth));
    // Less one, so that 65536 bytes fit 16 bits as 65535.
    PutBE16(data, std::uint32_t(pixels.size() - 1));
    // A size of 0 would also describe a palette of one byte; the palette flag above tells the two
    // apart.
    PutBE16(data, withPalette ? std::uint32_t(palette.size() - 1) : 0);
    PutBytes(data, pixels);
    PutBytes(data, palette);
    return data;
}

// Expects four bytes for each pixel, and moves alpha from last to first before compressing.
Result<std::vector<std::uint8_t>> ArgbChunk(const RgbaImage& image) {
    std::vector<std::uint8_t> argb(image.rgba.size());
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        argb[i] = image.rgba[i + 3];
        argb[i + 1] = image.rgba[i];
        argb[i + 2] = image.rgba[i + 1];
        argb[i + 3] = image.rgba[i + 2];
    }
    // Goes into compress2 as the room available and comes back as the bytes used, hence the resize
    // afterwards.
    uLongf size = compressBound(uLong(argb.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, argb.data(), uLong(argb.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        return detail::LibraryFailed("Compressing the ARGB picture failed.");
    packed.resize(size);
    // A 256 by 256 picture is 262144 bytes before compression, so a large one that compresses
    // poorly can be refused here.
    if (packed.size() > kMaxImagDataBytes) {
        return detail::PastLimit("The ARGB picture compresses to " + std::to_string(packed.size()) +
                                 " bytes, more than the 65536 its chunk can count.");
    }
    // The same ten-byte header as ImagChunk writes, with no flags and no palette.
    std::vector<std::uint8_t> data = {0, 0, 0, kZlib, 0, 8};
    PutBE16(data, std::uint32_t(packed.size() - 1));
    PutBE16(data, 0);
    PutBytes(data, packed);
    return data;
}

}  // namespace

// Entries at `bits` each, most significant bit first, controls of 8 bits between them: a
// control 0 to 127 copies the next control + 1 entries, 129 to 255 repeats the next entry
// 257 - control times. A run becomes a repeat where that is shorter than copying it.
std::vector<std::uint8_t> RunLengthEncode(std::span<const std::uint8_t> entries, int bits) {
    BitWriter out;
    // A run of r equal entries costs 8 + bits as a repeat and r x bits inside a copy.
    const std::size_t worthRepeating =
        std::max<std::size_t>(2, (8 + std::size_t(bits)) / std::size_t(bits) + 1);
    std::size_t i = 0;
    std::vector<std::uint8_t> literal;
    // Writes the waiting entries as copies of at most 128: 300 entries become copies of 128, 128
    // and 44 with controls 127, 127 and 43. With nothing waiting it writes nothing.
    const auto flush = [&] {
        for (std::size_t at = 0; at < literal.size(); at += kLongestRun) {
            const std::size_t n = std::min<std::size_t>(kLongestRun, literal.size() - at);
            out.Put(std::uint32_t(n - 1), 8);
            for (std::size_t k = 0; k < n; ++k) out.Put(literal[at + k], bits);
        }
        literal.clear();
    };
    while (i < entries.size()) {
        std::size_t run = 1;
        while (i + run < entries.size() && entries[i + run] == entries[i] && run < kLongestRun)
            ++run;
        // At 8 bits the threshold is 3, as a repeat takes 16 bits and copying three entries 24; at
        // 1 bit it is 10.
        if (run >= worthRepeating) {
            // Entries waiting from before the run must go out first, or the decoded order would
            // change.
            flush();
            out.Put(std::uint32_t(257 - run), 8);
            out.Put(entries[i], bits);
        } else {
            // Short runs join the waiting entries, so neighbouring ones share one control.
            literal.insert(literal.end(), entries.begin() + long(i),
                           entries.begin() + long(i + run));
        }
        i += run;
    }
    flush();
    return std::move(out).Bytes();
}

Result<std::vector<std::uint8_t>> EncodeColourIcon(const ColourIconParts& parts) {
    // Also makes sure that one of the two lists has a first picture to take the size from below.
    if (parts.paletteImages.empty() && parts.argbImages.empty())
        return detail::Refused("A colour icon needs a picture.");
    if (parts.paletteImages.size() > 2 || parts.argbImages.size() > 2)
        return detail::Refused("A colour icon holds two pictures of each kind at most.");
    const int width =
        parts.paletteImages.empty() ? parts.argbImages[0].width : parts.paletteImages[0].width;
    const int height =
        parts.paletteImages.empty() ? parts.argbImages[0].height : parts.paletteImages[0].height;
    if (auto fault = SideFault(width, height, "colour icon")) return *fault;
    const auto sameSize = [&](const auto& image) {
        return image.width == width && image.height == height;
    };
    if (!std::all_of(parts.paletteImages.begin(), parts.paletteImages.end(), sameSize) ||
        !std::all_of(parts.argbImages.begin(), parts.argbImages.end(), sameSize))
        return detail::Refused("The colour icon's pictures differ in size.");

    // Holds the first place for FACE; its data is set once the other chunks exist.
    std::vector<detail::FormChunk> chunks = {{"FACE", {}}};
    for (std::size_t i = 0; i < parts.paletteImages.size(); ++i) {
        // Compares the colours alone; each picture still carries its own transparency flag.
        const bool shared =
            i > 0 && parts.paletteImages[i].palette.rgb == parts.paletteImages[0].palette.rgb;
        Result<std::vector<std::uint8_t>> imag = ImagChunk(parts.paletteImages[i], !shared);
        if (!imag) return imag.error();
        chunks.push_back({"IMAG", std::move(imag).value()});
    }
    for (const auto& image : parts.argbImages) {
        Result<std::vector<std::uint8_t>> argb = ArgbChunk(image);
        if (!argb) return argb.error();
        chunks.push_back({"ARGB", std::move(argb).value()});
    }
    chunks[0].data = detail::FaceData(width, height, parts.frameless, chunks);
    return detail::WriteForm(chunks);
}

namespace detail {

// The first 12 bytes are skipped unread. A chunk whose size runs past the end stops the reading,
// and the chunks before it are still returned.
std::vector<FormChunk> ReadFormChunks(std::span<const std::uint8_t> block) {
    std::vector<FormChunk> chunks;
    constexpr std::size_t kFormHeader = 12, kChunkHeader = 8;
    std::size_t at = kFormHeader;
    // The size is tested first because the subtraction would wrap round on a block under 8 bytes.
    while (block.size() >= kChunkHeader && at <= block.size() - kChunkHeader) {
        const std::uint32_t size = std::uint32_t(block[at + 4]) << 24 |
                                   std::uint32_t(block[at + 5]) << 16 |
                                   std::uint32_t(block[at + 6]) << 8 | block[at + 7];
        if (size > block.size() - at - kChunkHeader) break;
        const auto data = block.subspan(at + kChunkHeader, size);
        chunks.push_back({std::string(block.begin() + long(at), block.begin() + long(at) + 4),
                          std::vector<std::uint8_t>(data.begin(), data.end())});
        // An odd-sized chunk is followed by a pad byte its size leaves out: 5 bytes of data move
        // on by 14.
        at += kChunkHeader + size + (size & 1u);
    }
    return chunks;
}

std::vector<std::uint8_t> WriteForm(const std::vector<FormChunk>& chunks) {
    std::vector<std::uint8_t> form = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'C', 'O', 'N'};
    for (const auto& chunk : chunks) {
        form.insert(form.end(), chunk.id.begin(), chunk.id.end());
        PutBE32(form, std::uint32_t(chunk.data.size()));
        PutBytes(form, chunk.data);
        if (chunk.data.size() & 1u) form.push_back(0);  // the pad byte, outside the size
    }
    // Leaves out "FORM" and the size field itself: a lone 6-byte FACE chunk makes 26 bytes and a
    // size of 18.
    const std::uint32_t size = std::uint32_t(form.size() - 8);
    form[4] = std::uint8_t(size >> 24), form[5] = std::uint8_t(size >> 16);
    form[6] = std::uint8_t(size >> 8), form[7] = std::uint8_t(size);
    return form;
}

std::vector<std::uint8_t> FaceData(int width, int height, bool frameless,
                                   const std::vector<FormChunk>& chunks) {
    // Bytes 1 and 2 of an IMAG header: its colours less one, and whether it has a palette.
    int largest = 0;
    // Counts the unpacked palette, three bytes a colour, even where the chunk stores it packed: 16
    // colours give 48, written as 47.
    for (const auto& chunk : chunks)
        if (chunk.id == "IMAG" && chunk.data.size() >= 3 && (chunk.data[2] & kHasPalette))
            largest = std::max(largest, (chunk.data[1] + 1) * 3);
    std::vector<std::uint8_t> face = {std::uint8_t(width - 1), std::uint8_t(height - 1),
                                      std::uint8_t(frameless ? 1 : 0), kSquarePixels};
    // With no palette at all the maximum with 1 makes this 0 instead of wrapping below zero.
    PutBE16(face, std::uint32_t(std::max(largest, 1) - 1));
    return face;
}

}  // namespace detail

}  // namespace bitloom
