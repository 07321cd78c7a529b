// The picture type shared by the decoders, the writers and the window.
#pragma once

#include <bitloom/limits.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace bitloom {

// The exception of a picture that cannot get its memory (Bitmap::Create), with a code and a
// text for the user; the hosts catch it beside std::bad_alloc. The icon reader also raises
// it for a picture too large to read, which ends the whole load wherever it is found, and
// catches it itself. Every other failure of the pictures and the writers is a Result
// (bitloom/result.h).
class ImageError : public std::runtime_error {
public:
    ImageError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// Codes carried by ImageError.
enum ImageErrorCode : int {
    kErrorOutOfMemory = -2,  // a picture or buffer could not get its memory
};

// A 32-bit picture: each pixel is four bytes, blue, green, red and one byte that
// nothing reads. Rows are 4 x width bytes, stored top row first without gaps, so a
// QImage in Format_RGB32 can wrap the pixels without copying. The line array holds
// one pointer per row, index 0 for the top row.
class Bitmap {
public:
    // Largest picture the program makes, in bytes of pixel memory.
    static constexpr std::size_t kMaxPixelBytes = kMaxPictureBytes;

    Bitmap() = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // Discards the current picture and makes a new one of the given size, 32 bits a pixel,
    // whose fourth byte is alpha when alpha is set. New pixels are all zero. Raises
    // ImageError kErrorOutOfMemory, "Out of memory creating bitmap.", when the memory cannot
    // be had or the size is past SizeAllowed (callers that take sizes from a file check
    // SizeAllowed first); the old picture then stays as it was.
    void Create(int width, int height, bool alpha = false);
    // Only a bool says whether there is alpha; a number there would silently mean "alpha".
    template <typename T>
    void Create(int width, int height, T alpha) = delete;
    // Makes the picture empty: 0 by 0 pixels.
    void Clear() { Create(0, 0); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    bool HasAlpha() const { return alpha_; }
    std::size_t BytesPerLine() const { return std::size_t(width_) * 4; }

    std::uint8_t* Line(int y) { return lines_[std::size_t(y)]; }
    const std::uint8_t* Line(int y) const { return lines_[std::size_t(y)]; }
    std::uint8_t* const* LineArray() { return lines_.data(); }
    const std::uint8_t* const* LineArray() const { return lines_.data(); }
    std::uint8_t* Bits() { return pixels_.data(); }
    const std::uint8_t* Bits() const { return pixels_.data(); }

    // Whether a picture of this size may be made, by the same rule Create applies.
    static bool SizeAllowed(std::uint64_t width, std::uint64_t height);

private:
    int width_ = 0;
    int height_ = 0;
    bool alpha_ = false;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint8_t*> lines_;
};

}  // namespace bitloom
