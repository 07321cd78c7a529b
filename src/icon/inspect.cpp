#include <bitloom/inspect.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace bitloom {
namespace {

constexpr std::size_t kIconHeaderSize = 78;
constexpr std::size_t kDrawerBlockSize = 56;
constexpr std::size_t kImageHeaderSize = 20;
// Tooltypes listed at most; a damaged size can announce a billion empty records, and
// a listing that long tells nobody anything.
constexpr std::size_t kMaxListedToolTypes = 10000;

std::uint16_t BE16(const std::uint8_t* p) {
    return std::uint16_t(p[0] << 8 | p[1]);
}
std::uint32_t BE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// Reads a source strictly forward and knows only whether each piece arrived whole; the
// inspection never asks for more than the file holds without noticing.
class SectionReader {
  public:
    explicit SectionReader(IconSource& source) : source_(source) {}

    bool ReadExact(std::uint8_t* out, std::size_t n) {
        std::size_t total = 0;
        while (total < n) {
            const std::size_t got = source_.Read(out + total, n - total);
            if (got == 0) break;
            total += got;
        }
        return total == n;
    }

    bool SkipExact(std::uint64_t n) {
        std::uint64_t skipped = source_.Skip(n);
        if (skipped < n && !source_.Remaining()) {
            // A source that cannot tell its size skips only what it can see; read through.
            std::array<std::uint8_t, 4096> scratch;
            while (skipped < n) {
                const auto step = std::size_t(std::min<std::uint64_t>(scratch.size(), n - skipped));
                const std::size_t got = source_.Read(scratch.data(), step);
                if (got == 0) break;
                skipped += got;
            }
        }
        return skipped == n;
    }

    std::optional<std::uint64_t> Remaining() const { return source_.Remaining(); }

  private:
    IconSource& source_;
};

enum class StringResult { Ok, Missing };

// A string record: a 32-bit length and that many bytes, kept up to the first zero byte and
// at most kMaxInspectedString bytes.
StringResult ReadStringRecord(SectionReader& reader, std::string& text, bool& cut) {
    std::uint8_t lengthBytes[4];
    if (!reader.ReadExact(lengthBytes, sizeof lengthBytes)) return StringResult::Missing;
    const std::uint32_t length = BE32(lengthBytes);
    const std::size_t kept = std::min<std::size_t>(length, kMaxInspectedString);
    text.assign(kept, '\0');
    if (!reader.ReadExact(reinterpret_cast<std::uint8_t*>(text.data()), kept))
        return StringResult::Missing;
    if (!reader.SkipExact(std::uint64_t(length) - kept)) return StringResult::Missing;
    const std::size_t zero = text.find('\0');
    cut = zero == std::string::npos && length > kept;
    if (zero != std::string::npos) text.resize(zero);
    return StringResult::Ok;
}

PlanarImageInfo ParseImageHeader(const std::uint8_t* h) {
    PlanarImageInfo image;
    image.left = BE16(h + 0);
    image.top = BE16(h + 2);
    image.width = BE16(h + 4);
    image.height = BE16(h + 6);
    image.depth = BE16(h + 8);
    image.planePick = h[14];
    image.planeOnOff = h[15];
    // Only planes below the depth whose PlanePick bit is set take room in the file, and
    // only the eight planes that the 8-bit fields can name.
    const unsigned planeCount = std::min<unsigned>(image.depth, 8);
    const unsigned picked =
        unsigned(std::popcount(unsigned(image.planePick) & ((1u << planeCount) - 1u)));
    const std::uint64_t rowBytes = (std::uint64_t(image.width) + 15) / 16 * 2;
    image.planeDataBytes = std::uint64_t(picked) * image.height * rowBytes;
    return image;
}

// One planar image record; false when the file ends inside it.
bool InspectImage(SectionReader& reader, std::optional<PlanarImageInfo>& slot, const char* name,
                  std::vector<std::string>& problems) {
    std::uint8_t header[kImageHeaderSize];
    if (!reader.ReadExact(header, sizeof header)) {
        problems.push_back(std::string("file ends inside the ") + name + " image header");
        return false;
    }
    slot = ParseImageHeader(header);
    slot->complete = reader.SkipExact(slot->planeDataBytes);
    if (!slot->complete) {
        problems.push_back(std::string("file ends inside the ") + name + " image data");
        return false;
    }
    return true;
}

bool InspectDrawer(SectionReader& reader, IconInfo& info) {
    std::uint8_t block[kDrawerBlockSize];
    DrawerInfo drawer;
    drawer.complete = reader.ReadExact(block, sizeof block);
    if (drawer.complete) {
        drawer.left = std::int16_t(BE16(block + 0));
        drawer.top = std::int16_t(BE16(block + 2));
        drawer.width = BE16(block + 4);
        drawer.height = BE16(block + 6);
        drawer.currentX = std::int32_t(BE32(block + 48));
        drawer.currentY = std::int32_t(BE32(block + 52));
    } else {
        info.problems.push_back("file ends inside the drawer block");
    }
    info.drawer = drawer;
    return drawer.complete;
}

// Reads the NewIcon header the way the decoder does: width and height wrap as 8-bit
// numbers, the palette size takes the low 16 bits of the two parts or-ed together.
void ReadNewIconHeader(const std::string& line, NewIconInfo& picture) {
    picture.headerComplete = line.size() >= 9;
    if (!picture.headerComplete) return;
    const auto at = [&](std::size_t i) { return std::uint8_t(line[i]); };
    picture.width = std::uint8_t(at(5) - 0x21);
    picture.height = std::uint8_t(at(6) - 0x21);
    const std::uint32_t upper = std::uint32_t(int(at(7)) - 0x21);
    const std::uint32_t lower = std::uint32_t(int(at(8)) - 0x21);
    picture.paletteSize = int(std::uint16_t((upper << 6) | lower));
    picture.headerValid = picture.width <= 95 && picture.height <= 95 && picture.paletteSize <= 256;
}

// Counts a NewIcon line into its picture; false when the line is no NewIcon line.
bool CountNewIconLine(const std::string& line, IconInfo& info) {
    static constexpr const char* kPrefixes[] = {"IM1=", "IM2="};
    for (const char* prefix : kPrefixes) {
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

bool InspectToolTypes(SectionReader& reader, IconInfo& info) {
    std::uint8_t sizeBytes[4];
    if (!reader.ReadExact(sizeBytes, sizeof sizeBytes)) {
        info.problems.push_back("file ends before the tooltype array");
        return false;
    }
    const std::uint32_t arraySize = BE32(sizeBytes);
    if (arraySize < 4) {
        info.problems.push_back("tooltype array size " + std::to_string(arraySize) +
                                " is too small to hold its end mark");
        return false;
    }
    info.toolTypeRecords = arraySize / 4 - 1;
    std::string text;
    bool limitNoted = false;
    for (std::uint32_t i = 0; i < info.toolTypeRecords; ++i) {
        bool cut = false;
        if (ReadStringRecord(reader, text, cut) == StringResult::Missing) {
            info.problems.push_back("file ends inside tooltype " + std::to_string(i + 1) + " of " +
                                    std::to_string(info.toolTypeRecords));
            return false;
        }
        if (cut)
            info.problems.push_back("tooltype " + std::to_string(i + 1) + " is cut to " +
                                    std::to_string(kMaxInspectedString) + " bytes");
        if (CountNewIconLine(text, info)) continue;
        if (info.toolTypes.size() < kMaxListedToolTypes) {
            info.toolTypes.push_back(text);
        } else if (!limitNoted) {
            info.problems.push_back("only the first " + std::to_string(kMaxListedToolTypes) +
                                    " tooltypes are listed");
            limitNoted = true;
        }
    }
    return true;
}

void InspectTrailingData(SectionReader& reader, IconInfo& info) {
    info.trailingBytes = reader.Remaining().value_or(0);
    std::uint8_t form[12];
    if (info.trailingBytes >= sizeof form && reader.ReadExact(form, sizeof form) &&
        std::memcmp(form, "FORM", 4) == 0) {
        info.trailingForm.assign(reinterpret_cast<const char*>(form + 8), 4);
    }
}

// The 78-byte header; false when the walk cannot go on past it.
bool InspectHeader(SectionReader& reader, IconInfo& info) {
    std::uint8_t header[kIconHeaderSize];
    info.headerComplete = reader.ReadExact(header, sizeof header);
    if (!info.headerComplete) {
        info.problems.push_back("file ends inside the 78-byte icon header");
        return false;
    }
    info.magic = BE16(header + 0);
    info.version = BE16(header + 2);
    if (info.magic != 0xE310) {
        info.problems.push_back("wrong magic number: not an icon file");
        return false;
    }
    if (info.version != 1) {
        info.problems.push_back("unknown version " + std::to_string(info.version));
        return false;
    }
    info.gadgetWidth = BE16(header + 12);
    info.gadgetHeight = BE16(header + 14);
    info.gadgetFlags = BE16(header + 16);
    info.type = header[48];
    info.currentX = std::int32_t(BE32(header + 58));
    info.currentY = std::int32_t(BE32(header + 62));
    info.stackSize = BE32(header + 74);
    info.hasSelectedImage = BE32(header + 26) != 0;
    info.hasDefaultTool = BE32(header + 50) != 0;
    info.hasToolTypes = BE32(header + 54) != 0;
    if (BE32(header + 66) != 0 && !InspectDrawer(reader, info)) return false;
    if (BE32(header + 22) == 0) {
        info.problems.push_back("the header names no first image");
        return false;
    }
    return true;
}

bool InspectSections(SectionReader& reader, IconInfo& info) {
    if (!InspectHeader(reader, info)) return false;
    if (!InspectImage(reader, info.unselectedImage, "unselected", info.problems)) return false;
    if (info.hasSelectedImage &&
        !InspectImage(reader, info.selectedImage, "selected", info.problems))
        return false;
    if (info.hasDefaultTool) {
        std::string tool;
        bool cut = false;
        if (ReadStringRecord(reader, tool, cut) == StringResult::Missing) {
            info.problems.push_back("file ends inside the default tool");
            return false;
        }
        if (cut)
            info.problems.push_back("default tool is cut to " +
                                    std::to_string(kMaxInspectedString) + " bytes");
        info.defaultTool = std::move(tool);
    }
    if (info.hasToolTypes && !InspectToolTypes(reader, info)) return false;
    return true;
}

}  // namespace

const char* IconTypeName(std::uint8_t type) {
    static constexpr const char* kNames[] = {"unknown", "disk",   "drawer", "tool",   "project",
                                             "garbage", "device", "kick",   "appicon"};
    return type < std::size(kNames) ? kNames[type] : "unknown";
}

IconInfo InspectIcon(IconSource& source) {
    IconInfo info;
    info.fileSize = source.Remaining().value_or(0);
    SectionReader reader(source);
    if (InspectSections(reader, info)) InspectTrailingData(reader, info);
    return info;
}

IconInfo InspectIcon(std::span<const std::uint8_t> bytes) {
    const auto source = MemoryIconSource(bytes);
    return InspectIcon(*source);
}

}  // namespace bitloom
