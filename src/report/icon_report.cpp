/*
 * Turns an IconDescription into an ordered JSON object and then into one line of text.
 * DescribeLoad moves the outcome of a load into the description; DescriptionJson writes the path,
 * messages and picture sizes, and merges in what StructureJson says of the file when it was
 * inspected. Helpers that take an optional block give null for a missing one, so the key stays in
 * the report. DescriptionJsonLine prints the object without line breaks and escapes controls the
 * library leaves raw. Keys keep the order in which they are added, so moving a statement here
 * changes the output.
 */
#include <bitloom/icon_report.h>

#include <bitloom/escape.h>
#include <bitloom/render.h>
#include <bitloom/utf8.h>

#include <algorithm>

namespace bitloom {

using json = nlohmann::ordered_json;

namespace {

// The "no position" mark of an icon that Workbench places itself.
constexpr std::int32_t kNoIconPosition = std::int32_t(0x80000000u);

// JSON escapes the C0 controls itself but lets U+0080 to U+009F through as UTF-8, and some
// terminals act on those as they do on ESC. They can only stand inside strings, where
// "\u0080" means the same.
std::string EscapeC1Controls(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        // A lead byte at the very end gets 0 as its neighbour, which fails the range test below,
        // so nothing is read past the text.
        const auto next = at + 1 < text.size() ? static_cast<std::uint8_t>(text[at + 1]) : 0;
        if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
            out += "\\u00" + HexByte(next);
            // Steps over the second byte of the pair, which the escape already stands for.
            ++at;
            continue;
        }
        out += text[at];
    }
    return out;
}

json PictureJson(const PictureSummary& picture) {
    return {{"width", picture.width},
            {"height", picture.height},
            {"source", PictureSourceName(picture.source)}};
}

json PlanarImageJson(const std::optional<PlanarImageInfo>& image) {
    // A missing image is null, which differs from an image that is there but cut short: that one
    // has its numbers and its own "complete" value.
    if (!image) return nullptr;
    return {{"left", image->left},
            {"top", image->top},
            {"width", image->width},
            {"height", image->height},
            {"depth", image->depth},
            {"plane_pick", image->planePick},
            {"plane_on_off", image->planeOnOff},
            {"data_bytes", image->planeDataBytes},
            {"complete", image->complete}};
}

json DrawerJson(const std::optional<DrawerInfo>& drawer) {
    if (!drawer) return nullptr;
    return {{"left", drawer->left},          {"top", drawer->top},
            {"width", drawer->width},        {"height", drawer->height},
            {"current_x", drawer->currentX}, {"current_y", drawer->currentY}};
}

json ColourIconJson(const std::optional<ColourIconInfo>& block) {
    if (!block) return nullptr;
    // Stays null when the block has no face, while the image lists below are still reported.
    json face = nullptr;
    if (block->face) {
        face = {{"width", block->face->width},
                {"height", block->face->height},
                {"frameless", block->face->frameless},
                {"aspect_x", block->face->aspectX},
                {"aspect_y", block->face->aspectY},
                {"max_palette_bytes", block->face->maxPaletteBytes}};
    }
    json images = json::array();
    for (const auto& image : block->images) {
        // With an incomplete header the other fields are not reported, so the entry holds this one
        // flag. It still takes its place in the list, which keeps the positions of later images
        // right.
        if (!image.headerComplete) {
            images.push_back({{"header_complete", false}});
            continue;
        }
        // A null transparent colour means there is none, which keeps it apart from colour number
        // 0.
        images.push_back(
            {{"colours", image.colourCount},
             {"transparent_colour",
              image.hasTransparentColour ? json(image.transparentColour) : json(nullptr)},
             {"has_palette", image.hasPalette},
             {"compressed", image.imageFormat == 1},
             {"depth", image.depth},
             {"image_bytes", image.imageBytes},
             {"palette_bytes", image.paletteBytes}});
    }
    json argb = json::array();
    for (const auto& image : block->argbImages) {
        if (!image.headerComplete) {
            argb.push_back({{"header_complete", false}});
            continue;
        }
        argb.push_back({{"format", image.format}, {"data_bytes", image.dataBytes}});
    }
    return {{"face", std::move(face)}, {"images", std::move(images)}, {"argb", std::move(argb)}};
}

json PngIconJson(const PngIconInfo& icon) {
    json images = json::array();
    for (const auto& image : icon.images) {
        images.push_back({{"width", image.width},
                          {"height", image.height},
                          {"bit_depth", image.bitDepth},
                          {"colour_type", image.colourType},
                          {"bytes", image.size}});
    }
    // Gives the number of attributes, not the attributes themselves.
    return {{"images", std::move(images)}, {"attributes", icon.attributes.size()}};
}

json SizeJson(int width, int height) {
    return {{"width", width}, {"height", height}};
}

// The pictures of each layer with their sizes, as the file describes them.
json LayersJson(const IconInfo& info) {
    json classic = json::array();
    // Unselected comes before selected, but an absent image is skipped, so a list with one size
    // does not tell which of the two it belongs to.
    for (const auto* image : {&info.unselectedImage, &info.selectedImage}) {
        if (*image) classic.push_back(SizeJson((*image)->width, (*image)->height));
    }
    json newIcon = json::array();
    for (const auto& picture : info.newIcons) {
        // A size is listed only when the header was read completely; otherwise width and height
        // would say nothing.
        if (picture.headerComplete) newIcon.push_back(SizeJson(picture.width, picture.height));
    }
    json colour = json::array();
    // The palette and ARGB images take their size from the face, so without one there is nothing
    // to list.
    if (info.colourIcon && info.colourIcon->face) {
        // ARGB images are shown when there are any, else the palette images; at most two.
        const std::size_t count = std::min<std::size_t>(
            2, info.colourIcon->argbImages.empty() ? info.colourIcon->images.size()
                                                   : info.colourIcon->argbImages.size());
        // Each image counted gets the same face size. With no ARGB images and three palette images
        // the count is 2, so the size appears twice.
        for (std::size_t i = 0; i < count; ++i)
            colour.push_back(SizeJson(info.colourIcon->face->width, info.colourIcon->face->height));
    }
    // PNG images carry their own sizes and are not held to two. They follow any sizes from the
    // colour block in the same list.
    if (info.pngIcon) {
        for (const auto& image : info.pngIcon->images)
            colour.push_back(SizeJson(image.width, image.height));
    }
    return {{"classic", std::move(classic)},
            {"newicon", std::move(newIcon)},
            {"colour", std::move(colour)}};
}

// Reports the first picture stored under the given prefix, such as "IM1=", or null when there is
// none. The prefix must include the equals sign to match.
json NewIconJson(const IconInfo& info, const char* prefix) {
    for (const auto& picture : info.newIcons) {
        if (picture.prefix != prefix) continue;
        // These three are reported even when the header is incomplete, so a damaged picture still
        // shows how much data it had.
        json out = {{"lines", picture.lines},
                    {"data_bytes", picture.dataBytes},
                    {"header_valid", picture.headerValid}};
        if (picture.headerComplete) {
            out["width"] = picture.width;
            out["height"] = picture.height;
            out["palette_size"] = picture.paletteSize;
        } else {
            out["width"] = out["height"] = out["palette_size"] = nullptr;
        }
        return out;
    }
    return nullptr;
}

// The default tool and the tooltypes, which DiskObjects and PNG icons both carry.
void AddToolJson(const IconInfo& info, json& out) {
    // Text in the icon is ISO 8859-1 and the JSON library expects UTF-8, so each string is
    // converted before it goes in. Null means no default tool, which is not the same as an empty
    // name.
    out["default_tool"] = info.defaultTool ? json(Latin1ToUtf8(*info.defaultTool)) : json(nullptr);
    json toolTypes = json::array();
    for (const auto& text : info.toolTypes) toolTypes.push_back(Latin1ToUtf8(text));
    out["tooltypes"] = std::move(toolTypes);
    // Comes from the inspection, not from the length of the list just written.
    out["tooltype_count"] = info.toolTypeCount;
}

// The type, position, stack and drawer window, which DiskObjects and PNG icons both carry.
void AddPlaceJson(const IconInfo& info, json& out) {
    out["icon_type"] = IconTypeName(info.type);
    out["icon_type_code"] = info.type;
    // Both coordinates must hold the mark for the position to be null. If only one does, the pair
    // is written as numbers, with the mark showing as -2147483648.
    if (info.currentX == kNoIconPosition && info.currentY == kNoIconPosition) {
        out["position"] = nullptr;
    } else {
        out["position"] = {{"x", info.currentX}, {"y", info.currentY}};
    }
    out["stack_size"] = info.stackSize;
    out["drawer"] = DrawerJson(info.drawer);
}

}  // namespace

// The file size, trailing bytes and problems are written for any file, even one that is neither a
// DiskObject nor a PNG icon. The other keys depend on which of the two was found, so their
// presence tells the kinds apart.
json StructureJson(const IconInfo& info) {
    json out = {{"file_size", info.fileSize}};
    if (info.pngIcon) {
        out["png_icon"] = PngIconJson(*info.pngIcon);
        AddToolJson(info, out);
        AddPlaceJson(info, out);
        out["drawer_flags"] = info.pngDrawerFlags ? json(*info.pngDrawerFlags) : json(nullptr);
    }
    if (info.diskObject) {
        AddPlaceJson(info, out);
        if (info.drawerData2) {
            out["drawer_data2"] = {{"flags", info.drawerData2->flags},
                                   {"view_modes", info.drawerData2->viewModes}};
        } else {
            out["drawer_data2"] = nullptr;
        }
        // The planar images sit in a group of their own. At the top level their names would
        // overwrite the "unselected" and "selected" summaries when DescriptionJson merges this
        // object.
        out["images"] = {{"unselected", PlanarImageJson(info.unselectedImage)},
                         {"selected", PlanarImageJson(info.selectedImage)}};
        AddToolJson(info, out);
        out["newicon"] = {{"IM1", NewIconJson(info, "IM1=")}, {"IM2", NewIconJson(info, "IM2=")}};
        out["tool_window"] = info.toolWindow ? json(Latin1ToUtf8(*info.toolWindow)) : json(nullptr);
        out["colour_icon"] = ColourIconJson(info.colourIcon);
    }
    out["trailing_bytes"] = info.trailingBytes;
    out["problems"] = info.problems;
    return out;
}

// Fills only the fields that come from a load; path, error and structure are left as they were.
// The result is taken by value so that its messages can be moved out.
void DescribeLoad(IconDescription& description, RenderResult result, const Bitmap& unselected,
                  const Bitmap& selected) {
    description.messages = std::move(result.messages);
    description.revision = result.revision;
    description.gadgetFlags = result.gadgetFlags;
    description.unselected = {unselected.Width(), unselected.Height(), result.unselectedSource};
    description.selected = {selected.Width(), selected.Height(), result.selectedSource};
}

json DescriptionJson(const IconDescription& description) {
    json out = {{"path", description.path}};
    // "path" shows bytes that are not UTF-8 as U+FFFD, so two names could read alike; the
    // exact bytes keep them apart.
    if (!IsUtf8(description.path)) out["path_bytes"] = HexBytes(description.path);
    if (!description.error.empty()) out["error"] = description.error;
    json messages = json::array();
    for (const auto& message : description.messages)
        messages.push_back({{"caption", kErrorCaption}, {"text", message.text}});
    out["messages"] = std::move(messages);
    out["unselected"] = PictureJson(description.unselected);
    out["selected"] = PictureJson(description.selected);
    if (description.structure) {
        // Merges the members into the top level, where an equal key would replace the value
        // already written. A new key in StructureJson must therefore not repeat one used above.
        out.update(StructureJson(*description.structure));
        const IconInfo& info = *description.structure;
        if (info.diskObject) {
            out["revision"] = description.revision;
            out["gadget_flags"] = description.gadgetFlags;
            out["highlight"] = HighlightModeName(HighlightFromFlags(description.gadgetFlags));
            // Without an unselected planar image the palette is chosen for depth 0.
            const int depth = info.unselectedImage ? info.unselectedImage->depth : 0;
            out["auto_palette"] =
                PaletteNameText(ChoosePalette(PaletteName::Auto, description.revision, depth));
        }
        out["layers"] = LayersJson(info);
    }
    return out;
}

std::string DescriptionJsonLine(const IconDescription& description) {
    // The escaping must follow dump: done earlier, dump would escape the new backslashes again and
    // show them as text. The -1 keeps the output on one line, false leaves other characters as
    // UTF-8, and the replace handler puts U+FFFD for malformed bytes where the default would
    // throw.
    return EscapeC1Controls(
               DescriptionJson(description).dump(-1, ' ', false, json::error_handler_t::replace)) +
           "\n";
}

}  // namespace bitloom
