// Builds colour icon blocks (IFF FORM ICON with FACE, IMAG and ARGB chunks) and PNG icons
// byte by byte for tests.
#pragma once

#include "icon_builder.h"

#include <png.h>
#include <zlib.h>

#include <optional>
#include <stdexcept>

namespace bitloom::testing {

// Packs values of given widths most significant bit first; the last byte is padded with zeros.
class BitWriter {
public:
    BitWriter& Put(std::uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1u) bytes_.back() |= std::uint8_t(0x80u >> (used_ % 8));
            ++used_;
        }
        return *this;
    }
    // A run-length block of literal entries: control n - 1, then the n entries.
    BitWriter& Literal(const std::vector<std::uint32_t>& entries, int bits) {
        Put(std::uint32_t(entries.size() - 1), 8);
        for (auto e : entries) Put(e, bits);
        return *this;
    }
    // A run-length block repeating one entry `count` times (2 to 128).
    BitWriter& Repeat(std::uint32_t entry, int count, int bits) {
        Put(std::uint32_t(257 - count), 8);
        return Put(entry, bits);
    }
    Bytes bytes() const { return bytes_; }

private:
    Bytes bytes_;
    int used_ = 0;
};

inline Bytes Chunk(const std::string& id, const Bytes& data) {
    Bytes out(id.begin(), id.end());
    PutBE32(out, std::uint32_t(data.size()));
    Append(out, data);
    if (data.size() & 1) out.push_back(0);
    return out;
}

inline Bytes FaceChunk(int width, int height, std::uint8_t flags = 0, std::uint8_t aspect = 0x11) {
    Bytes data = {std::uint8_t(width - 1), std::uint8_t(height - 1), flags, aspect};
    PutBE16(data, 0x2F);
    return Chunk("FACE", data);
}

struct ImagFields {
    std::uint8_t transparentColour = 0;
    int colours = 2;
    bool transparent = false;
    bool withPalette = true;
    std::uint8_t imageFormat = 0;
    std::uint8_t paletteFormat = 0;
    std::uint8_t depth = 8;
    Bytes image;
    Bytes palette;
    std::optional<int> imageBytes;  // stored size when it must not match the data
    std::optional<int> paletteBytes;
};

inline Bytes ImagChunk(const ImagFields& f) {
    Bytes data = {f.transparentColour,
                  std::uint8_t(f.colours - 1),
                  std::uint8_t((f.transparent ? 1 : 0) | (f.withPalette ? 2 : 0)),
                  f.imageFormat,
                  f.paletteFormat,
                  f.depth};
    PutBE16(data, std::uint32_t(f.imageBytes.value_or(int(f.image.size())) - 1));
    PutBE16(data,
            std::uint32_t(f.paletteBytes.value_or(int(std::max<std::size_t>(f.palette.size(), 1))) -
                          1));
    Append(data, f.image);
    if (f.withPalette) Append(data, f.palette);
    return Chunk("IMAG", data);
}

// Pixels are alpha, red, green, blue, as the chunk stores them.
inline Bytes ArgbChunk(const Bytes& argb, std::uint8_t format = 1) {
    uLongf size = compressBound(uLong(argb.size()));
    Bytes compressed(size);
    if (compress(compressed.data(), &size, argb.data(), uLong(argb.size())) != Z_OK)
        throw std::runtime_error("zlib");
    compressed.resize(size);
    Bytes data = {0, 0, 0, format, 0, 0};
    PutBE16(data, std::uint32_t(compressed.size() - 1));
    PutBE16(data, 0);
    Append(data, compressed);
    return Chunk("ARGB", data);
}

inline Bytes ColourIconForm(const std::vector<Bytes>& chunks) {
    Bytes content = {'I', 'C', 'O', 'N'};
    for (const auto& c : chunks) Append(content, c);
    Bytes out = {'F', 'O', 'R', 'M'};
    PutBE32(out, std::uint32_t(content.size()));
    Append(out, content);
    return out;
}

// A classic icon (a 4 by 2 planar picture, no tooltypes) followed by the block.
inline Bytes IconWithColourBlock(const Bytes& form, IconParts parts = {.hasToolTypes = false}) {
    Bytes out = BuildIcon(parts);
    Append(out, form);
    return out;
}

// A PNG image of width x height RGBA pixels, written by libpng.
inline Bytes PngImage(int width, int height, const Bytes& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("png size");
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("png write");
    out.resize(size);
    return out;
}

// Inserts a chunk right after the IHDR chunk of a PNG image (signature 8 + IHDR 25 bytes).
inline Bytes WithChunkAfterHeader(const Bytes& png, const std::string& id, const Bytes& data) {
    Bytes chunk;
    PutBE32(chunk, std::uint32_t(data.size()));
    chunk.insert(chunk.end(), id.begin(), id.end());
    Append(chunk, data);
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(chunk.size() - 4));
    PutBE32(chunk, std::uint32_t(crc));
    Bytes out(png.begin(), png.begin() + 33);
    Append(out, chunk);
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

// Attributes of a PNG icon's "icOn" chunk: a tag and its 32-bit value, or a tag (default
// tool, tooltype) and its string with the closing zero.
inline void PutIconNumber(Bytes& out, std::uint32_t tag, std::uint32_t value) {
    PutBE32(out, tag);
    PutBE32(out, value);
}
inline void PutIconText(Bytes& out, std::uint32_t tag, const std::string& text) {
    PutBE32(out, tag);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// An "icOn" chunk of seven attributes: position, stack size, type, default tool, two tooltypes.
inline Bytes SevenIconAttributes() {
    Bytes data;
    PutIconNumber(data, 0x80001001, 10);
    PutIconNumber(data, 0x80001002, 20);
    PutIconNumber(data, 0x80001009, 4096);
    PutIconNumber(data, 0x8000100F, 3);
    PutIconText(data, 0x8000100A, "SYS:Utilities/MultiView");
    PutIconText(data, 0x8000100B, "FILETYPE=text");
    PutIconText(data, 0x8000100B, "DONOTWAIT");
    return data;
}

}  // namespace bitloom::testing
