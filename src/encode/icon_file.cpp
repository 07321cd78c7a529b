// A new icon from a recipe: the pictures of every kind asked for, and the values Workbench
// gives a new icon of its type around them.
#include "write_bytes.h"

#include <bitloom/encode.h>

#include <algorithm>

namespace bitloom {
namespace {

// Gadget flags: the picture is an image, and how a selected icon is highlighted.
constexpr std::uint16_t kGadgetImage = 0x0004;
constexpr std::uint16_t kHighlightComplement = 0x0000;
constexpr std::uint16_t kHighlightBackfill = 0x0001;
constexpr std::uint16_t kHighlightImage = 0x0002;
constexpr std::uint16_t kActivation = 0x0003;  // immediate and release-verify
constexpr std::uint16_t kBooleanGadget = 0x0001;
constexpr std::uint32_t kRevisionOs2 = 1;  // gadget user data of icons since OS 2
constexpr std::uint32_t kNoPosition = 0x80000000;
constexpr std::uint32_t kDefaultStack = 4096;

struct KindName {
    IconKind kind;
    const char* name;
};
constexpr KindName kKindNames[] = {{IconKind::Classic, "classic"},
                                   {IconKind::NewIcon, "newicon"},
                                   {IconKind::Colour, "colour"},
                                   {IconKind::Argb, "argb"},
                                   {IconKind::Png, "png"}};

bool Has(IconKinds kinds, IconKind kind) {
    return (kinds & unsigned(kind)) != 0;
}

bool HasDrawer(IconType type) {
    return type == IconType::Disk || type == IconType::Drawer || type == IconType::Garbage;
}

bool AnyClear(const RgbaImage& picture) {
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
        if (picture.rgba[i] < kOpaqueFrom) return true;
    return false;
}

RgbaImage SelectedFrom(const IconRecipe& recipe) {
    switch (recipe.selectedKind) {
        case SelectedKind::Picture:
            if (recipe.selectedPicture.width != recipe.picture.width ||
                recipe.selectedPicture.height != recipe.picture.height) {
                throw ImageError(
                    kErrorEncoding,
                    "The selected picture has " + std::to_string(recipe.selectedPicture.width) +
                        " by " + std::to_string(recipe.selectedPicture.height) +
                        " pixels, the picture " + std::to_string(recipe.picture.width) + " by " +
                        std::to_string(recipe.picture.height) + ".");
            }
            return recipe.selectedPicture;
        case SelectedKind::Glow:
            return GlowPicture(recipe.picture, kGlowColour);
        case SelectedKind::Darker:
            return DarkerPicture(recipe.picture);
        case SelectedKind::None:
            break;
    }
    return {};
}

void PutString(std::vector<std::uint8_t>& out, const std::string& text) {
    PutBE32(out, std::uint32_t(text.size() + 1));  // the length counts the closing zero
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::vector<std::uint8_t> DrawerBlock() {
    std::vector<std::uint8_t> out;
    // The drawer's window: where and how large it opens, the screen's pens, no flags.
    for (std::uint32_t v : {50u, 50u, 400u, 200u}) PutBE16(out, v);
    out.push_back(0xFF), out.push_back(0xFF);     // detail and block pens: the screen's
    for (int i = 0; i < 7; ++i) PutBE32(out, 0);  // IDCMP, flags and pointers
    for (std::uint32_t v : {90u, 40u, 0xFFFFu, 0xFFFFu}) PutBE16(out, v);  // size limits
    PutBE16(out, 1);                   // on the Workbench screen
    PutBE32(out, 0), PutBE32(out, 0);  // scrolled to the top left
    return out;
}

}  // namespace

const char* IconKindName(IconKind kind) {
    for (const auto& entry : kKindNames)
        if (entry.kind == kind) return entry.name;
    return "";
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

std::optional<IconType> ParseIconType(const std::string& text) {
    static const char* const names[] = {"disk",    "drawer", "tool", "project",
                                        "garbage", "device", "kick", "appicon"};
    for (int i = 0; i < 8; ++i)
        if (text == names[i]) return IconType(i + 1);
    return std::nullopt;
}

EncodedPictures EncodePictures(const IconRecipe& recipe) {
    const IconKinds kinds = CompleteKinds(recipe.kinds);
    const RgbaImage& picture = recipe.picture;
    if (picture.Empty()) throw ImageError(kErrorEmptyPicture, "The picture has no pixels.");
    const RgbaImage selected = SelectedFrom(recipe);
    const bool hasSelected = !selected.Empty();
    EncodedPictures out;
    out.width = picture.width;
    out.height = picture.height;

    if (Has(kinds, IconKind::Png)) {
        std::vector<PngIconAttribute> tags;
        if (recipe.type == IconType::Tool) tags.push_back({kPngTagStack, kDefaultStack, {}});
        if (!recipe.defaultTool.empty())
            tags.push_back({kPngTagDefaultTool, 0, recipe.defaultTool});
        for (const auto& line : recipe.toolTypes) tags.push_back({kPngTagToolType, 0, line});
        out.pngIcon = EncodePngIcon(picture, hasSelected ? &selected : nullptr, tags);
        return out;
    }

    // Every kind is checked against its limits before any is made, so the message names the
    // first limit the picture goes past.
    if (Has(kinds, IconKind::NewIcon) &&
        (picture.width > kMaxNewIconEncodeSide || picture.height > kMaxNewIconEncodeSide)) {
        throw ImageError(kErrorIconLimit,
                         "A NewIcon picture is at most 93 by 93 pixels; this one has " +
                             std::to_string(picture.width) + " by " +
                             std::to_string(picture.height) + ".");
    }
    if ((Has(kinds, IconKind::Colour) || Has(kinds, IconKind::Argb)) &&
        (picture.width > kMaxColourIconSide || picture.height > kMaxColourIconSide)) {
        throw ImageError(kErrorIconLimit,
                         "A colour icon picture is at most 256 by 256 pixels; this one has " +
                             std::to_string(picture.width) + " by " +
                             std::to_string(picture.height) + ".");
    }

    const int depth =
        std::clamp(recipe.depth.value_or(BitsForColours(int(recipe.palette.Count()))), 1, 8);
    out.classicNormal =
        EncodePlanarImage(MapToPalette(picture, recipe.palette, depth, recipe.dither),
                          picture.width, picture.height, depth);
    if (hasSelected) {
        out.classicSelected =
            EncodePlanarImage(MapToPalette(selected, recipe.palette, depth, recipe.dither),
                              picture.width, picture.height, depth);
        out.highlight = kHighlightImage;
    } else {
        // Backfill keeps the clear surroundings of a drawing from being inverted.
        out.highlight = AnyClear(picture) ? kHighlightBackfill : kHighlightComplement;
    }

    std::vector<const RgbaImage*> pictures = {&picture};
    if (hasSelected) pictures.push_back(&selected);
    std::vector<IndexedImage> reduced;
    if (Has(kinds, IconKind::NewIcon) || Has(kinds, IconKind::Colour))
        reduced = ReduceColours(pictures, std::min(recipe.maxColours, kMaxColourIconColours),
                                recipe.dither);
    if (Has(kinds, IconKind::NewIcon)) {
        out.newIconLines = {kNewIconSeparator, kNewIconMarker};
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

std::vector<std::uint8_t> MakeIcon(const IconRecipe& recipe) {
    EncodedPictures pictures = EncodePictures(recipe);
    if (!pictures.pngIcon.empty()) return std::move(pictures.pngIcon);
    std::vector<std::string> toolTypes = recipe.toolTypes;
    toolTypes.insert(toolTypes.end(), pictures.newIconLines.begin(), pictures.newIconLines.end());
    const bool drawer = HasDrawer(recipe.type);
    const bool selected = !pictures.classicSelected.empty();

    std::vector<std::uint8_t> out;
    PutBE16(out, 0xE310);              // magic
    PutBE16(out, 1);                   // version
    PutBE32(out, 0);                   // next gadget
    PutBE16(out, 0), PutBE16(out, 0);  // left, top
    PutBE16(out, std::uint32_t(pictures.width));
    PutBE16(out, std::uint32_t(pictures.height));
    PutBE16(out, kGadgetImage | pictures.highlight);
    PutBE16(out, kActivation);
    PutBE16(out, kBooleanGadget);
    PutBE32(out, kPresent);                 // the normal image
    PutBE32(out, selected ? kPresent : 0);  // the selected image, exactly when highlighted by it
    PutBE32(out, 0), PutBE32(out, 0), PutBE32(out, 0);  // text, mutual exclude, special info
    PutBE16(out, 0);                                    // gadget id
    PutBE32(out, kRevisionOs2);
    out.push_back(std::uint8_t(recipe.type));
    out.push_back(0);
    PutBE32(out, recipe.defaultTool.empty() ? 0 : kPresent);
    PutBE32(out, toolTypes.empty() ? 0 : kPresent);
    PutBE32(out, kNoPosition), PutBE32(out, kNoPosition);
    PutBE32(out, drawer ? kPresent : 0);
    PutBE32(out, 0);  // tool window
    PutBE32(out,
            recipe.type == IconType::Tool || recipe.type == IconType::Project ? kDefaultStack : 0);
    if (drawer) PutBytes(out, DrawerBlock());
    PutBytes(out, pictures.classicNormal);
    PutBytes(out, pictures.classicSelected);
    if (!recipe.defaultTool.empty()) PutString(out, recipe.defaultTool);
    if (!toolTypes.empty()) {
        PutBE32(out,
                std::uint32_t((toolTypes.size() + 1) * 4));  // one entry each and the closing null
        for (const auto& line : toolTypes) PutString(out, line);
    }
    if (drawer) {
        PutBE32(out, 0);  // drawer flags: as Workbench's default
        PutBE16(out, 0);  // view modes: as Workbench's default
    }
    PutBytes(out, pictures.colourBlock);
    return out;
}

}  // namespace bitloom
