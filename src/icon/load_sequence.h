// The loading sequence behind IconReader, step by step: each reader operation works on the open
// source at its current position. An operation that fails returns an error whose message is
// the load's message for it; the sequence decides whether it is given and whether the load
// goes on.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/icon.h>
#include <bitloom/result.h>

#include "bad_data.h"
#include "indexed_picture.h"
#include "structure_walk.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bitloom::detail {

// What DecodeNewIcon found under its prefix, when the NewIcon there did not fail to decode.
enum class NewIconFound {
    Picture,  // decoded into the bitmap
    None,     // no line with the prefix: the picture decoded before stays
};

class LoadSequence {
public:
    LoadSequence(Bitmap& unselectedBitmap, Bitmap& selectedBitmap);

    // The whole sequence over the source, which is released when the load ends.
    LoadOutcome Load(std::unique_ptr<IconSource> source);
    // What the load under way (or the reader operations called one by one) had to say.
    const std::vector<LoadMessage>& Messages() const { return outcome.messages; }

    // Where each picture came from in the last load.
    PictureSource UnselectedSource() const { return unselectedSource; }
    PictureSource SelectedSource() const { return selectedSource; }

    // --- reader operations, each on the open source at its current position ---

    // Reads up to n bytes; returns how many were delivered. Bytes of the buffer that a
    // short read left unfilled are set to zero, so truncated files decode the same way
    // every time.
    std::size_t ReadBytes(void* buffer, std::size_t n);
    Result<void> ReadHeader();
    // The string up to its first zero byte, or nothing after giving its own message.
    std::optional<std::string> ReadString();
    Result<void> ReadToolTypeCount();
    Result<void> DecodePlanarImage(Bitmap& bitmap);
    static void ExpandIndexedImage(const std::uint8_t* indexArray, int width, int height,
                                   int colourCount, const std::uint8_t* palette, Bitmap& bitmap);

    std::optional<std::string> FindToolType(const std::string& prefix);
    std::optional<std::vector<std::uint8_t>> DecodeNewIconBits(std::string firstData,
                                                               const std::string& prefix, int count,
                                                               int width);
    // The same for values of up to 16 bits (pixels of palettes over 256 colours).
    std::optional<std::vector<std::uint16_t>> DecodeNewIconValues(std::string firstData,
                                                                  const std::string& prefix,
                                                                  int count, int width);
    // A NewIcon that is there but cannot be decoded is an error. Where it ran out of tooltype
    // lines, a record that could not be read has already given its own message.
    Result<NewIconFound> DecodeNewIcon(const std::string& prefix, Bitmap& bitmap);

    // Binds a source for calling the reader operations one by one.
    void AttachSource(std::unique_ptr<IconSource> source) { iconFile = std::move(source); }

    // Header values of the last load.
    std::uint16_t magic = 0;
    std::uint16_t version = 0;
    std::uint32_t gadgetRender = 0;
    std::uint32_t selectRender = 0;
    std::uint32_t defaultTool = 0;
    std::uint32_t toolTypes = 0;
    // Tooltype string records of the current file not yet read.
    std::uint32_t toolTypesLeft = 0;
    // The gadget's flags (how Workbench highlights the icon) and user data (its low byte is the
    // icon's revision).
    std::uint16_t gadgetFlags = 0;
    std::uint32_t userData = 0;

    // Pictures of more pixels are refused before they are made, with a message saying so.
    std::uint64_t maxPicturePixels = Bitmap::kMaxPixelBytes / 4;

    // The planar and NewIcon pictures of the last load as palette indices, whichever picture
    // was shown in the end.
    const DecodedLayers& Layers() const { return layers; }

private:
    void RunLoad();
    // Adds a message to the load under way.
    void Note(const std::string& text);
    // The stages after the classic sections (colour_icon_stage.cpp): a PNG icon instead of a
    // DiskObject, and the colour icon block of a load without a message. A failure ends the
    // load with its message.
    bool IsPngIcon();
    Result<void> RunPngIcon();
    Result<void> RunColourIconStage();
    // Before the default tool: walks the file's sections. Where the walk finds the colour
    // icon block, reading goes on where the walk found the planar images to end.
    void AlignWithStructure();
    // After the default tool: whether the tooltype count is to be read, which is when the
    // header refers to a tooltype array.
    bool ToolTypeCountFollows() const { return toolTypes != 0; }
    // Gives a NewIcon picture whose header marks colour 0 transparent an alpha channel.
    static void MarkNewIconTransparency(const IndexedPicture& picture, Bitmap& bitmap);

    Bitmap& unselectedBitmap;
    Bitmap& selectedBitmap;
    std::unique_ptr<IconSource> iconFile;
    PictureSource unselectedSource = PictureSource::None;
    PictureSource selectedSource = PictureSource::None;
    // The messages of the current load, and whether it ran to its end.
    LoadOutcome outcome;
    // The sections of the current load as the reader follows them, once AlignWithStructure
    // has walked them.
    std::optional<LoadLayout> layout;
    // The palette pictures of the current load.
    DecodedLayers layers;
};

}  // namespace bitloom::detail
