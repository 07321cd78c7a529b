// Reading Amiga Workbench icon files (".info") into two 32-bit pictures.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/limits.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bitloom {

namespace detail {
struct LoadLayout;
struct IndexedPicture;
struct DecodedLayers;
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

// Opens a file read-only; null when it cannot be opened.
std::unique_ptr<IconSource> OpenIconFile(const std::string& path);
// Reads from a buffer that must outlive the source.
std::unique_ptr<IconSource> MemoryIconSource(std::span<const std::uint8_t> bytes);

// Where a picture shown after a load came from: the planar image, a NewIcon picture, the
// palette image (IMAG) or ARGB image of a colour icon, or a PNG icon.
enum class PictureSource { None, Planar, NewIcon, ColourIcon, Argb, Png };
// "none", "planar", "newicon", "colouricon", "argb", "png"
const char* PictureSourceName(PictureSource source);

// The eight colours of planar pictures, three bytes (red, green, blue) per entry.
extern const std::uint8_t StandardPalette[8 * 3];

// Reads one icon file at a time into the two pictures it is bound to. Operations that
// fail return -1 (DecodeNewIcon also -2) and put their text into errorText.
// Pictures with transparency follow the bitmap's alpha convention (bitloom/alpha.h), with one
// exception: a NewIcon picture whose header marks colour 0 transparent keeps that colour's own
// value in bytes 0 to 2 (NewIcon pictures show every colour), with alpha 0 in byte 3.
class IconReader {
public:
    IconReader(MessageOwner& owner, Bitmap& unselectedBitmap, Bitmap& selectedBitmap);

    // The loading sequence: reads the file front to back and leaves the pictures in the
    // two bitmaps, which the caller has emptied. Reports its failures itself.
    void LoadIconFile(std::string path);
    // The same sequence over bytes in memory (tests, fuzzing, the converter).
    void LoadIconData(std::span<const std::uint8_t> bytes);
    // The same sequence over any source; the source is released when the load ends.
    void LoadIcon(std::unique_ptr<IconSource> source);

    // Where each picture came from in the last load.
    PictureSource UnselectedSource() const { return unselectedSource; }
    PictureSource SelectedSource() const { return selectedSource; }

    // --- reader operations, each on the open source at its current position ---

    // Reads up to n bytes; returns how many were delivered. Bytes of the buffer that a
    // short read left unfilled are set to zero, so truncated files decode the same way
    // every time.
    std::size_t ReadBytes(void* buffer, std::size_t n);
    int ReadHeader(std::string& errorText);
    // The string up to its first zero byte, or nothing after showing its own error box.
    std::optional<std::string> ReadString();
    int ReadToolTypeCount(std::string& errorText);
    int DecodePlanarImage(std::string& errorText, Bitmap& bitmap);
    static void ExpandIndexedImage(const std::uint8_t* indexArray, int width, int height,
                                   int colourCount, const std::uint8_t* palette,
                                   Bitmap& bitmap);

    std::optional<std::string> FindToolType(const std::string& prefix);
    std::optional<std::vector<std::uint8_t>> DecodeNewIconBits(std::string firstData,
                                                                const std::string& prefix,
                                                                int count, int width);
    // The same for values of up to 16 bits (pixels of palettes over 256 colours).
    std::optional<std::vector<std::uint16_t>> DecodeNewIconValues(std::string firstData,
                                                                  const std::string& prefix,
                                                                  int count, int width);
    int DecodeNewIcon(const std::string& prefix, std::string& errorText, Bitmap& bitmap);

    // Binds a source for calling the reader operations one by one (tests).
    void AttachSource(std::unique_ptr<IconSource> source) { iconFile = std::move(source); }

    // Header values of the last load.
    std::uint16_t magic = 0;
    std::uint16_t version = 0;
    std::uint16_t iconType = 0;
    std::uint32_t gadgetRender = 0;
    std::uint32_t selectRender = 0;
    std::uint32_t defaultTool = 0;
    // Tooltype string records of the current file not yet read.
    std::uint32_t toolTypesLeft = 0;
    // The gadget's flags (how Workbench highlights the icon) and user data (its low byte is the
    // icon's revision).
    std::uint16_t gadgetFlags = 0;
    std::uint32_t userData = 0;

    // The planar and NewIcon pictures of the last load as palette indices, whichever picture
    // was shown in the end.
    const detail::DecodedLayers& Layers() const { return *layers; }

private:
    void RunLoad(std::string& errorText);
    void ShowError(const std::string& text);
    // The stages after the classic sections (colour_icon_stage.cpp): a PNG icon instead of a
    // DiskObject, and the colour icon block of a load that showed no box. Each returns false
    // when it showed an error box.
    bool IsPngIcon();
    bool RunPngIcon(std::string& errorText);
    bool RunColourIconStage(std::string& errorText);
    // Before the default tool: walks the file's sections. Where the walk finds the colour
    // icon block, reading goes on where the walk found the planar images to end.
    void AlignWithStructure();
    // After the default tool: whether the tooltype count is to be read. Not when the header
    // announces no tooltypes, reading stands where the walk puts the default tool's end, and
    // the walk accounts for every byte that follows without them.
    bool ToolTypeCountFollows() const;
    // Gives a NewIcon picture whose header marks colour 0 transparent an alpha channel.
    static void MarkNewIconTransparency(const detail::IndexedPicture& picture, Bitmap& bitmap);

    MessageOwner& owner;
    Bitmap& unselectedBitmap;
    Bitmap& selectedBitmap;
    std::unique_ptr<IconSource> iconFile;
    PictureSource unselectedSource = PictureSource::None;
    PictureSource selectedSource = PictureSource::None;
    // Set when DecodeNewIcon has shown its own box for the failure it returns.
    bool newIconBoxShown = false;
    // Error boxes shown during the current load.
    int boxesShown = 0;
    // The sections of the current load as the reader follows them, once AlignWithStructure
    // has walked them.
    std::shared_ptr<const detail::LoadLayout> layout;
    // The palette pictures of the current load.
    std::shared_ptr<detail::DecodedLayers> layers;
};

}  // namespace bitloom
