// Icons from pictures: the pictures of every kind asked for, put into a new icon document or
// into an existing one in place of what it held of those kinds.
#include "failures.h"
#include "form_chunks.h"

#include <bitloom/encode.h>
#include <bitloom/render.h>

#include <algorithm>

namespace bitloom {
namespace {

// Pairs a kind with the text callers read and write for it, so that naming and parsing work from
// one table and cannot drift apart.
struct KindName {
    IconKind kind;
    const char* name;
};
// The order here is the order in which IconKindNames lists kinds. A kind added to IconKind needs a
// row, or IconKindName gives an empty string for it and ParseIconKinds refuses its name.
constexpr KindName kKindNames[] = {{IconKind::Classic, "classic"},
                                   {IconKind::NewIcon, "newicon"},
                                   {IconKind::Colour, "colour"},
                                   {IconKind::Argb, "argb"},
                                   {IconKind::Png, "png"}};

// IconKinds is a set of bits and an IconKind one of them, so sets are joined with | and tested
// here.
bool Has(IconKinds kinds, IconKind kind) {
    return (kinds & unsigned(kind)) != 0;
}

using detail::PastLimit;
using detail::Refused;

// Gives the picture for the selected state, or an empty image when none is wanted; EncodePictures
// reads that emptiness as "no selected picture". Only a picture handed in by the caller can fail,
// since the glow and darker ones are derived from the normal picture.
Result<RgbaImage> SelectedFrom(const RgbaImage& picture, const PictureOptions& options) {
    switch (options.selectedKind) {
        case SelectedKind::Picture:
            // Both pictures go into the same icon with one width and height: EncodePictures passes
            // the normal picture's size to EncodePlanarImage for both, so a selected picture of
            // another size has to stop here.
            if (options.selectedPicture.width != picture.width ||
                options.selectedPicture.height != picture.height) {
                return Refused("The selected picture has " +
                               std::to_string(options.selectedPicture.width) + " by " +
                               std::to_string(options.selectedPicture.height) +
                               " pixels, the picture " + std::to_string(picture.width) + " by " +
                               std::to_string(picture.height) + ".");
            }
            return options.selectedPicture;
        case SelectedKind::Glow:
            return GlowPicture(picture, kGlowColour);
        case SelectedKind::Darker:
            return DarkerPicture(picture);
        case SelectedKind::None:
            break;
    }
    return RgbaImage{};
}

// The first limit of the kinds the picture goes past.
std::optional<Error> SidesFault(const RgbaImage& picture, IconKinds kinds) {
    const std::string size =
        std::to_string(picture.width) + " by " + std::to_string(picture.height);
    // The tighter limit is tested first, so a 300 by 300 picture asked for as both NewIcon and
    // colour is reported against 93, not 256. One side too long is enough: 94 by 10 is refused as
    // well.
    if (Has(kinds, IconKind::NewIcon) &&
        (picture.width > kMaxNewIconEncodeSide || picture.height > kMaxNewIconEncodeSide)) {
        return PastLimit("A NewIcon picture is at most 93 by 93 pixels; this one has " + size +
                         ".");
    }
    if ((Has(kinds, IconKind::Colour) || Has(kinds, IconKind::Argb)) &&
        (picture.width > kMaxColourIconSide || picture.height > kMaxColourIconSide)) {
        return PastLimit("A colour icon picture is at most 256 by 256 pixels; this one has " +
                         size + ".");
    }
    return std::nullopt;
}

PlanarImageRecord Record(std::vector<std::uint8_t> bytes) {
    return PlanarImageRecord{std::move(bytes)};
}

// The values a DiskObject and a PNG icon share, carried from one sort of icon to the other;
// refused where the other sort cannot hold one of them.
Result<void> CarryValues(const IconDocument& from, IconDocument& to) {
    // An error part way leaves `to` with some values already set, so the caller has to throw it
    // away then, as PutPictures does with its new document.
    if (auto tool = to.SetDefaultTool(from.DefaultTool()); !tool) return tool.error();
    if (auto toolTypes = to.ReplaceUserToolTypes(from.UserToolTypes()); !toolTypes)
        return toolTypes.error();
    to.SetStackSize(from.StackSize());
    to.SetPosition(from.Position());
    // The window is copied only when both icons have one; a target without a drawer window is left
    // without.
    if (const auto window = from.GetDrawerWindow(); window && to.GetDrawerWindow()) {
        if (auto set = to.SetDrawerWindow(*window); !set) return set.error();
    }
    return {};
}

// Turns the raw type byte into an IconType that a new icon can be made with. A code outside Disk
// to AppIcon becomes Project, so an odd byte in an old icon does not stop its conversion.
IconType TypeOf(const IconDocument& document) {
    const std::uint8_t code = document.TypeCode();
    return code >= std::uint8_t(IconType::Disk) && code <= std::uint8_t(IconType::AppIcon)
               ? IconType(code)
               : IconType::Project;
}

// The colour icon block with the IMAG or ARGB chunks of `made` in place of the block's own
// of those kinds, the other chunks kept; FACE follows the pictures.
std::vector<std::uint8_t> MergedBlock(std::span<const std::uint8_t> block,
                                      std::span<const std::uint8_t> made, IconKinds madeKinds,
                                      IconKinds dropped) {
    std::vector<detail::FormChunk> chunks = detail::ReadFormChunks(block);
    const std::vector<detail::FormChunk> fresh = detail::ReadFormChunks(made);
    // A chunk goes when its kind is either newly made or dropped. PutPictures passes only made
    // kinds and DropPictures only dropped ones, with an empty `made`, so one function serves both.
    const auto replaced = [&](const std::string& id) {
        return (id == "IMAG" && Has(madeKinds | dropped, IconKind::Colour)) ||
               (id == "ARGB" && Has(madeKinds | dropped, IconKind::Argb));
    };
    std::erase_if(chunks, [&](const detail::FormChunk& c) { return replaced(c.id); });
    // Palette images go before the true-colour ones, as they do in icons Workbench writes.
    for (const auto& chunk : fresh) {
        // FACE is held back because its palette size can only be worked out once the picture
        // chunks are all in place.
        if (chunk.id == "FACE") continue;
        // Each IMAG goes in just before the first ARGB, so several keep their own order: FACE,
        // ARGB, ARGB with two new IMAG chunks becomes FACE, IMAG, IMAG, ARGB, ARGB. The position
        // is searched anew for each chunk because an insert invalidates earlier iterators.
        auto at = chunk.id == "IMAG"
                      ? std::find_if(chunks.begin(), chunks.end(),
                                     [](const detail::FormChunk& c) { return c.id == "ARGB"; })
                      : chunks.end();
        chunks.insert(at, chunk);
    }
    const bool anyPicture =
        std::any_of(chunks.begin(), chunks.end(),
                    [](const detail::FormChunk& c) { return c.id == "IMAG" || c.id == "ARGB"; });
    // A block without pictures is given back as empty, which also lets go of FACE and any other
    // chunks that were kept until here.
    if (!anyPicture) return {};
    std::vector<detail::FormChunk> freshFace;
    for (const auto& chunk : fresh)
        if (chunk.id == "FACE") freshFace.push_back(chunk);
    // Looked up only after the inserts above, which would have left an earlier iterator invalid.
    auto faceAt = std::find_if(chunks.begin(), chunks.end(),
                               [](const detail::FormChunk& c) { return c.id == "FACE"; });
    if (!freshFace.empty()) {
        const auto& f = freshFace[0].data;
        // The frameless flag is bit 0 of the third byte. The icon's existing FACE decides it, so
        // replacing pictures does not change whether the icon has a frame; the new FACE's flag
        // counts only when there is no usable old one.
        const bool frameless = faceAt != chunks.end() && faceAt->data.size() > 2
                                   ? (faceAt->data[2] & 1) != 0
                                   : (f[2] & 1) != 0;
        // FACE stores each side less one, so that 256 fits in a byte: a width of 64 is stored as
        // 63 and read back here as 64. The merged chunks are passed, not just the new ones, so the
        // largest palette takes in images that were kept.
        auto data = detail::FaceData(f[0] + 1, f[1] + 1, frameless, chunks);
        if (faceAt == chunks.end()) {
            chunks.insert(chunks.begin(), {"FACE", data});
        } else {
            faceAt->data = data;
        }
    } else if (faceAt != chunks.end() && faceAt->data.size() >= 4) {
        // Nothing new came with a FACE, as when one kind is dropped: size and flag stay, but the
        // largest palette is worked out again because the IMAG chunk that had it may be gone.
        faceAt->data = detail::FaceData(faceAt->data[0] + 1, faceAt->data[1] + 1,
                                        (faceAt->data[2] & 1) != 0, chunks);
    }
    return detail::WriteForm(chunks);
}

// The colour kinds a block holds, judged by chunk names alone without decoding; 0 for an empty
// block.
IconKinds BlockKinds(std::span<const std::uint8_t> block) {
    IconKinds kinds = 0;
    for (const auto& chunk : detail::ReadFormChunks(block)) {
        if (chunk.id == "IMAG") kinds |= unsigned(IconKind::Colour);
        if (chunk.id == "ARGB") kinds |= unsigned(IconKind::Argb);
    }
    return kinds;
}

}  // namespace

// An empty string for a value that is not exactly one kind of the table, such as two kinds joined.
// The text is a literal, so the pointer stays valid.
const char* IconKindName(IconKind kind) {
    for (const auto& entry : kKindNames)
        if (entry.kind == kind) return entry.name;
    return "";
}

// Joins the names with commas and no spaces, in the form ParseIconKinds reads: classic and argb
// give "classic,argb". No kinds give an empty string, which ParseIconKinds does not accept.
std::string IconKindNames(IconKinds kinds) {
    std::string out;
    for (const auto& entry : kKindNames)
        if (Has(kinds, entry.kind)) {
            if (!out.empty()) out += ',';
            out += entry.name;
        }
    return out;
}

// Names must match exactly, in lower case and without spaces; naming a kind twice does no harm.
// One unknown name fails the whole text.
std::optional<IconKinds> ParseIconKinds(const std::string& text) {
    IconKinds kinds = 0;
    std::size_t at = 0;
    // The test is <= so that an empty last name is still looked at and refused. In "png," the
    // comma is at 3, `at` becomes 4, which equals the size, and the empty name fails; in "png" the
    // end counts as a comma at 3, `at` becomes 4 and the loop ends.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string name = text.substr(at, comma - at);
        const auto found = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                        [&](const KindName& k) { return name == k.name; });
        if (found == std::end(kKindNames)) return std::nullopt;
        kinds |= unsigned(found->kind);
        at = comma + 1;
    }
    return kinds;
}

// Checks a set of kinds and fills it up to what an icon can be made of. Running it on its own
// result changes nothing, which matters because ReplacePictures, PutPictures and EncodePictures
// each call it on the way down.
Result<IconKinds> CompleteKinds(IconKinds kinds) {
    if (kinds == 0) return Refused("An icon needs at least one kind of picture.");
    if (Has(kinds, IconKind::Png)) {
        if (kinds != unsigned(IconKind::Png))
            return Refused("A PNG icon carries no other kind of picture.");
        return kinds;
    }
    // Older Workbenches show the classic picture; without one they draw a grey box.
    return kinds | unsigned(IconKind::Classic);
}

// Every icon that is not a PNG one counts as having the classic picture, without looking at it.
// That keeps the result acceptable to CompleteKinds, so ReplacePictures can use it as the default.
IconKinds KindsOf(const IconDocument& document) {
    if (document.GetKind() == IconDocument::Kind::PngIcon) return unsigned(IconKind::Png);
    IconKinds kinds = unsigned(IconKind::Classic) | BlockKinds(document.ColourIconBlock());
    const auto lines = document.ToolTypes();
    // A NewIcon keeps its pictures as text lines among the tool types; IM1= begins the lines of
    // the normal picture, so one such line is enough.
    if (std::any_of(lines.begin(), lines.end(),
                    [](const std::string& line) { return line.rfind("IM1=", 0) == 0; }))
        kinds |= unsigned(IconKind::NewIcon);
    return kinds;
}

// Makes the data for each kind in the completed set and puts it into separate fields of the
// result; fields of kinds not made stay empty, and MakeIconDocument goes by that. The first
// failure ends the work and nothing partial is returned.
Result<EncodedPictures> EncodePictures(const RgbaImage& picture, IconKinds asked,
                                       const PictureOptions& options) {
    const Result<IconKinds> completed = CompleteKinds(asked);
    if (!completed) return completed.error();
    const IconKinds kinds = *completed;
    if (picture.Empty()) return Refused("The picture has no pixels.");
    Result<RgbaImage> madeSelected = SelectedFrom(picture, options);
    if (!madeSelected) return madeSelected.error();
    const RgbaImage selected = std::move(madeSelected).value();
    const bool hasSelected = !selected.Empty();
    EncodedPictures out;
    // CompleteKinds lets PNG stand only on its own, so nothing else has to be made and the side
    // limits below do not apply.
    if (Has(kinds, IconKind::Png)) {
        auto streams = EncodePngStreams(picture, hasSelected ? &selected : nullptr);
        if (!streams) return streams.error();
        std::tie(out.pngFirst, out.pngSecond) = std::move(streams).value();
        return out;
    }
    // Every kind is checked against its limits before any is made, so the message names the
    // first limit the picture goes past.
    if (auto fault = SidesFault(picture, kinds)) return *fault;

    // Without a depth from the caller, the palette's colour count sets the number of bitplanes.
    // The clamp keeps either value within 1 to 8, so a requested 0 becomes 1 and 12 becomes 8.
    const int depth =
        std::clamp(options.depth.value_or(BitsForColours(int(options.palette.Count()))), 1, 8);
    // Holds pointers to `picture` and the local `selected`, which both outlive it. The normal
    // picture must stay first: the loops below take index 0 as normal and 1 as selected.
    std::vector<const RgbaImage*> pictures = {&picture};
    if (hasSelected) pictures.push_back(&selected);
    const auto mapped = MapToPalette(pictures, options.palette, depth, options.dither);
    if (!mapped) return mapped.error();
    for (std::size_t i = 0; i < mapped->size(); ++i) {
        auto planar = EncodePlanarImage((*mapped)[i], picture.width, picture.height, depth);
        if (!planar) return planar.error();
        (i == 0 ? out.classicNormal : out.classicSelected) = std::move(planar).value();
    }

    // NewIcon and the palette images of the colour icon share one reduction, done only if either
    // is asked for. The true-colour images use the pictures as they came.
    std::vector<IndexedImage> reduced;
    if (Has(kinds, IconKind::NewIcon) || Has(kinds, IconKind::Colour)) {
        auto colours = ReduceColours(pictures, std::min(options.maxColours, kMaxColourIconColours),
                                     options.dither);
        if (!colours) return colours.error();
        reduced = std::move(colours).value();
    }
    if (Has(kinds, IconKind::NewIcon)) {
        for (std::size_t i = 0; i < reduced.size(); ++i) {
            // NewIcon numbers its images from 1, so the normal picture gives IM1= lines and the
            // selected one IM2= lines, which KindsOf and BestPictures look for.
            const auto lines = EncodeNewIcon(reduced[i], int(i) + 1);
            if (!lines) return lines.error();
            out.newIconLines.insert(out.newIconLines.end(), lines->begin(), lines->end());
        }
    }
    if (Has(kinds, IconKind::Colour) || Has(kinds, IconKind::Argb)) {
        ColourIconParts parts;
        if (Has(kinds, IconKind::Colour)) parts.paletteImages = reduced;
        if (Has(kinds, IconKind::Argb)) {
            parts.argbImages.push_back(picture);
            if (hasSelected) parts.argbImages.push_back(selected);
        }
        auto block = EncodeColourIcon(parts);
        if (!block) return block.error();
        out.colourBlock = std::move(block).value();
    }
    return out;
}

Result<IconDocument> MakeIconDocument(const IconRecipe& recipe) {
    Result<EncodedPictures> encoded = EncodePictures(recipe.picture, recipe.kinds, recipe.options);
    if (!encoded) return encoded.error();
    EncodedPictures& pictures = encoded.value();
    // A filled first PNG stream tells that this is a PNG icon; EncodePictures then left the
    // classic, NewIcon and colour fields empty.
    if (!pictures.pngFirst.empty())
        return IconDocument::NewPngIcon(recipe.type, std::move(pictures.pngFirst),
                                        std::move(pictures.pngSecond));
    std::optional<PlanarImageRecord> selected;
    if (!pictures.classicSelected.empty()) selected = Record(std::move(pictures.classicSelected));
    Result<IconDocument> document = IconDocument::NewDiskObject(
        recipe.type, Record(std::move(pictures.classicNormal)), std::move(selected));
    if (!document) return document;
    if (!pictures.newIconLines.empty()) {
        if (auto lines = document->SetNewIconLines(pictures.newIconLines); !lines)
            return lines.error();
    }
    if (!pictures.colourBlock.empty()) {
        if (auto block = document->SetColourIconBlock(std::move(pictures.colourBlock)); !block)
            return block.error();
    }
    return document;
}

Result<std::vector<std::uint8_t>> MakeIcon(const IconRecipe& recipe) {
    const Result<IconDocument> document = MakeIconDocument(recipe);
    if (!document) return document.error();
    return document->Write();
}

// Puts the pictures of the asked kinds, and the classic one that comes with them, into the icon.
// Kinds it already holds but that were not asked for stay with their old pictures; ReplacePictures
// is the one that removes them. On an error the document is unchanged.
Result<void> PutPictures(IconDocument& document, const RgbaImage& picture, IconKinds asked,
                         const PictureOptions& options) {
    const Result<IconKinds> completed = CompleteKinds(asked);
    if (!completed) return completed.error();
    const IconKinds kinds = *completed;
    const bool png = document.GetKind() == IconDocument::Kind::PngIcon;
    if (png != Has(kinds, IconKind::Png)) {
        // The other sort of icon: a new one of the same type, carrying the same values.
        Result<IconDocument> other = MakeIconDocument({picture, kinds, TypeOf(document), options});
        if (!other) return other.error();
        // Values are carried into the new icon before it takes the document's place, so a refused
        // value leaves the old icon whole.
        if (Result<void> carried = CarryValues(document, other.value()); !carried) return carried;
        document = std::move(other).value();
        return {};
    }
    Result<EncodedPictures> encoded = EncodePictures(picture, kinds, options);
    if (!encoded) return encoded.error();
    EncodedPictures& pictures = encoded.value();
    // The new parts go into a copy, so that a part the document refuses leaves it as it was.
    IconDocument edited = document;
    if (png) {
        if (Result<void> streams =
                edited.SetPngStreams(std::move(pictures.pngFirst), std::move(pictures.pngSecond));
            !streams)
            return streams;
        document = std::move(edited);
        return {};
    }
    std::optional<PlanarImageRecord> selected;
    if (!pictures.classicSelected.empty()) selected = Record(std::move(pictures.classicSelected));
    // Done for every icon that is not PNG, since CompleteKinds has added Classic. Without a
    // selected picture an empty optional is passed.
    if (Result<void> images =
            edited.SetPlanarImages(Record(std::move(pictures.classicNormal)), std::move(selected));
        !images)
        return images;
    if (Has(kinds, IconKind::NewIcon)) {
        if (Result<void> lines = edited.SetNewIconLines(pictures.newIconLines); !lines)
            return lines;
    }
    const IconKinds colourKinds = kinds & (unsigned(IconKind::Colour) | unsigned(IconKind::Argb));
    if (colourKinds) {
        // The merge works on its own copies of the chunks and returns a new block, so reading from
        // `edited` while preparing its replacement is fine.
        if (Result<void> block = edited.SetColourIconBlock(
                MergedBlock(edited.ColourIconBlock(), pictures.colourBlock, colourKinds, 0));
            !block)
            return block;
    }
    document = std::move(edited);
    return {};
}

// Replaces the icon's pictures and tells whether its written bytes differ afterwards. Without
// `kinds` it remakes the kinds the icon already has; with them the icon ends up without other
// droppable kinds.
Result<bool> ReplacePictures(IconDocument& document, const RgbaImage& picture,
                             std::optional<IconKinds> kinds, const PictureOptions& options) {
    const Result<IconKinds> made = CompleteKinds(kinds.value_or(KindsOf(document)));
    if (!made) return made.error();
    IconDocument edited = document;
    if (Result<void> put = PutPictures(edited, picture, *made, options); !put) return put.error();
    if (kinds) {
        // Asked for newicon on an icon with classic and colour pictures, `made` is classic and
        // newicon. Afterwards KindsOf also reports colour, and that remainder is what gets
        // dropped. Classic is never in it, because `made` includes it for every icon that is not
        // PNG.
        if (Result<void> dropped = DropPictures(edited, KindsOf(edited) & ~*made & kDroppableKinds);
            !dropped)
            return dropped.error();
    }
    // Compares complete icons as written, so putting in the same pictures again with an identical
    // result counts as no change. It has to come before the move, which overwrites the old
    // document.
    const bool changed = edited.Write() != document.Write();
    document = std::move(edited);
    return changed;
}

namespace {

std::size_t ChunksNamed(std::span<const std::uint8_t> block, const char* id) {
    const auto chunks = detail::ReadFormChunks(block);
    return std::size_t(std::count_if(chunks.begin(), chunks.end(),
                                     [id](const detail::FormChunk& c) { return c.id == id; }));
}

}  // namespace

// Takes the pictures the renderer chooses from the written icon and turns them into straight
// pictures that can be encoded again.
Result<OwnPictures> BestPictures(const IconDocument& document) {
    const std::vector<std::uint8_t> bytes = document.Write();
    Bitmap normal, selected;
    const RenderResult result = RenderIconData(bytes, RenderOptions{}, normal, selected);
    if (!result.shown || normal.Empty()) return detail::Unreadable("The icon holds no picture.");
    // The selected picture is passed on only if the icon itself holds one in the format the
    // renderer took it from. The checks below look for that second image, so a selected look the
    // renderer supplied without one is not mistaken for the icon's own.
    bool own = false;
    switch (result.selectedSource) {
        case PictureSource::Planar:
            own = document.SelectedImage().has_value();
            break;
        case PictureSource::NewIcon: {
            const auto lines = document.ToolTypes();
            own = std::any_of(lines.begin(), lines.end(),
                              [](const std::string& line) { return line.rfind("IM2=", 0) == 0; });
            break;
        }
        case PictureSource::ColourIcon:
            // Images of a kind follow each other as normal, then selected, so the second chunk of
            // that name is the selected picture; one chunk means there is none.
            own = ChunksNamed(document.ColourIconBlock(), "IMAG") > 1;
            break;
        case PictureSource::Argb:
            own = ChunksNamed(document.ColourIconBlock(), "ARGB") > 1;
            break;
        case PictureSource::Png:
            own = !document.PngStream(1).empty();
            break;
        case PictureSource::None:
            break;
    }
    OwnPictures out{StraightPicture(normal), std::nullopt};
    // A selected picture of another size is left out, which fits the rule in SelectedFrom that
    // both must have the same size.
    if (own && selected.Width() == normal.Width() && selected.Height() == normal.Height())
        out.selected = StraightPicture(selected);
    return out;
}

// Removes kinds from the icon; kinds it does not hold are no error. The refusal comes before the
// look at the document, so asking for Classic or Png fails for either sort of icon, and then
// nothing at all is dropped.
Result<void> DropPictures(IconDocument& document, IconKinds kinds) {
    if (Has(kinds, IconKind::Classic) || Has(kinds, IconKind::Png))
        return Refused(
            "The classic picture and a PNG icon's pictures are the icon's own; they cannot be "
            "dropped.");
    // A PNG icon has none of the kinds that can be dropped, so there is nothing to do.
    if (document.GetKind() == IconDocument::Kind::PngIcon) return {};
    // Lines and block are changed on a copy, so a failure at the second step does not leave the
    // document with only the first one done.
    IconDocument edited = document;
    if (Has(kinds, IconKind::NewIcon)) {
        if (Result<void> lines = edited.SetNewIconLines({}); !lines) return lines;
    }
    const IconKinds colourKinds = kinds & (unsigned(IconKind::Colour) | unsigned(IconKind::Argb));
    // Skipped for an empty block. If the last picture chunks go, MergedBlock returns an empty
    // block and that is what is set.
    if (colourKinds && !edited.ColourIconBlock().empty()) {
        if (Result<void> block = edited.SetColourIconBlock(
                MergedBlock(edited.ColourIconBlock(), {}, 0, colourKinds));
            !block)
            return block;
    }
    document = std::move(edited);
    return {};
}

}  // namespace bitloom
