#include "export_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bitloom::testing {

void Paint(Bitmap& bitmap, int width, int height,
           const std::function<Bgrx(int x, int y)>& pixelAt) {
    bitmap.Create(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* pixel = bitmap.Line(y);
        for (int x = 0; x < width; ++x, pixel += 4) {
            const Bgrx value = pixelAt(x, y);
            pixel[0] = value.blue;
            pixel[1] = value.green;
            pixel[2] = value.red;
            pixel[3] = value.unused;
        }
    }
}

void PaintGradient(Bitmap& bitmap, int width, int height, std::uint8_t unused) {
    const auto scale = [](int value, int size) {
        return static_cast<std::uint8_t>(size <= 1 ? 128 : 16 + value * 223 / (size - 1));
    };
    Paint(bitmap, width, height, [&](int x, int y) {
        return Bgrx{scale(y, height), scale(x + y, width + height - 1), scale(x, width), unused};
    });
}

Bytes RgbTriplets(const Bitmap& bitmap) {
    Bytes rgb;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* pixel = bitmap.Line(y);
        for (int x = 0; x < bitmap.Width(); ++x, pixel += 4) {
            rgb.insert(rgb.end(), {pixel[2], pixel[1], pixel[0]});
        }
    }
    return rgb;
}

std::uint16_t ReadLE16(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

std::uint32_t ReadLE32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t(ReadLE16(bytes, at)) | std::uint32_t(ReadLE16(bytes, at + 2)) << 16;
}

std::uint32_t ReadBE32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t(bytes.at(at)) << 24 | std::uint32_t(bytes.at(at + 1)) << 16 |
           std::uint32_t(bytes.at(at + 2)) << 8 | std::uint32_t(bytes.at(at + 3));
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool PathExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
               std::filesystem::file_type::not_found &&
           !error;
}

Bytes Encoded(const Result<EncodedFile>& encoded) {
    if (!encoded) {
        ADD_FAILURE() << "not encoded: " << encoded.error().message;
        return {};
    }
    return *encoded;
}

std::unique_ptr<Encoder> WriterOf(ImageFormat format) {
    Result<std::unique_ptr<Encoder>> writer = MakeEncoder(format);
    if (!writer) {
        ADD_FAILURE() << "no writer: " << writer.error().message;
        return std::make_unique<BmpEncoder>();
    }
    return std::move(*writer);
}

}  // namespace bitloom::testing
