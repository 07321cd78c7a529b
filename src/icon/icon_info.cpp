#include <bitloom/icon_info.h>

#include "colour_icon.h"
#include "icon_layout.h"
#include "structure_walk.h"

#include <algorithm>
#include <string_view>

namespace bitloom {
namespace {

using detail::BigEndian16;
using detail::BigEndian32;
namespace disk_object = detail::disk_object;
namespace drawer_data = detail::drawer_data;
namespace image_header = detail::image_header;
namespace newicon = detail::newicon;

// The image record at offset, when its header is in the file. Its plane data is counted by
// the rule the structure walk found the file to follow: every plane up to the depth, or only
// the planes PlanePick names.
std::optional<PlanarImageInfo> ReadImage(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                         bool planesByDepth) {
    if (offset == 0 || offset > bytes.size() || bytes.size() - offset < image_header::kSize)
        return std::nullopt;
    PlanarImageInfo image;
    static_cast<PlanarImageHeader&>(image) = detail::ReadImageHeader(bytes.data() + offset);
    image.offset = offset;
    image.planeDataBytes = detail::PlaneDataBytes(image, planesByDepth);
    image.complete = image.planeDataBytes <= bytes.size() - offset - image_header::kSize;
    return image;
}

DrawerInfo ReadDrawer(const std::uint8_t* block) {
    DrawerInfo drawer;
    drawer.left = std::int16_t(BigEndian16(block + drawer_data::kLeftAt));
    drawer.top = std::int16_t(BigEndian16(block + drawer_data::kTopAt));
    drawer.width = BigEndian16(block + drawer_data::kWidthAt);
    drawer.height = BigEndian16(block + drawer_data::kHeightAt);
    drawer.currentX = std::int32_t(BigEndian32(block + drawer_data::kCurrentXAt));
    drawer.currentY = std::int32_t(BigEndian32(block + drawer_data::kCurrentYAt));
    return drawer;
}

// The NewIcon header as the decoder reads it, so the report and the loading sequence agree on
// whether it is valid.
void ReadNewIconHeader(std::string_view line, NewIconInfo& picture) {
    const detail::NewIconHeader header = detail::ParseNewIconHeader(line);
    picture.headerComplete = header.fault != detail::NewIconHeaderFault::TooShort;
    picture.width = header.width;
    picture.height = header.height;
    picture.paletteSize = header.paletteSize;
    picture.headerValid = header.fault == detail::NewIconHeaderFault::None;
}

// Counts a NewIcon line into its picture; false when the line is no NewIcon line.
bool CountNewIconLine(std::string_view line, IconInfo& info) {
    for (const char* prefix : {"IM1=", "IM2="}) {
        if (line.compare(0, newicon::kPrefixLength, prefix) != 0) continue;
        auto it = std::find_if(info.newIcons.begin(), info.newIcons.end(),
                               [&](const NewIconInfo& n) { return n.prefix == prefix; });
        if (it == info.newIcons.end()) {
            NewIconInfo picture;
            picture.prefix = prefix;
            ReadNewIconHeader(line, picture);
            it = info.newIcons.insert(info.newIcons.end(), picture);
        }
        ++it->lines;
        it->dataBytes += line.size() - newicon::kPrefixLength;
        return true;
    }
    return false;
}

// Sorts the tooltypes into the report as they are read: NewIcon lines are counted into their
// pictures, the others listed up to the limit. Nothing holds them all at once.
class ToolTypeSorter {
public:
    explicit ToolTypeSorter(IconInfo& info) : info_(info) {}

    void Add(std::string_view text) {
        ++info_.toolTypeCount;
        if (CountNewIconLine(text, info_)) return;
        if (info_.toolTypes.size() < kMaxListedToolTypes)
            info_.toolTypes.emplace_back(text);
        else
            limitReached_ = true;
    }

    // After the walk, so the limit stands after the problems the walk found.
    void Finish() {
        if (limitReached_)
            info_.problems.push_back("only the first " + std::to_string(kMaxListedToolTypes) +
                                     " tooltypes are listed");
        // NewIcon pictures in their fixed order, whichever line came first.
        std::sort(info_.newIcons.begin(), info_.newIcons.end(),
                  [](const NewIconInfo& a, const NewIconInfo& b) { return a.prefix < b.prefix; });
    }

private:
    IconInfo& info_;
    bool limitReached_ = false;
};

// The header fields; false when the file is no DiskObject.
bool ReadHeader(std::span<const std::uint8_t> bytes, IconInfo& info) {
    using namespace disk_object;
    if (bytes.size() >= kVersionAt + sizeof(std::uint16_t)) {
        info.magic = BigEndian16(bytes.data() + kMagicAt);
        info.version = BigEndian16(bytes.data() + kVersionAt);
    }
    info.diskObject = bytes.size() >= kSize && detail::IsDiskObject(info.magic, info.version);
    if (!info.diskObject) return false;
    const std::uint8_t* header = bytes.data();
    info.type = header[kTypeAt];
    info.currentX = std::int32_t(BigEndian32(header + kCurrentXAt));
    info.currentY = std::int32_t(BigEndian32(header + kCurrentYAt));
    info.stackSize = BigEndian32(header + kStackSizeAt);
    if (detail::ReadSections(header).drawer && bytes.size() >= kSize + drawer_data::kSize)
        info.drawer = ReadDrawer(header + kSize);
    return true;
}

// What the numbers of a PNG icon's attribute chunk say, where a DiskObject's header says it:
// without a tag, a project with no position, as a reader takes it; a later tag replaces an
// earlier one.
void ReadPngAttributes(const PngIconInfo& png, IconInfo& info) {
    namespace tag = detail::png_icon::tag;
    info.type = 4;
    info.currentX = info.currentY = std::int32_t(0x80000000u);
    for (const auto& attribute : png.attributes) {
        if (attribute.text) continue;
        const std::uint32_t v = attribute.value;
        if (detail::png_icon::IsDrawerTag(attribute.tag) && !info.drawer)
            info.drawer = DrawerInfo{};
        switch (attribute.tag) {
            case tag::kType:
                info.type = std::uint8_t(v);
                break;
            case tag::kIconX:
                info.currentX = std::int32_t(v);
                break;
            case tag::kIconY:
                info.currentY = std::int32_t(v);
                break;
            case tag::kStackSize:
                info.stackSize = v;
                break;
            case tag::kDrawerLeft:
                info.drawer->left = std::int16_t(v);
                break;
            case tag::kDrawerTop:
                info.drawer->top = std::int16_t(v);
                break;
            case tag::kDrawerWidth:
                info.drawer->width = std::uint16_t(v);
                break;
            case tag::kDrawerHeight:
                info.drawer->height = std::uint16_t(v);
                break;
            case tag::kDrawerScrollX:
                info.drawer->currentX = std::int32_t(v);
                break;
            case tag::kDrawerScrollY:
                info.drawer->currentY = std::int32_t(v);
                break;
            case tag::kDrawerFlags:
                info.pngDrawerFlags = v;
                break;
            default:
                break;
        }
    }
}

}  // namespace

const char* IconTypeName(std::uint8_t type) {
    static constexpr const char* kNames[] = {"unknown", "disk",   "drawer", "tool",   "project",
                                             "garbage", "device", "kick",   "appicon"};
    return type < std::size(kNames) ? kNames[type] : "unknown";
}

bool LooksLikeIconFile(std::span<const std::uint8_t> head) noexcept {
    if (head.size() >= disk_object::kMagicAt + sizeof(std::uint16_t) &&
        BigEndian16(head.data() + disk_object::kMagicAt) == disk_object::kMagic)
        return true;
    if (!StartsWithPngSignature(head)) return false;
    constexpr std::string_view chunk = detail::png_icon::kAttributeChunk;
    return std::search(head.begin() + kPngSignature.size(), head.end(), chunk.begin(), chunk.end(),
                       [](std::uint8_t a, char b) { return a == std::uint8_t(b); }) != head.end();
}

IconInfo InspectIcon(std::span<const std::uint8_t> bytes) {
    IconInfo info;
    info.fileSize = bytes.size();
    if (StartsWithPngSignature(bytes)) {
        info.pngIcon = WalkPngIcon(bytes);
        if (!info.pngIcon->problem.empty()) info.problems.push_back(info.pngIcon->problem);
        // The default tool and tooltypes of a PNG icon are attributes of its "icOn" chunk.
        ToolTypeSorter toolTypes(info);
        for (const auto& attribute : info.pngIcon->attributes) {
            if (!attribute.text) continue;
            if (attribute.tag == kPngIconDefaultToolTag) {
                info.defaultTool = attribute.text;  // a later one replaces an earlier one
            } else {
                toolTypes.Add(*attribute.text);
            }
        }
        toolTypes.Finish();
        ReadPngAttributes(*info.pngIcon, info);
        info.trailingBytes = info.pngIcon->trailingBytes;
        return info;
    }
    ToolTypeSorter toolTypes(info);
    const IconStructure structure =
        WalkIconStructure(bytes, [&toolTypes](std::string_view text) { toolTypes.Add(text); });
    if (!structure.problem.empty()) info.problems.push_back(structure.problem);
    if (!ReadHeader(bytes, info)) return info;

    const bool hasSelected = detail::ReadSections(bytes.data()).selectedImage;
    info.unselectedImage =
        ReadImage(bytes, structure.unselectedImageOffset, structure.planeDataByDepth);
    if (hasSelected)
        info.selectedImage =
            ReadImage(bytes, structure.selectedImageOffset, structure.planeDataByDepth);
    info.defaultTool = structure.defaultTool;
    toolTypes.Finish();
    info.toolWindow = structure.toolWindow;
    info.drawerData2 = structure.drawerData2;
    info.colourIcon = structure.colourIcon;
    if (info.colourIcon && !info.colourIcon->problem.empty())
        info.problems.push_back(info.colourIcon->problem);
    info.trailingBytes = structure.trailingBytes;
    return info;
}

}  // namespace bitloom
