// Reading Amiga Workbench icon files (".info") into two 32-bit pictures.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/result.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bitloom {

namespace detail {
class LoadSequence;
}

// What a load had to say, in the order it happened: each part of the file that could not be
// read, in the words the window's boxes and the converter's --info show.
enum class LoadMessageKind {
    Stopped,  // the load ended here; nothing after it was read
    Passed,   // the part could not be read and the load went on past it
};

struct LoadMessage {
    LoadMessageKind kind = LoadMessageKind::Stopped;
    std::string text;
    bool operator==(const LoadMessage&) const = default;
};

// What a load did besides leaving the pictures in the bitmaps.
struct LoadOutcome {
    std::vector<LoadMessage> messages;
    // The sequence ran to its end: both pictures are to be shown.
    bool complete = false;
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

// Opens a regular file read-only, letting other programs go on using it. When it cannot be
// opened, the error says why, as the end of a sentence that begins "Cannot open file: ": for
// a folder (code Unsupported) the system's words "Is a directory", for a pipe, device or other
// file that is not a regular one (Unsupported) "not a regular file", and for every other
// cause (FileAccess) the system's words for it.
Result<std::unique_ptr<IconSource>> OpenIconFile(const std::filesystem::path& path);
// Reads from a buffer that must outlive the source.
std::unique_ptr<IconSource> MemoryIconSource(std::span<const std::uint8_t> bytes);
// Every file read whole is read here: what is left of the source from where it stands, when
// that is no more than limit bytes; nothing, and the source untouched, when it is more. A
// read that ends early is no failure: the bytes read so far are what the file holds now.
std::optional<std::vector<std::uint8_t>> ReadRest(IconSource& source, std::uint64_t limit);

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
    IconReader(Bitmap& unselectedBitmap, Bitmap& selectedBitmap);
    ~IconReader();
    IconReader(const IconReader&) = delete;
    IconReader& operator=(const IconReader&) = delete;

    // The loading sequence: reads the file front to back and leaves the pictures in the
    // two bitmaps, which the caller has emptied, and says what went wrong. A file that cannot
    // be opened gives no message and an incomplete load.
    LoadOutcome LoadIconFile(const std::filesystem::path& path);
    // The same sequence over bytes in memory (tests, fuzzing, the converter).
    LoadOutcome LoadIconData(std::span<const std::uint8_t> bytes);
    // The same sequence over any source; the source is released when the load ends.
    LoadOutcome LoadIcon(std::unique_ptr<IconSource> source);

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
