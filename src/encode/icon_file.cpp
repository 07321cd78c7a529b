// Icons from pictures: the pictures of every kind asked for, put into a new icon document or
// into an existing one in place of what it held of those kinds.
#include "form_chunks.h"

#include <bitloom/encode.h>
#include <bitloom/render.h>

#include <algorithm>

namespace bitloom {
namespace {

struct KindName {
    IconKind kind;
    const char* name;
};
constexpr KindName kKindNames[] = {{IconKind::Classic, "classic"},
                                   {IconKind::NewIcon, "newicon"},
                                   {IconKind::Colour, "colour"},
                                   {IconKind::Argb, "argb"},
                                   {IconKind::Png, "png"}};

// What the document refused, raised as the encoders raise their failures.
template <typename T>
T Taken(Result<T> result) {
    if (!result) throw ImageError(kErrorEncoding, result.error().message);
    return std::move(result).value();
}
void Taken(const Result<void>& result) {
    if (!result) throw ImageError(kErrorEncoding, result.error().message);
}

bool Has(IconKinds kinds, IconKind kind) {
    return (kinds & unsigned(kind)) != 0;
}

RgbaImage SelectedFrom(const RgbaImage& picture, const PictureOptions& options) {
    switch (options.selectedKind) {
        case SelectedKind::Picture:
            if (options.selectedPicture.width != picture.width ||
                options.selectedPicture.height != picture.height) {
                throw ImageError(kErrorEncoding,
                                 "The selected picture has " +
                                     std::to_string(options.selectedPicture.width) + " by " +
                                     std::to_string(options.selectedPicture.height) +
                                     " pixels, the picture " + std::to_string(picture.width) +
                                     " by " + std::to_string(picture.height) + ".");
            }
            return options.selectedPicture;
        case SelectedKind::Glow:
            return GlowPicture(picture, kGlowColour);
        case SelectedKind::Darker:
            return DarkerPicture(picture);
        case SelectedKind::None:
            break;
    }
    return {};
}

void CheckSides(const RgbaImage& picture, IconKinds kinds) {
    const std::string size =
        std::to_string(picture.width) + " by " + std::to_string(picture.height);
    if (Has(kinds, IconKind::NewIcon) &&
        (picture.width > kMaxNewIconEncodeSide || picture.height > kMaxNewIconEncodeSide)) {
        throw ImageError(
            kErrorIconLimit,
            "A NewIcon picture is at most 93 by 93 pixels; this one has " + size + ".");
    }
    if ((Has(kinds, IconKind::Colour) || Has(kinds, IconKind::Argb)) &&
        (picture.width > kMaxColourIconSide || picture.height > kMaxColourIconSide)) {
        throw ImageError(
            kErrorIconLimit,
            "A colour icon picture is at most 256 by 256 pixels; this one has " + size + ".");
    }
}

PlanarImageRecord Record(std::vector<std::uint8_t> bytes) {
    return PlanarImageRecord{std::move(bytes)};
}

// The values a DiskObject and a PNG icon share, carried from one sort of icon to the other.
void CarryValues(const IconDocument& from, IconDocument& to) {
    Taken(to.SetDefaultTool(from.DefaultTool()));
    Taken(to.ReplaceUserToolTypes(from.UserToolTypes()));
    to.SetStackSize(from.StackSize());
    to.SetPosition(from.Position());
    if (const auto window = from.GetDrawerWindow(); window && to.GetDrawerWindow())
        Taken(to.SetDrawerWindow(*window));
}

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
    const auto replaced = [&](const std::string& id) {
        return (id == "IMAG" && Has(madeKinds | dropped, IconKind::Colour)) ||
               (id == "ARGB" && Has(madeKinds | dropped, IconKind::Argb));
    };
    std::erase_if(chunks, [&](const detail::FormChunk& c) { return replaced(c.id); });
    // Palette images go before the true-colour ones, as they do in icons Workbench writes.
    for (const auto& chunk : fresh) {
        if (chunk.id == "FACE") continue;
        auto at = chunk.id == "IMAG"
                      ? std::find_if(chunks.begin(), chunks.end(),
                                     [](const detail::FormChunk& c) { return c.id == "ARGB"; })
                      : chunks.end();
        chunks.insert(at, chunk);
    }
    const bool anyPicture =
        std::any_of(chunks.begin(), chunks.end(),
                    [](const detail::FormChunk& c) { return c.id == "IMAG" || c.id == "ARGB"; });
    if (!anyPicture) return {};
    std::vector<detail::FormChunk> freshFace;
    for (const auto& chunk : fresh)
        if (chunk.id == "FACE") freshFace.push_back(chunk);
    auto faceAt = std::find_if(chunks.begin(), chunks.end(),
                               [](const detail::FormChunk& c) { return c.id == "FACE"; });
    if (!freshFace.empty()) {
        const auto& f = freshFace[0].data;
        const bool frameless = faceAt != chunks.end() && faceAt->data.size() > 2
                                   ? (faceAt->data[2] & 1) != 0
                                   : (f[2] & 1) != 0;
        auto data = detail::FaceData(f[0] + 1, f[1] + 1, frameless, chunks);
        if (faceAt == chunks.end()) {
            chunks.insert(chunks.begin(), {"FACE", data});
        } else {
            faceAt->data = data;
        }
    } else if (faceAt != chunks.end() && faceAt->data.size() >= 4) {
        faceAt->data = detail::FaceData(faceAt->data[0] + 1, faceAt->data[1] + 1,
                                        (faceAt->data[2] & 1) != 0, chunks);
    }
    return detail::WriteForm(chunks);
}

IconKinds BlockKinds(std::span<const std::uint8_t> block) {
    IconKinds kinds = 0;
    for (const auto& chunk : detail::ReadFormChunks(block)) {
        if (chunk.id == "IMAG") kinds |= unsigned(IconKind::Colour);
        if (chunk.id == "ARGB") kinds |= unsigned(IconKind::Argb);
    }
    return kinds;
}

}  // namespace

const char* IconKindName(IconKind kind) {
    for (const auto& entry : kKindNames)
        if (entry.kind == kind) return entry.name;
    return "";
}

std::string IconKindNames(IconKinds kinds) {
    std::string out;
    for (const auto& entry : kKindNames)
        if (Has(kinds, entry.kind)) {
            if (!out.empty()) out += ',';
            out += entry.name;
        }
    return out;
}

std::optional<IconKinds> ParseIconKinds(const std::string& text) {
    IconKinds kinds = 0;
    std::size_t at = 0;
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

IconKinds CompleteKinds(IconKinds kinds) {
    if (kinds == 0) throw ImageError(kErrorEncoding, "An icon needs at least one kind of picture.");
    if (Has(kinds, IconKind::Png)) {
        if (kinds != unsigned(IconKind::Png))
            throw ImageError(kErrorEncoding, "A PNG icon carries no other kind of picture.");
        return kinds;
    }
    // Older Workbenches show the classic picture; without one they draw a grey box.
    return kinds | unsigned(IconKind::Classic);
}

IconKinds KindsOf(const IconDocument& document) {
    if (document.GetKind() == IconDocument::Kind::PngIcon) return unsigned(IconKind::Png);
    IconKinds kinds = unsigned(IconKind::Classic) | BlockKinds(document.ColourIconBlock());
    const auto lines = document.ToolTypes();
    if (std::any_of(lines.begin(), lines.end(),
                    [](const std::string& line) { return line.rfind("IM1=", 0) == 0; }))
        kinds |= unsigned(IconKind::NewIcon);
    return kinds;
}

EncodedPictures EncodePictures(const RgbaImage& picture, IconKinds asked,
                               const PictureOptions& options) {
    const IconKinds kinds = CompleteKinds(asked);
    if (picture.Empty()) throw ImageError(kErrorEmptyPicture, "The picture has no pixels.");
    const RgbaImage selected = SelectedFrom(picture, options);
    const bool hasSelected = !selected.Empty();
    EncodedPictures out;
    if (Has(kinds, IconKind::Png)) {
        std::tie(out.pngFirst, out.pngSecond) =
            EncodePngStreams(picture, hasSelected ? &selected : nullptr);
        return out;
    }
    // Every kind is checked against its limits before any is made, so the message names the
    // first limit the picture goes past.
    CheckSides(picture, kinds);

    const int depth =
        std::clamp(options.depth.value_or(BitsForColours(int(options.palette.Count()))), 1, 8);
    std::vector<const RgbaImage*> pictures = {&picture};
    if (hasSelected) pictures.push_back(&selected);
    const auto mapped = MapToPalette(pictures, options.palette, depth, options.dither);
    out.classicNormal = EncodePlanarImage(mapped[0], picture.width, picture.height, depth);
    if (hasSelected)
        out.classicSelected = EncodePlanarImage(mapped[1], picture.width, picture.height, depth);

    std::vector<IndexedImage> reduced;
    if (Has(kinds, IconKind::NewIcon) || Has(kinds, IconKind::Colour))
        reduced = ReduceColours(pictures, std::min(options.maxColours, kMaxColourIconColours),
                                options.dither);
    if (Has(kinds, IconKind::NewIcon)) {
        for (std::size_t i = 0; i < reduced.size(); ++i) {
            auto lines = EncodeNewIcon(reduced[i], int(i) + 1);
            out.newIconLines.insert(out.newIconLines.end(), lines.begin(), lines.end());
        }
    }
    if (Has(kinds, IconKind::Colour) || Has(kinds, IconKind::Argb)) {
        ColourIconParts parts;
        if (Has(kinds, IconKind::Colour)) parts.paletteImages = reduced;
        if (Has(kinds, IconKind::Argb)) {
            parts.argbImages.push_back(picture);
            if (hasSelected) parts.argbImages.push_back(selected);
        }
        out.colourBlock = EncodeColourIcon(parts);
    }
    return out;
}

IconDocument MakeIconDocument(const IconRecipe& recipe) {
    EncodedPictures pictures = EncodePictures(recipe.picture, recipe.kinds, recipe.options);
    if (!pictures.pngFirst.empty())
        return Taken(IconDocument::NewPngIcon(recipe.type, std::move(pictures.pngFirst),
                                              std::move(pictures.pngSecond)));
    std::optional<PlanarImageRecord> selected;
    if (!pictures.classicSelected.empty()) selected = Record(std::move(pictures.classicSelected));
    IconDocument document = Taken(IconDocument::NewDiskObject(
        recipe.type, Record(std::move(pictures.classicNormal)), std::move(selected)));
    if (!pictures.newIconLines.empty()) Taken(document.SetNewIconLines(pictures.newIconLines));
    if (!pictures.colourBlock.empty())
        Taken(document.SetColourIconBlock(std::move(pictures.colourBlock)));
    return document;
}

std::vector<std::uint8_t> MakeIcon(const IconRecipe& recipe) {
    return MakeIconDocument(recipe).Write();
}

void PutPictures(IconDocument& document, const RgbaImage& picture, IconKinds asked,
                 const PictureOptions& options) {
    const IconKinds kinds = CompleteKinds(asked);
    const bool png = document.GetKind() == IconDocument::Kind::PngIcon;
    if (png != Has(kinds, IconKind::Png)) {
        // The other sort of icon: a new one of the same type, carrying the same values.
        IconDocument other = MakeIconDocument({picture, kinds, TypeOf(document), options});
        CarryValues(document, other);
        document = std::move(other);
        return;
    }
    EncodedPictures pictures = EncodePictures(picture, kinds, options);
    if (png) {
        Taken(document.SetPngStreams(std::move(pictures.pngFirst), std::move(pictures.pngSecond)));
        return;
    }
    std::optional<PlanarImageRecord> selected;
    if (!pictures.classicSelected.empty()) selected = Record(std::move(pictures.classicSelected));
    Taken(document.SetPlanarImages(Record(std::move(pictures.classicNormal)), std::move(selected)));
    if (Has(kinds, IconKind::NewIcon)) Taken(document.SetNewIconLines(pictures.newIconLines));
    const IconKinds colourKinds = kinds & (unsigned(IconKind::Colour) | unsigned(IconKind::Argb));
    if (colourKinds)
        Taken(document.SetColourIconBlock(
            MergedBlock(document.ColourIconBlock(), pictures.colourBlock, colourKinds, 0)));
}

bool ReplacePictures(IconDocument& document, const RgbaImage& picture,
                     std::optional<IconKinds> kinds, const PictureOptions& options) {
    const IconKinds made = CompleteKinds(kinds.value_or(KindsOf(document)));
    const auto before = document.Write();
    PutPictures(document, picture, made, options);
    if (kinds) DropPictures(document, KindsOf(document) & ~made & kDroppableKinds);
    return document.Write() != before;
}

namespace {

std::size_t ChunksNamed(std::span<const std::uint8_t> block, const char* id) {
    const auto chunks = detail::ReadFormChunks(block);
    return std::size_t(std::count_if(chunks.begin(), chunks.end(),
                                     [id](const detail::FormChunk& c) { return c.id == id; }));
}

}  // namespace

OwnPictures BestPictures(const IconDocument& document) {
    const std::vector<std::uint8_t> bytes = document.Write();
    Bitmap normal, selected;
    const RenderResult result = RenderIconData(bytes, RenderOptions{}, normal, selected);
    if (!result.shown || normal.Empty())
        throw ImageError(kErrorPictureUnreadable, "The icon holds no picture.");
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
    if (own && selected.Width() == normal.Width() && selected.Height() == normal.Height())
        out.selected = StraightPicture(selected);
    return out;
}

void DropPictures(IconDocument& document, IconKinds kinds) {
    if (Has(kinds, IconKind::Classic) || Has(kinds, IconKind::Png))
        throw ImageError(kErrorEncoding,
                         "The classic picture and a PNG icon's pictures are the icon's own; they "
                         "cannot be dropped.");
    if (document.GetKind() == IconDocument::Kind::PngIcon) return;
    if (Has(kinds, IconKind::NewIcon)) Taken(document.SetNewIconLines({}));
    const IconKinds colourKinds = kinds & (unsigned(IconKind::Colour) | unsigned(IconKind::Argb));
    if (colourKinds && !document.ColourIconBlock().empty())
        Taken(document.SetColourIconBlock(
            MergedBlock(document.ColourIconBlock(), {}, 0, colourKinds)));
}

}  // namespace bitloom
