#include <bitloom/icon_info.h>

#include <algorithm>
#include <bit>

namespace bitloom {
namespace {

constexpr std::size_t kIconHeaderSize = 78;
constexpr std::size_t kDrawerBlockSize = 56;
constexpr std::size_t kImageHeaderSize = 20;

std::uint16_t BE16(const std::uint8_t* p) {
    return std::uint16_t(p[0] << 8 | p[1]);
}
std::uint32_t BE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// The image record at offset, when its header is in the file. Its plane data is counted by
// the rule the structure walk found the file to follow: every plane up to the depth, or only
// the planes PlanePick names.
std::optional<PlanarImageInfo> ReadImage(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                         bool planesByDepth) {
    if (offset == 0 || offset > bytes.size() || bytes.size() - offset < kImageHeaderSize)
        return std::nullopt;
    const std::uint8_t* h = bytes.data() + offset;
    PlanarImageInfo image;
    image.offset = offset;
    image.left = BE16(h + 0);
    image.top = BE16(h + 2);
    image.width = BE16(h + 4);
    image.height = BE16(h + 6);
    image.depth = BE16(h + 8);
    image.planePick = h[14];
    image.planeOnOff = h[15];
    std::uint64_t planes = image.depth;
    if (!planesByDepth) {
        const unsigned named = std::min<unsigned>(image.depth, 8);
        planes = unsigned(std::popcount(unsigned(image.planePick) & ((1u << named) - 1u)));
    }
    const std::uint64_t rowBytes = (std::uint64_t(image.width) + 15) / 16 * 2;
    image.planeDataBytes = planes * image.height * rowBytes;
    image.complete = image.planeDataBytes <= bytes.size() - offset - kImageHeaderSize;
    return image;
}

DrawerInfo ReadDrawer(const std::uint8_t* block) {
    DrawerInfo drawer;
    drawer.left = std::int16_t(BE16(block + 0));
    drawer.top = std::int16_t(BE16(block + 2));
    drawer.width = BE16(block + 4);
    drawer.height = BE16(block + 6);
    drawer.currentX = std::int32_t(BE32(block + 48));
    drawer.currentY = std::int32_t(BE32(block + 52));
    return drawer;
}

// Reads the NewIcon header the way the decoder does: width and height wrap as 8-bit
// numbers, the palette size takes the low 16 bits of its two parts or-ed together.
void ReadNewIconHeader(const std::string& line, NewIconInfo& picture) {
    picture.headerComplete = line.size() >= 9;
    if (!picture.headerComplete) return;
    const auto at = [&](std::size_t i) { return std::uint8_t(line[i]); };
    picture.width = std::uint8_t(at(5) - 0x21);
    picture.height = std::uint8_t(at(6) - 0x21);
    const std::uint32_t upper = std::uint32_t(int(at(7)) - 0x21);
    const std::uint32_t lower = std::uint32_t(int(at(8)) - 0x21);
    picture.paletteSize = int(std::uint16_t((upper << 6) | lower));
    picture.headerValid = picture.width <= 95 && picture.height <= 95 && picture.paletteSize <= 512;
}

// Counts a NewIcon line into its picture; false when the line is no NewIcon line.
bool CountNewIconLine(const std::string& line, IconInfo& info) {
    for (const char* prefix : {"IM1=", "IM2="}) {
        if (line.compare(0, 4, prefix) != 0) continue;
        auto it = std::find_if(info.newIcons.begin(), info.newIcons.end(),
                               [&](const NewIconInfo& n) { return n.prefix == prefix; });
        if (it == info.newIcons.end()) {
            NewIconInfo picture;
            picture.prefix = prefix;
            ReadNewIconHeader(line, picture);
            it = info.newIcons.insert(info.newIcons.end(), picture);
        }
        ++it->lines;
        it->dataBytes += line.size() - 4;
        return true;
    }
    return false;
}

void SortToolTypes(const std::vector<std::string>& toolTypes, IconInfo& info) {
    info.toolTypeCount = toolTypes.size();
    bool limitNoted = false;
    for (const auto& text : toolTypes) {
        if (CountNewIconLine(text, info)) continue;
        if (info.toolTypes.size() < kMaxListedToolTypes) {
            info.toolTypes.push_back(text);
        } else if (!limitNoted) {
            info.problems.push_back("only the first " + std::to_string(kMaxListedToolTypes) +
                                    " tooltypes are listed");
            limitNoted = true;
        }
    }
    // NewIcon pictures in their fixed order, whichever line came first.
    std::sort(info.newIcons.begin(), info.newIcons.end(),
              [](const NewIconInfo& a, const NewIconInfo& b) { return a.prefix < b.prefix; });
}

// The header fields; false when the file is no DiskObject.
bool ReadHeader(std::span<const std::uint8_t> bytes, IconInfo& info) {
    if (bytes.size() >= 4) {
        info.magic = BE16(bytes.data());
        info.version = BE16(bytes.data() + 2);
    }
    info.diskObject = bytes.size() >= kIconHeaderSize && info.magic == 0xE310 && info.version == 1;
    if (!info.diskObject) return false;
    const std::uint8_t* header = bytes.data();
    info.type = header[48];
    info.currentX = std::int32_t(BE32(header + 58));
    info.currentY = std::int32_t(BE32(header + 62));
    info.stackSize = BE32(header + 74);
    if (BE32(header + 66) != 0 && bytes.size() >= kIconHeaderSize + kDrawerBlockSize)
        info.drawer = ReadDrawer(header + kIconHeaderSize);
    return true;
}

}  // namespace

const char* IconTypeName(std::uint8_t type) {
    static constexpr const char* kNames[] = {"unknown", "disk",   "drawer", "tool",   "project",
                                             "garbage", "device", "kick",   "appicon"};
    return type < std::size(kNames) ? kNames[type] : "unknown";
}

IconInfo InspectIcon(std::span<const std::uint8_t> bytes) {
    IconInfo info;
    info.fileSize = bytes.size();
    if (StartsWithPngSignature(bytes)) {
        info.pngIcon = WalkPngIcon(bytes);
        if (!info.pngIcon->problem.empty()) info.problems.push_back(info.pngIcon->problem);
        // The default tool and tooltypes of a PNG icon are attributes of its "icOn" chunk.
        std::vector<std::string> toolTypes;
        for (const auto& attribute : info.pngIcon->attributes) {
            if (!attribute.text) continue;
            if (attribute.tag == kPngIconDefaultToolTag) {
                info.defaultTool = attribute.text;  // a later one replaces an earlier one
            } else {
                toolTypes.push_back(*attribute.text);
            }
        }
        SortToolTypes(toolTypes, info);
        info.trailingBytes = info.pngIcon->trailingBytes;
        return info;
    }
    const IconStructure structure = WalkIconStructure(bytes);
    if (!structure.problem.empty()) info.problems.push_back(structure.problem);
    if (!ReadHeader(bytes, info)) return info;

    const bool hasSelected = BE32(bytes.data() + 26) != 0;
    info.unselectedImage =
        ReadImage(bytes, structure.unselectedImageOffset, structure.planeDataByDepth);
    if (hasSelected)
        info.selectedImage =
            ReadImage(bytes, structure.selectedImageOffset, structure.planeDataByDepth);
    info.defaultTool = structure.defaultTool;
    SortToolTypes(structure.toolTypes, info);
    info.toolWindow = structure.toolWindow;
    info.drawerData2 = structure.drawerData2;
    info.colourIcon = structure.colourIcon;
    if (info.colourIcon && !info.colourIcon->problem.empty())
        info.problems.push_back(info.colourIcon->problem);
    info.trailingBytes = structure.trailingBytes;
    return info;
}

}  // namespace bitloom
