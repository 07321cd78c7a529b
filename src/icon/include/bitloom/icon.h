// Reading Amiga Workbench icon files (".info") into two 32-bit pictures.
#pragma once

#include <bitloom/bitmap.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace bitloom {

namespace detail {
class LoadSequence;
}

// How a message box looks: the reader's error box has a warning icon, the file type
// registration's boxes have none. Every box has one OK button.
enum class MessageKind { Warning, Plain };

inline constexpr const char* kErrorCaption = "Bitloom Error";

// The owner of the reader's message boxes and of the two picture areas. The window shows
// real modal boxes; the converter prints; tests record.
class MessageOwner {
public:
    virtual ~MessageOwner() = default;
    virtual void ShowMessage(const std::string& text, const std::string& caption,
                             MessageKind kind) = 0;
    // Called at the end of a load that ran to its end, so the owner shows both pictures.
    virtual void RedrawPictures() {}
};

// Where the icon's bytes come from: a file opened by path, or a buffer in memory.
// A read returns how many bytes it delivered; an input error counts as none.
class IconSource {
public:
    virtual ~IconSource() = default;
    virtual std::size_t Read(void* buffer, std::size_t n) = 0;
    // Bytes left between the current position and the end, when that is known.
    virtual std::optional<std::uint64_t> Remaining() const = 0;
    // Moves forward past n bytes (or to the end) as reading them would; returns how many.
    virtual std::uint64_t Skip(std::uint64_t n) = 0;

    // Random access, for the stages that look at the file beyond where the classic sections
    // are read: its size, where reading stands, a read that leaves the position alone, and a
    // move of the position (false, and no move, past the end).
    virtual std::uint64_t Size() const = 0;
    virtual std::uint64_t Position() const = 0;
    virtual std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n) = 0;
    virtual bool MoveTo(std::uint64_t offset) = 0;
};

// Opens a regular file read-only, letting other programs go on using it; null with errno
// set when it cannot be opened (EISDIR for a folder, EINVAL for a pipe, device or other file
// that is not a regular one).
std::unique_ptr<IconSource> OpenIconFile(const std::filesystem::path& path);
// Reads from a buffer that must outlive the source.
std::unique_ptr<IconSource> MemoryIconSource(std::span<const std::uint8_t> bytes);

// Where a picture shown after a load came from: the planar image, a NewIcon picture, the
// palette image (IMAG) or ARGB image of a colour icon, or a PNG icon.
enum class PictureSource { None, Planar, NewIcon, ColourIcon, Argb, Png };
// "none", "planar", "newicon", "colouricon", "argb", "png"
const char* PictureSourceName(PictureSource source);

// The eight colours of planar pictures, three bytes (red, green, blue) per entry.
extern const std::uint8_t StandardPalette[8 * 3];

// Reads one icon file at a time into the two pictures it is bound to, as the window shows
// them. Pictures with transparency follow the bitmap's alpha convention (bitloom/alpha.h),
// with one exception: a NewIcon picture whose header marks colour 0 transparent keeps that
// colour's own value in bytes 0 to 2 (NewIcon pictures show every colour), with alpha 0 in
// byte 3.
class IconReader {
public:
    IconReader(MessageOwner& owner, Bitmap& unselectedBitmap, Bitmap& selectedBitmap);
    ~IconReader();
    IconReader(const IconReader&) = delete;
    IconReader& operator=(const IconReader&) = delete;

    // The loading sequence: reads the file front to back and leaves the pictures in the
    // two bitmaps, which the caller has emptied. Reports its failures itself.
    void LoadIconFile(const std::filesystem::path& path);
    // The same sequence over bytes in memory (tests, fuzzing, the converter).
    void LoadIconData(std::span<const std::uint8_t> bytes);
    // The same sequence over any source; the source is released when the load ends.
    void LoadIcon(std::unique_ptr<IconSource> source);

    // Pictures of more pixels are refused before they are made, with a box saying so, as
    // RenderOptions::maxPicturePixels does; the default is what a bitmap may hold.
    void SetMaxPicturePixels(std::uint64_t pixels);

    // Where each picture came from in the last load.
    PictureSource UnselectedSource() const;
    PictureSource SelectedSource() const;

private:
    std::unique_ptr<detail::LoadSequence> sequence;
};

}  // namespace bitloom
