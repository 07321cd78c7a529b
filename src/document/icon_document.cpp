/*
 * Holds an Amiga icon as the pieces of bytes it was read from and changes just the piece an edit
 * concerns, so that Write can join the pieces again in file order. Two layouts share the class,
 * and kind_ picks the branch: a DiskObject with its header, drawer blocks, images and strings, or
 * a PNG icon split around one attribute chunk. Copies taken at reading lie beside the current
 * pieces, so an edit taken back can restore the original bytes. Tooltype edits fetch a list of
 * entries, change it and hand it to SetToolTypeEntries; edits of a PNG icon's tags change a copy
 * and hand it to SetTags, which rebuilds the chunk.
 */
#include <bitloom/icon_document.h>

#include "colour_icon.h"
#include "icon_layout.h"
#include "structure_walk.h"

#include <bitloom/icon_info.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace bitloom {

using detail::BigEndian16;
using detail::BigEndian32;
namespace disk_object = detail::disk_object;
namespace drawer_data = detail::drawer_data;
namespace drawer_data2 = detail::drawer_data2;

// One tooltype of an edit in progress: its text, and which tooltype of the icon it is still
// unchanged (an index into the icon's tooltypes in order), so that its bytes are kept.
struct IconDocument::ToolTypeEntry {
    std::string text;
    // Counts tooltypes as ToolTypes lists them, so it holds just until the list is next changed.
    // Empty for a text that is new or changed, which then gets bytes made from text.
    std::optional<std::size_t> from;
    bool newIcon = false;  // a line of a NewIcon picture, which no tooltype edit touches
};

namespace {

using Bytes = std::vector<std::uint8_t>;

// Header pointers only say whether a section is there; this one marks a section the
// document adds.
constexpr std::uint32_t kPresent = 0x00000001;

// Gadget flags: the highlight mode in the low two bits.
constexpr std::uint16_t kHighlightBits = 0x0003;
// Its value is zero, so setting it means clearing kHighlightBits first; or-ing it in changes
// nothing.
constexpr std::uint16_t kHighlightComplement = 0x0000;
constexpr std::uint16_t kHighlightImage = 0x0002;
// A new icon's gadget: drawn from an image, answering when released and pressed, a button.
constexpr std::uint16_t kGadgetImage = 0x0004;
constexpr std::uint16_t kActivation = 0x0003;
constexpr std::uint16_t kBooleanGadget = 0x0001;
// The stack icon.library gives a new tool or project.
constexpr std::uint32_t kNewStack = 4096;

// The drawer block Workbench gives a new drawer: its window at 50,50, 400 by 100 pixels, the
// window flags and limits of a drawer window on the Workbench screen, scrolled to 0,0.
constexpr std::array<std::uint8_t, drawer_data::kSize> kNewDrawer = {
    0x00, 0x32, 0x00, 0x32, 0x01, 0x90, 0x00, 0x64, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
    0x02, 0x40, 0x02, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5A, 0x00, 0x28,
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// A new drawer's second block: show what the Workbench's settings say, in its view mode.
constexpr std::array<std::uint8_t, drawer_data2::kSize> kNewDrawer2 = {0, 0, 0, 0, 0, 0};

// --- the tags of a PNG icon's attribute chunk ---
namespace tag {
using namespace detail::png_icon::tag;
constexpr std::uint32_t kDefaultTool = kPngIconDefaultToolTag;
constexpr std::uint32_t kToolType = kPngIconToolTypeTag;
}  // namespace tag
using detail::png_icon::IsDrawerTag;

// Tells the tags followed by a zero-ended string from those followed by a four-byte number.
// ReadTags finds the start of the next tag by this answer, so a string tag missing here would put
// the reading of what follows out of step.
bool IsStringTag(std::uint32_t t) {
    return t == tag::kDefaultTool || t == tag::kToolType;
}

void PutBE16(std::uint8_t* at, std::uint16_t v) {
    at[0] = std::uint8_t(v >> 8);
    at[1] = std::uint8_t(v);
}
// Highest byte first: the shifts run 24, 16, 8, 0, so 4096 becomes 00 00 10 00.
void PutBE32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(v >> (24 - 8 * i));
}
// The place is kept as an index and the pointer taken after the resize, which may move the buffer.
void AppendBE32(Bytes& out, std::uint32_t v) {
    const std::size_t at = out.size();
    out.resize(at + 4);
    PutBE32(out.data() + at, v);
}
void Append(Bytes& out, std::span<const std::uint8_t> more) {
    out.insert(out.end(), more.begin(), more.end());
}
// Copies the bytes from `from` up to but without `to`. The bounds are not tested here: callers
// must pass from <= to <= the size, which the readers take from a finished walk.
Bytes Slice(std::span<const std::uint8_t> bytes, std::uint64_t from, std::uint64_t to) {
    return Bytes(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(to));
}

// --- tooltype keys, matched as Workbench matches them: without regard to case ---

unsigned char FoldCase(unsigned char c) {
    // Small and capital letters lie 0x20 apart in both ranges: 'a' (0x61) becomes 'A' (0x41), and
    // 0xE4 becomes 0xC4.
    if (c >= 'a' && c <= 'z') return c - 0x20;
    // Latin-1 letters; 0xF7 is the division sign, 0xFF has no capital there.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    return c;
}
// The sizes are compared first because std::equal with three iterators reads as many characters
// from b as a has.
bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldCase(static_cast<unsigned char>(x)) ==
                      FoldCase(static_cast<unsigned char>(y));
           });
}
// "PRI=5" gives "PRI". Without a '=' find returns npos and the whole text is the key. A disabled
// "(PRI=5)" gives "(PRI", so it does not match the key "PRI" by itself.
std::string_view KeyOf(std::string_view text) {
    return text.substr(0, text.find('='));
}

// The text inside "(...)" of a disabled tooltype, or nothing.
std::optional<std::string_view> DisabledText(std::string_view text) {
    // The size test also keeps front() and back() off an empty text. "()" gives an empty inner
    // text, which is not the same as nothing.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        return text.substr(1, text.size() - 2);
    return std::nullopt;
}

// Which tooltypes belong to a NewIcon: the picture lines, the marker and the " " line just
// before the marker.
std::vector<bool> NewIconLines(const std::vector<std::string>& texts) {
    // One flag per text, at the same index. The texts "A", the spacer, the marker and "IM1=x" give
    // false, true, true, true.
    std::vector<bool> marked(texts.size(), false);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (IsNewIconPictureLine(texts[i])) marked[i] = true;
        if (texts[i] == kNewIconMarker) {
            marked[i] = true;
            // A spacer line anywhere else stays a tooltype of the user, so it is marked by its
            // place and not by its text alone.
            if (i > 0 && texts[i - 1] == kNewIconSpacer) marked[i - 1] = true;
        }
    }
    return marked;
}

// Where new tooltypes go: before the first NewIcon line, or at the end.
template <typename Entry>
std::size_t FirstNewIconLine(const std::vector<Entry>& entries) {
    // Without a NewIcon line the result is the list's size, which is still a valid place to insert
    // at.
    return std::size_t(
        std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.newIcon; }) -
        entries.begin());
}

// What the document says of a file it cannot read, and of an edit the icon cannot take.
Error BadIcon(std::string message) {
    return {ErrorCode::BadData, std::move(message)};
}
// The setters return this before they change a member, so a refused edit leaves the document as it
// was.
Error Refused(std::string message) {
    return {ErrorCode::Refused, std::move(message)};
}

// Why a classic icon cannot take a view or show setting.
Error NoViewSettings(bool hasDrawer) {
    return Refused(hasDrawer ? "the icon keeps no view settings (it was written before OS 2)"
                             : "the icon has no drawer window");
}

// Keeps out names that could not be found again: KeyOf would cut the name at a '=', and a leading
// '(' belongs to the form of a disabled tooltype. The empty name is refused first, as front()
// needs a character.
Result<void> CheckKey(std::string_view key) {
    if (key.empty()) return Refused("a tooltype needs a name");
    if (key.find('=') != std::string_view::npos)
        return Refused("a tooltype's name cannot hold \"=\"");
    if (key.front() == '(') return Refused("a tooltype's name cannot start with \"(\"");
    return {};
}

// Takes the whole text, name and value together. A zero byte would end the text early when
// StringRecord::Text or ReadTags reads it back.
Result<void> CheckToolTypeText(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return Refused("a tooltype cannot hold a zero byte");
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return Refused("a tooltype cannot hold a line break");
    // Such a text would be marked by NewIconLines from then on and be out of reach of the tooltype
    // edits that follow.
    if (IsNewIconPictureLine(text) || text == kNewIconMarker)
        return Refused("\"" + std::string(text.substr(0, 4)) +
                       "\" tooltypes hold a NewIcon picture and are not edited");
    return {};
}

// --- PNG streams ---

struct PngChunk {
    std::size_t offset = 0;  // of its length field
    // The 12 are the length, the type and the CRC, four bytes each.
    std::size_t size = 0;    // 12 + its data
    std::string type;
};

// The chunks of one PNG stream that starts at `at`; nothing when it is cut short.
std::optional<std::vector<PngChunk>> PngChunks(std::span<const std::uint8_t> bytes,
                                               std::size_t at) {
    std::vector<PngChunk> chunks;
    // The signature is stepped over and not checked, so the caller must know that a PNG stream
    // starts at `at`.
    detail::ByteCursor cursor(bytes, at + kPngSignature.size());
    for (;;) {
        PngChunk chunk;
        chunk.offset = cursor.Position();
        const auto length = cursor.BE32();
        const auto type = length ? cursor.Take(4) : std::nullopt;
        // Skips the data and the four bytes of CRC. The sum is made in 64 bits: a length of
        // 0xFFFFFFFF plus 4 would wrap to 3 in 32 bits and the walk would go on inside the chunk.
        if (!type || !cursor.Skip(std::uint64_t(*length) + 4)) return std::nullopt;
        chunk.size = cursor.Position() - chunk.offset;
        chunk.type.assign(type->begin(), type->end());
        chunks.push_back(chunk);
        // The one successful way out, so a returned list is never empty and its last chunk is
        // IEND. Callers use back() on the strength of that. Bytes after IEND are not looked at.
        if (chunk.type == "IEND") return chunks;
    }
}

// The tags of an attribute chunk's data, as the reader reads them; `tail` gets the bytes at
// the end that hold no whole tag.
std::vector<PngIconTag> ReadTags(std::span<const std::uint8_t> data, Bytes& tail) {
    std::vector<PngIconTag> tags;
    detail::ByteCursor cursor(data);
    // Fewer than four bytes cannot hold a tag and are left for the tail.
    while (cursor.Remaining() >= 4) {
        const std::size_t start = cursor.Position();
        PngIconTag t;
        t.tag = *cursor.BE32();
        if (IsStringTag(t.tag)) {
            const auto rest = data.subspan(cursor.Position());
            const auto* begin = reinterpret_cast<const char*>(rest.data());
            // The search for the closing zero stops at the end of the data, so a string without
            // one is not read past the chunk.
            const std::size_t length = strnlen(begin, rest.size());
            // A string without its closing zero ends at the chunk's end, as the reader reads it.
            t.text = std::string(begin, length);
            // Steps over the string and its zero: "abc" with a zero takes 4 bytes. Without the
            // zero the limit is the 3 bytes that are left.
            cursor.Skip(std::min(length + 1, rest.size()));
        } else {
            const auto value = cursor.BE32();
            if (!value) {
                // The tag is there but its number is cut short. Going back to the tag's start puts
                // both into the tail, so they are written again as they were.
                cursor = detail::ByteCursor(data, start);
                break;
            }
            t.value = *value;
        }
        tags.push_back(std::move(t));
    }
    // At most seven bytes: a whole tag with up to three bytes of its number.
    tail = Slice(data, cursor.Position(), data.size());
    return tags;
}

// Builds length, type, tags, tail and CRC. A single number tag makes 8 bytes of data and a chunk
// of 20 bytes; no tags and no tail still make a chunk of 12.
Bytes EncodeTagChunk(const std::vector<PngIconTag>& tags, std::span<const std::uint8_t> tail) {
    // Room for the length and the type. The length is filled in at the end, when the size of the
    // data is known.
    Bytes chunk(8);
    std::memcpy(chunk.data() + 4, detail::png_icon::kAttributeChunk.data(), 4);
    for (const auto& t : tags) {
        AppendBE32(chunk, t.tag);
        // The entry's text decides the form, not its tag number. A string that was read without
        // its closing zero gets one here.
        if (t.text) {
            chunk.insert(chunk.end(), t.text->begin(), t.text->end());
            chunk.push_back(0);
        } else {
            AppendBE32(chunk, t.value);
        }
    }
    Append(chunk, tail);
    // Must come before the CRC is appended, since the length counts just the data: the 8 bytes
    // taken off are the length and type fields.
    PutBE32(chunk.data(), std::uint32_t(chunk.size() - 8));
    // The CRC covers the chunk's type and data, not its length.
    const auto crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(chunk.size() - 4));
    AppendBE32(chunk, std::uint32_t(crc));
    return chunk;
}

// Where a new tag goes: where the icon had it when read, so that an edit undone gives the
// chunk back; else where `fallback` says.
std::size_t InsertionPoint(const std::vector<PngIconTag>& tags, std::uint32_t t,
                           const std::vector<PngIconTag>& read, std::size_t fallback) {
    const auto was =
        std::find_if(read.begin(), read.end(), [t](const PngIconTag& x) { return x.tag == t; });
    // The index belongs to the list as read, and the current one may be shorter: a tag that was at
    // 5 goes to the end of a list of 3.
    if (was != read.end()) return std::min(std::size_t(was - read.begin()), tags.size());
    return fallback;
}

// Changes a number already there or inserts a new one. It works on the caller's copy of the tags;
// nothing reaches the icon until SetTags gets that copy.
void SetTagValue(std::vector<PngIconTag>& tags, std::uint32_t t, std::uint32_t value,
                 const std::vector<PngIconTag>& read) {
    // The later of two tags alike is the one a reader keeps.
    for (auto it = tags.rbegin(); it != tags.rend(); ++it) {
        // An entry with text is passed over even when its tag matches, because its value field is
        // not what gets written.
        if (it->tag == t && !it->text) {
            it->value = value;
            return;
        }
    }
    // New numbers go before the strings, where icon.library writes them.
    const auto firstString = std::find_if(tags.begin(), tags.end(),
                                          [](const PngIconTag& x) { return IsStringTag(x.tag); });
    const std::size_t at = InsertionPoint(tags, t, read, std::size_t(firstString - tags.begin()));
    tags.insert(tags.begin() + std::ptrdiff_t(at), PngIconTag{t, value, std::nullopt});
}

void RemoveTags(std::vector<PngIconTag>& tags, bool (*which)(std::uint32_t)) {
    std::erase_if(tags, [which](const PngIconTag& t) { return which(t.tag); });
}

}  // namespace

// --- small public helpers ---

std::optional<IconType> IconTypeFromName(std::string_view name) {
    // Tries the codes from Disk to AppIcon against IconTypeName, so no second table of names has
    // to be kept in step here. The name must match exactly, case included.
    for (int code = int(IconType::Disk); code <= int(IconType::AppIcon); ++code)
        if (name == IconTypeName(std::uint8_t(code))) return IconType(code);
    return std::nullopt;
}

// Decides whether SetType adds or removes the drawer parts, and whether a PNG icon without drawer
// tags still counts as having a drawer.
bool IconTypeHasDrawer(IconType type) {
    return type == IconType::Disk || type == IconType::Drawer || type == IconType::Garbage;
}

// DrawerView::Default has no name in this table, so no text leads to it.
std::optional<DrawerView> DrawerViewFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, DrawerView> kNames[] = {
        {"icons", DrawerView::Icons},
        {"name", DrawerView::Name},
        {"date", DrawerView::Date},
        {"size", DrawerView::Size},
        {"type", DrawerView::Type}};
    for (const auto& [text, view] : kNames)
        if (name == text) return view;
    return std::nullopt;
}

std::optional<DrawerShow> DrawerShowFromName(std::string_view name) {
    if (name == "all") return DrawerShow::All;
    if (name == "icons") return DrawerShow::Icons;
    return std::nullopt;
}

bool IsNewIconPictureLine(std::string_view text) {
    return text.starts_with("IM1=") || text.starts_with("IM2=");
}

// Too few bytes for a header give an empty one instead of a read past the end.
PlanarImageHeader PlanarImageRecord::Header() const {
    if (bytes.size() < detail::image_header::kSize) return {};
    return detail::ReadImageHeader(bytes.data());
}

// A record is a length field, the text and a closing zero. The text ends at the first zero or at
// the end of the record, and a record of the length field alone gives an empty text.
std::string StringRecord::Text() const {
    if (bytes.size() <= detail::kStringLengthSize) return {};
    const auto* begin = reinterpret_cast<const char*>(bytes.data() + detail::kStringLengthSize);
    return std::string(begin, strnlen(begin, bytes.size() - detail::kStringLengthSize));
}

// The length counts the closing zero: "abc" becomes 00 00 00 04 61 62 63 00. The text must hold no
// zero byte, or Text would give back just the part before it.
StringRecord StringRecord::FromText(std::string_view text) {
    StringRecord record;
    AppendBE32(record.bytes, std::uint32_t(text.size() + 1));
    record.bytes.insert(record.bytes.end(), text.begin(), text.end());
    record.bytes.push_back(0);
    return record;
}

// --- new icons ---

Result<IconDocument> IconDocument::NewDiskObject(IconType type, PlanarImageRecord unselected,
                                                 std::optional<PlanarImageRecord> selected) {
    IconDocument document;
    std::uint8_t* h = document.header_.data();
    PutBE16(h + disk_object::kMagicAt, disk_object::kMagic);
    PutBE16(h + disk_object::kVersionAt, disk_object::kVersion);
    // Has to stand before SetPlanarImages is called, which reads these flags and changes just the
    // highlight bits.
    PutBE16(h + disk_object::kGadgetFlagsAt, kGadgetImage | kHighlightComplement);
    PutBE16(h + disk_object::kGadgetActivationAt, kActivation);
    PutBE16(h + disk_object::kGadgetTypeAt, kBooleanGadget);
    // Must be written before SetType, which looks at this revision to decide whether a drawer icon
    // gets its second drawer block.
    PutBE32(h + disk_object::kUserDataAt, disk_object::kRevisionOs2);
    // Both coordinates at kNoPosition are what Position reports as no position.
    PutBE32(h + disk_object::kCurrentXAt, std::uint32_t(kNoPosition));
    PutBE32(h + disk_object::kCurrentYAt, std::uint32_t(kNoPosition));
    if (type == IconType::Tool || type == IconType::Project)
        PutBE32(h + disk_object::kStackSizeAt, kNewStack);
    document.readHeader_ = document.header_;
    if (auto images = document.SetPlanarImages(std::move(unselected), std::move(selected)); !images)
        return images.error();
    document.header_[disk_object::kTypeAt] = std::uint8_t(type);
    document.SetType(type);
    // readDrawer_ and readDefaultTool_ stay empty for a new icon. A drawer that is taken away and
    // given back later therefore starts again from kNewDrawer.
    document.readHeader_ = document.header_;
    return document;
}

Result<IconDocument> IconDocument::NewPngIcon(IconType type, std::vector<std::uint8_t> first,
                                              std::vector<std::uint8_t> second) {
    IconDocument document;
    // Set first, because SetType branches on it and SetPngStreams refuses any other kind.
    document.kind_ = Kind::PngIcon;
    // The tags are put in place before the pictures: SetPngStreams encodes the chunk from them and
    // takes them as the state an undone edit comes back to.
    document.png_.tags.push_back({tag::kStackSize, kNewStack, std::nullopt});
    // Older readers refuse a tag they do not know; the type tag is left to types other than
    // the project a reader assumes without one.
    if (type != IconType::Project) document.SetType(type);
    if (auto streams = document.SetPngStreams(std::move(first), std::move(second)); !streams)
        return streams.error();
    return document;
}

// --- reading ---

Result<IconDocument> IconDocument::Read(std::span<const std::uint8_t> bytes) {
    // A local document is filled and handed out only on success, so a caller never gets a
    // half-read icon.
    IconDocument document;
    const Result<void> read = StartsWithPngSignature(bytes) ? document.ReadPngIcon(bytes)
                                                            : document.ReadDiskObject(bytes);
    if (!read) return read.error();
    return document;
}

Result<void> IconDocument::ReadDiskObject(std::span<const std::uint8_t> bytes) {
    kind_ = Kind::DiskObject;
    // The walk checks the structure and gives the offsets. The copies below do not test them
    // again, so they must come after the refusals of an incomplete walk.
    const IconStructure walk = WalkIconStructure(bytes);
    if (!walk.diskObject) {
        // Tells a file of another kind from a damaged icon. The size is tested first, as the magic
        // number takes two bytes.
        if (bytes.size() >= 2 && BigEndian16(bytes.data()) != disk_object::kMagic)
            return BadIcon("not an icon file (neither a DiskObject nor a PNG icon)");
        return BadIcon(walk.problem);
    }
    if (!walk.complete) return BadIcon(walk.problem);
    if (walk.colourIcon && !walk.colourIcon->problem.empty())
        return BadIcon(walk.colourIcon->problem);
    const detail::Sections flags = detail::ReadSections(bytes.data());

    std::copy_n(bytes.begin(), disk_object::kSize, header_.begin());
    if (flags.drawer) {
        drawer_.emplace();
        std::copy_n(bytes.begin() + disk_object::kSize, drawer_data::kSize, drawer_->begin());
    }
    // The images lie back to back: the unselected one ends where the selected one begins, or at
    // the end of both when it is alone.
    const std::uint64_t firstEnd = flags.selectedImage ? walk.selectedImageOffset : walk.imagesEnd;
    unselected_.bytes = Slice(bytes, walk.unselectedImageOffset, firstEnd);
    if (flags.selectedImage) selected_ = PlanarImageRecord{Slice(bytes, firstEnd, walk.imagesEnd)};
    if (flags.defaultTool)
        defaultTool_ = StringRecord{Slice(bytes, walk.imagesEnd, walk.defaultToolEnd)};
    if (flags.toolTypes) {
        ToolTypeArray array;
        // The cursor's view ends with the last record, which is what stops the loop below. It
        // starts at defaultToolEnd even in an icon without a default tool, so the walk has to set
        // that offset either way.
        detail::ByteCursor cursor(bytes.first(std::size_t(walk.toolTypesEnd)),
                                  std::size_t(walk.defaultToolEnd));
        const auto size = cursor.Take(4);
        std::copy(size->begin(), size->end(), array.size.begin());
        // The walk has checked every record; it too reads an array too small for its
        // closing entry as empty.
        while (cursor.Remaining() > 0) {
            const std::size_t start = cursor.Position();
            // Reads the record's length and steps over that many bytes. The slice that follows
            // starts at the length field, so the record keeps it.
            cursor.Skip(*cursor.BE32());
            array.records.push_back(StringRecord{Slice(bytes, start, cursor.Position())});
        }
        // The size field is kept as its four bytes, since what the file says need not equal the
        // size worked out from the number of records.
        array.readSize = array.size;
        for (const auto& record : array.records) array.readRecords.push_back(record.bytes);
        toolTypes_ = std::move(array);
    }
    if (flags.toolWindow)
        toolWindow_ = StringRecord{Slice(bytes, walk.toolTypesEnd, walk.toolWindowEnd)};
    if (flags.drawerData2) {
        drawer2_.emplace();
        std::copy_n(bytes.begin() + std::ptrdiff_t(walk.toolWindowEnd), drawer_data2::kSize,
                    drawer2_->begin());
    }
    // The bytes between the classic part and the trailing ones are the colour icon block. Either
    // part may be empty.
    const std::uint64_t end = bytes.size() - walk.trailingBytes;
    colourIcon_ = Slice(bytes, walk.classicEnd, end);
    trailing_ = Slice(bytes, end, bytes.size());
    // From here on these copies are the state as read. The setters compare with them or take bytes
    // from them, and do not change them.
    readHeader_ = header_;
    readDefaultTool_ = defaultTool_;
    readDrawer_ = drawer_;
    readDrawer2_ = drawer2_;
    readToolTypes_ = toolTypes_.has_value();
    return {};
}

// A section the header did not announce is marked with the pointer it had when read, if any.
void IconDocument::MarkPresent(std::size_t pointerAt) {
    // A pointer of 0x00012345 set to 0 when its section went comes back as 0x00012345; one that
    // was 0 at reading becomes kPresent. A pointer that is not zero is left alone, so changing a
    // section's content does not alter the header.
    if (BigEndian32(header_.data() + pointerAt) != 0) return;
    const std::uint32_t read = BigEndian32(readHeader_.data() + pointerAt);
    PutBE32(header_.data() + pointerAt, read != 0 ? read : kPresent);
}

Result<void> IconDocument::ReadPngIcon(std::span<const std::uint8_t> bytes) {
    kind_ = Kind::PngIcon;
    const PngIconInfo walk = WalkPngIcon(bytes);
    if (!walk.problem.empty()) return BadIcon(walk.problem);
    // Used without a check below, as the walk has found no problem by then. The first picture
    // starts at 0, so its size is also its end.
    const auto chunks = PngChunks(bytes, 0);
    const std::size_t firstEnd = std::size_t(walk.images[0].size);
    // The reader takes the attributes of every attribute chunk of both pictures; an edit of
    // one of several would not be what it reads.
    std::size_t attributeChunks = 0;
    for (const auto& image : walk.images) {
        const auto imageChunks = PngChunks(bytes, std::size_t(image.offset));
        for (const auto& chunk : *imageChunks)
            attributeChunks += chunk.type == detail::png_icon::kAttributeChunk ? 1 : 0;
    }
    const bool firstHasOne = std::any_of(chunks->begin(), chunks->end(), [](const PngChunk& c) {
        return c.type == detail::png_icon::kAttributeChunk;
    });
    // A single chunk in the first picture is the one arrangement the three parts around it can
    // describe; an icon with no attribute chunk is taken too.
    if (attributeChunks > 1 || (attributeChunks == 1 && !firstHasOne))
        return Error{ErrorCode::Unsupported,
                     "PNG icon has its attributes in more than one chunk, or in its second "
                     "picture."};
    const auto attributes = std::find_if(chunks->begin(), chunks->end(), [](const PngChunk& c) {
        return c.type == detail::png_icon::kAttributeChunk;
    });
    // Without an attribute chunk, one made by an edit goes before IEND.
    const std::size_t chunkStart =
        attributes != chunks->end() ? attributes->offset : chunks->back().offset;
    // Without a chunk the range is empty and sits at IEND: beforeChunk ends just before IEND,
    // afterChunk begins with it, and an encoded chunk later fits between them.
    const std::size_t chunkEnd =
        attributes != chunks->end() ? chunkStart + attributes->size : chunkStart;
    png_.beforeChunk = Slice(bytes, 0, chunkStart);
    png_.chunk = Slice(bytes, chunkStart, chunkEnd);
    png_.afterChunk = Slice(bytes, chunkEnd, firstEnd);
    const std::size_t end = bytes.size() - std::size_t(walk.trailingBytes);
    png_.second = Slice(bytes, firstEnd, end);
    trailing_ = Slice(bytes, end, bytes.size());
    if (!png_.chunk.empty()) {
        // Takes off the 8 bytes of length and type in front and the 4 of CRC behind: a chunk of 20
        // bytes has 8 bytes of data.
        const auto data = std::span(png_.chunk).subspan(8, png_.chunk.size() - 12);
        png_.tags = ReadTags(data, png_.tagTail);
    }
    // Copied even when empty. An icon read without a chunk then has none again once its tags are
    // edited back.
    png_.readChunk = png_.chunk;
    png_.readTags = png_.tags;
    return {};
}

// --- writing ---

std::vector<std::uint8_t> IconDocument::Write() const {
    Bytes out;
    if (kind_ == Kind::PngIcon) {
        // After reading, these five parts cover the file without a gap or an overlap, so an icon
        // that was not edited is written byte for byte.
        for (const Bytes* part :
             {&png_.beforeChunk, &png_.chunk, &png_.afterChunk, &png_.second, &trailing_})
            Append(out, *part);
        return out;
    }
    // The sections follow in a fixed order, and the header's pointers tell a reader which are
    // there. A setter that adds or drops a section must therefore change its pointer as well.
    Append(out, header_);
    if (drawer_) Append(out, *drawer_);
    Append(out, unselected_.bytes);
    if (selected_) Append(out, selected_->bytes);
    if (defaultTool_) Append(out, defaultTool_->bytes);
    if (toolTypes_) {
        Append(out, toolTypes_->size);
        for (const auto& record : toolTypes_->records) Append(out, record.bytes);
    }
    if (toolWindow_) Append(out, toolWindow_->bytes);
    if (drawer2_) Append(out, *drawer2_);
    Append(out, colourIcon_);
    Append(out, trailing_);
    return out;
}

// --- values ---

// A reader takes the tags in order, so of two tags alike the later one counts.
std::optional<std::uint32_t> IconDocument::TagValue(std::uint32_t t) const {
    // Entries with text are passed over, as their number means nothing.
    for (auto it = png_.tags.rbegin(); it != png_.tags.rend(); ++it)
        if (it->tag == t && !it->text) return it->value;
    return std::nullopt;
}

std::uint8_t IconDocument::TypeCode() const {
    // A PNG icon without a type tag counts as a project. NewPngIcon relies on this when it leaves
    // the tag out.
    if (kind_ == Kind::PngIcon)
        return std::uint8_t(TagValue(tag::kType).value_or(std::uint32_t(IconType::Project)));
    return header_[disk_object::kTypeAt];
}

std::optional<IconPosition> IconDocument::Position() const {
    IconPosition position;
    if (kind_ == Kind::PngIcon) {
        const auto x = TagValue(tag::kIconX);
        const auto y = TagValue(tag::kIconY);
        // One tag without the other is still a position; the missing coordinate then reads as
        // kNoPosition.
        if (!x && !y) return std::nullopt;
        position = {std::int32_t(x.value_or(std::uint32_t(kNoPosition))),
                    std::int32_t(y.value_or(std::uint32_t(kNoPosition)))};
    } else {
        position = {std::int32_t(BigEndian32(header_.data() + disk_object::kCurrentXAt)),
                    std::int32_t(BigEndian32(header_.data() + disk_object::kCurrentYAt))};
    }
    // No position takes both coordinates. With x = 20 and y = kNoPosition the pair is returned as
    // it is.
    if (position.x == kNoPosition && position.y == kNoPosition) return std::nullopt;
    return position;
}

std::uint32_t IconDocument::StackSize() const {
    if (kind_ == Kind::PngIcon) return TagValue(tag::kStackSize).value_or(0);
    return BigEndian32(header_.data() + disk_object::kStackSizeAt);
}

std::optional<std::string> IconDocument::DefaultTool() const {
    if (kind_ == Kind::PngIcon) {
        std::optional<std::string> tool;  // a later one replaces an earlier one, as read
        for (const auto& t : png_.tags)
            if (t.tag == tag::kDefaultTool && t.text) tool = t.text;
        return tool;
    }
    if (!defaultTool_) return std::nullopt;
    return defaultTool_->Text();
}

// The order and the choice made here define the index kept in ToolTypeEntry::from.
// SetToolTypeEntries collects the old tags by the same test, and the two must stay alike.
std::vector<std::string> IconDocument::ToolTypes() const {
    std::vector<std::string> texts;
    if (kind_ == Kind::PngIcon) {
        for (const auto& t : png_.tags)
            if (t.tag == tag::kToolType && t.text) texts.push_back(*t.text);
    } else if (toolTypes_) {
        for (const auto& record : toolTypes_->records) texts.push_back(record.Text());
    }
    return texts;
}

std::vector<std::string> IconDocument::UserToolTypes() const {
    std::vector<std::string> user;
    for (auto& entry : ToolTypeEntries())
        if (!entry.newIcon) user.push_back(std::move(entry.text));
    return user;
}

std::optional<std::string> IconDocument::ToolTypeValue(std::string_view key) const {
    for (const auto& entry : ToolTypeEntries()) {
        // The first enabled tooltype of the name answers. A disabled "(PRI=5)" has the key "(PRI"
        // and is passed over.
        if (entry.newIcon || !SameKey(KeyOf(entry.text), key)) continue;
        const std::size_t equals = entry.text.find('=');
        // Cuts at the first '=', so "KEY=a=b" gives "a=b". A bare "KEY" gives an empty text, which
        // tells it from a missing one.
        return equals == std::string::npos ? std::string() : entry.text.substr(equals + 1);
    }
    return std::nullopt;
}

bool IconDocument::HasDrawer() const {
    if (kind_ == Kind::DiskObject) return drawer_.has_value();
    // One drawer tag is enough, whatever the type says, which is why SetType has to remove them
    // for a type without a drawer.
    if (std::any_of(png_.tags.begin(), png_.tags.end(),
                    [](const PngIconTag& t) { return IsDrawerTag(t.tag); }))
        return true;
    const auto type = TagValue(tag::kType);
    // The stored number can be any 32-bit value, so its range is tested before it is turned into
    // an IconType.
    return type && *type >= std::uint32_t(IconType::Disk) &&
           *type <= std::uint32_t(IconType::AppIcon) && IconTypeHasDrawer(IconType(*type));
}

std::optional<DrawerWindow> IconDocument::GetDrawerWindow() const {
    if (!HasDrawer()) return std::nullopt;
    if (kind_ == Kind::PngIcon) {
        // Stands in for window tags the icon does not have: an icon with just a width tag gets its
        // left, top and height from a new drawer's window.
        const DrawerWindow fresh{
            std::int16_t(BigEndian16(kNewDrawer.data() + drawer_data::kLeftAt)),
            std::int16_t(BigEndian16(kNewDrawer.data() + drawer_data::kTopAt)),
            BigEndian16(kNewDrawer.data() + drawer_data::kWidthAt),
            BigEndian16(kNewDrawer.data() + drawer_data::kHeightAt)};
        // Signed coordinates are stored widened to 32 bits and cut back here: 0xFFFFFFF6 becomes
        // 0xFFF6, which is -10.
        return DrawerWindow{
            std::int16_t(TagValue(tag::kDrawerLeft).value_or(std::uint16_t(fresh.left))),
            std::int16_t(TagValue(tag::kDrawerTop).value_or(std::uint16_t(fresh.top))),
            std::uint16_t(TagValue(tag::kDrawerWidth).value_or(fresh.width)),
            std::uint16_t(TagValue(tag::kDrawerHeight).value_or(fresh.height))};
    }
    const std::uint8_t* block = drawer_->data();
    return DrawerWindow{std::int16_t(BigEndian16(block + drawer_data::kLeftAt)),
                        std::int16_t(BigEndian16(block + drawer_data::kTopAt)),
                        BigEndian16(block + drawer_data::kWidthAt),
                        BigEndian16(block + drawer_data::kHeightAt)};
}

std::optional<DrawerView> IconDocument::View() const {
    if (kind_ == Kind::PngIcon) {
        const auto flags = TagValue(tag::kDrawerFlags);
        if (!flags) return std::nullopt;
        // The icons bit goes before the field with the other views, which may still hold an older
        // choice.
        if (*flags & tag::kViewIconsBit) return DrawerView::Icons;
        // The field counts from Name: 0 is Name, 1 the view with the next code. SetView does the
        // reverse.
        return DrawerView(std::uint16_t(DrawerView::Name) +
                          ((*flags & tag::kViewByMask) >> tag::kViewByShift));
    }
    if (!drawer2_) return std::nullopt;
    return DrawerView(BigEndian16(drawer2_->data() + drawer_data2::kViewModesAt));
}

std::optional<DrawerShow> IconDocument::Show() const {
    if (kind_ == Kind::PngIcon) {
        const auto flags = TagValue(tag::kDrawerFlags);
        if (!flags) return std::nullopt;
        return (*flags & tag::kShowAllBit) ? DrawerShow::All : DrawerShow::Icons;
    }
    if (!drawer2_) return std::nullopt;
    // The low two bits are the show setting; SetShow leaves the others alone.
    return DrawerShow(BigEndian32(drawer2_->data() + drawer_data2::kFlagsAt) & 3u);
}

// --- tooltype edits ---

std::vector<IconDocument::ToolTypeEntry> IconDocument::ToolTypeEntries() const {
    std::vector<ToolTypeEntry> entries;
    std::vector<std::string> texts = ToolTypes();
    // Needs the texts whole, so it runs before the loop moves them out.
    const std::vector<bool> newIcon = NewIconLines(texts);
    for (std::size_t i = 0; i < texts.size(); ++i)
        entries.push_back({std::move(texts[i]), i, newIcon[i]});
    return entries;
}

// Puts a whole list of tooltypes in place and tells whether the icon's bytes changed. The indices
// in `from` must come from ToolTypeEntries of the present state, since they are used without a
// bounds check.
bool IconDocument::SetToolTypeEntries(const std::vector<ToolTypeEntry>& entries) {
    if (kind_ == Kind::PngIcon) {
        std::vector<PngIconTag> old;
        for (const auto& t : png_.tags)
            if (t.tag == tag::kToolType && t.text) old.push_back(t);
        std::vector<PngIconTag> list;
        // An entry that is still unchanged takes its old tag over; any other becomes a new
        // tooltype tag.
        for (const auto& entry : entries)
            list.push_back(entry.from ? old[*entry.from]
                                      : PngIconTag{tag::kToolType, 0, entry.text});
        // The tooltypes fill the places the old ones had, among the other tags; more go after
        // the last of them, or last of all, where icon.library writes them.
        std::vector<PngIconTag> tags;
        std::size_t next = 0;
        std::optional<std::size_t> after;
        for (const auto& t : png_.tags) {
            if (t.tag == tag::kToolType && t.text) {
                // With fewer tooltypes than before, the places left over at the end simply drop
                // out.
                if (next < list.size()) tags.push_back(list[next++]);
                // Remembers the index just past the last old place. For the tags stack, A, B, x
                // and the new list A, C, D, the loop makes stack, A, C, x with `after` at 3, and D
                // then goes in before x.
                after = tags.size();
                continue;
            }
            tags.push_back(t);
        }
        tags.insert(tags.begin() + std::ptrdiff_t(after.value_or(tags.size())),
                    list.begin() + std::ptrdiff_t(next), list.end());
        return SetTags(std::move(tags));
    }
    if (!toolTypes_) {
        // No tooltypes before and none after: an empty array is not added.
        if (entries.empty()) return false;
        ToolTypeArray array;
        // An array that was never read: nothing to come back to.
        array.readSize = {0xFF, 0xFF, 0xFF, 0xFF};
        toolTypes_ = std::move(array);
        MarkPresent(disk_object::kToolTypesAt);
    } else if (entries.empty() && !readToolTypes_) {
        // Back to none, in an icon read without any.
        toolTypes_.reset();
        // The pointer has to go with the array, or a reader would take the bytes of the next
        // section for tooltypes.
        PutBE32(header_.data() + disk_object::kToolTypesAt, 0);
        return true;
    }
    // Built apart from the current records, because `from` points into those until the end. An
    // icon that was read with an array comes here even with an empty list, and keeps an array
    // without records.
    std::vector<StringRecord> records;
    for (const auto& entry : entries) {
        // Records as read are looked up by place, not searched for: an old text typed in again at
        // another index gets newly made bytes.
        const std::size_t i = records.size();
        if (entry.from) {
            records.push_back(toolTypes_->records[*entry.from]);
        } else if (i < toolTypes_->readRecords.size() &&
                   StringRecord{toolTypes_->readRecords[i]}.Text() == entry.text) {
            records.push_back(StringRecord{toolTypes_->readRecords[i]});  // back as it was read
        } else {
            records.push_back(StringRecord::FromText(entry.text));
        }
    }
    const bool asRead =
        std::equal(records.begin(), records.end(), toolTypes_->readRecords.begin(),
                   toolTypes_->readRecords.end(),
                   [](const StringRecord& r, const Bytes& b) { return r.bytes == b; });
    std::array<std::uint8_t, 4> size{};
    // The size that marks an array never read is not taken here: such an array has no read
    // records, so a list with entries differs from it, and an empty list has already removed it
    // above.
    if (asRead) {
        size = toolTypes_->readSize;
    } else {
        // The array's closing entry counts as well: three tooltypes give the size of four entries.
        PutBE32(size.data(), std::uint32_t((records.size() + 1) * detail::kToolTypeEntrySize));
    }
    // Compares bytes, not texts, so a record that reads the same but is stored differently counts
    // as a change.
    const bool changed =
        size != toolTypes_->size ||
        !std::equal(
            records.begin(), records.end(), toolTypes_->records.begin(), toolTypes_->records.end(),
            [](const StringRecord& a, const StringRecord& b) { return a.bytes == b.bytes; });
    toolTypes_->size = size;
    toolTypes_->records = std::move(records);
    return changed;
}

// Sets the first tooltype of the name, enabled or else disabled, or adds one. True means the icon
// changed.
Result<bool> IconDocument::SetToolType(std::string_view key,
                                       std::optional<std::string_view> value) {
    if (auto checked = CheckKey(key); !checked) return checked.error();
    std::string text(key);
    // No value gives the bare name, an empty value gives "KEY=".
    if (value) text += "=" + std::string(*value);
    // The joined text is checked, as the value may bring the line break or zero byte, and name and
    // value together may form a picture line such as "IM1=x".
    if (auto checked = CheckToolTypeText(text); !checked) return checked.error();
    std::vector<ToolTypeEntry> entries = ToolTypeEntries();
    std::optional<std::size_t> enabled, disabled;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].newIcon) continue;
        if (!enabled && SameKey(KeyOf(entries[i].text), key)) enabled = i;
        const auto inner = DisabledText(entries[i].text);
        if (!disabled && inner && SameKey(KeyOf(*inner), key)) disabled = i;
    }
    // An enabled tooltype goes before a disabled one, wherever they stand. With "(PRI=1)" and
    // "PRI=2", setting PRI to 5 changes the second; with "(PRI=1)" alone that line becomes
    // "PRI=5", and so is enabled in its place.
    if (const auto at = enabled ? enabled : disabled) {
        // The exact text is compared, so a name spelled in another case counts as a change
        // although the key matches.
        if (entries[*at].text == text) return false;
        entries[*at] = {text, std::nullopt, false};
    } else {
        entries.insert(entries.begin() + std::ptrdiff_t(FirstNewIconLine(entries)),
                       {text, std::nullopt});
    }
    return SetToolTypeEntries(entries);
}

Result<bool> IconDocument::DisableToolType(std::string_view key) {
    if (auto checked = CheckKey(key); !checked) return checked.error();
    std::vector<ToolTypeEntry> entries = ToolTypeEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].newIcon || !SameKey(KeyOf(entries[i].text), key)) continue;
        // Keeps the name as the icon spells it, whatever case the caller used. One call disables
        // just the first enabled tooltype of the name: "PRI=1" becomes "(PRI=1)".
        entries[i] = {"(" + entries[i].text + ")", std::nullopt};
        return SetToolTypeEntries(entries);
    }
    return false;
}

Result<bool> IconDocument::EnableToolType(std::string_view key) {
    if (auto checked = CheckKey(key); !checked) return checked.error();
    std::vector<ToolTypeEntry> entries = ToolTypeEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].newIcon) continue;
        // The order decides: with "PRI=1" before "(PRI=2)" nothing happens, with "(PRI=2)" before
        // "PRI=1" the first is enabled and both then stand enabled.
        if (SameKey(KeyOf(entries[i].text), key)) return false;  // the first of the name is enabled
        const auto inner = DisabledText(entries[i].text);
        if (!inner || !SameKey(KeyOf(*inner), key)) continue;
        // "(IM1=...)" enabled would read as a line of a NewIcon picture.
        if (auto checked = CheckToolTypeText(*inner); !checked) return checked.error();
        // `inner` is a view into the very text replaced here. The new string is made from it
        // before the assignment, so the view is not read after its text has gone.
        entries[i] = {std::string(*inner), std::nullopt};
        return SetToolTypeEntries(entries);
    }
    return false;
}

// Takes out every tooltype of the name, enabled or disabled, unlike the edits above, which stop at
// one. NewIcon lines stay even when their key matches.
Result<bool> IconDocument::RemoveToolType(std::string_view key) {
    if (auto checked = CheckKey(key); !checked) return checked.error();
    const std::vector<ToolTypeEntry> entries = ToolTypeEntries();
    std::vector<ToolTypeEntry> kept;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto inner = DisabledText(entries[i].text);
        const bool named =
            SameKey(KeyOf(entries[i].text), key) || (inner && SameKey(KeyOf(*inner), key));
        if (entries[i].newIcon || !named) kept.push_back(entries[i]);
    }
    if (kept.size() == entries.size()) return false;
    return SetToolTypeEntries(kept);
}

Result<bool> IconDocument::ReplaceUserToolTypes(const std::vector<std::string>& toolTypes) {
    // The same list again leaves the NewIcon lines where they are, among the others or not.
    const std::vector<std::string> current = UserToolTypes();
    if (toolTypes == current) return false;
    // Only new texts are checked: what the icon holds already may stay as it is.
    for (const auto& text : toolTypes) {
        // A text the icon has already, at any place in the list, passes unchecked even if a new
        // one like it would be refused.
        if (std::find(current.begin(), current.end(), text) != current.end()) continue;
        if (auto checked = CheckToolTypeText(text); !checked) return checked.error();
    }
    const std::vector<ToolTypeEntry> entries = ToolTypeEntries();
    // The user's tooltypes that stay as they are keep their bytes, in the order given.
    std::vector<ToolTypeEntry> user, replaced;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].newIcon) user.push_back(entries[i]);
    for (std::size_t i = 0; i < toolTypes.size(); ++i) {
        // Compared place by place. Changing A, B to A, C keeps A's entry and makes C new; a
        // tooltype put in at the front shifts the rest, so they no longer match their places
        // unless equal neighbours happen to line up.
        if (i < user.size() && user[i].text == toolTypes[i]) {
            replaced.push_back(user[i]);
        } else {
            replaced.push_back({toolTypes[i], std::nullopt});
        }
    }
    // The NewIcon lines keep their order and bytes but move behind the user's tooltypes, even when
    // they stood among them.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].newIcon) replaced.push_back(entries[i]);
    return SetToolTypeEntries(replaced);
}

// Replaces the whole NewIcon picture, both images at once. An empty list takes it out together
// with its spacer and marker.
Result<void> IconDocument::SetNewIconLines(const std::vector<std::string>& pictureLines) {
    if (kind_ == Kind::PngIcon) return Refused("a PNG icon carries no NewIcon picture");
    for (const auto& line : pictureLines) {
        if (!IsNewIconPictureLine(line))
            return Refused("a NewIcon line starts with \"IM1=\" or \"IM2=\"");
        if (line.find('\0') != std::string::npos)
            return Refused("a NewIcon line cannot hold a zero byte");
        if (line.size() > detail::newicon::kMaxLineLength)
            return Refused("a NewIcon line is at most " +
                           std::to_string(detail::newicon::kMaxLineLength) + " bytes long");
    }
    const std::vector<ToolTypeEntry> entries = ToolTypeEntries();
    std::vector<ToolTypeEntry> result;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].newIcon) result.push_back(entries[i]);
    if (!pictureLines.empty()) {
        // The spacer must stand directly before the marker, since NewIconLines knows it by that
        // place alone; otherwise it would turn into a tooltype of the user.
        result.push_back({std::string(kNewIconSpacer), std::nullopt});
        result.push_back({std::string(kNewIconMarker), std::nullopt});
        for (const auto& line : pictureLines) result.push_back({line, std::nullopt});
    }
    SetToolTypeEntries(result);
    return {};
}

// --- the other edits ---

bool IconDocument::SetTags(std::vector<PngIconTag> tags) {
    // The same tags leave the chunk untouched. Encoding them again could change its bytes, for
    // instance by closing a string that was read without its zero.
    if (tags == png_.tags) return false;
    png_.tags = std::move(tags);
    // Tags edited back to what was read bring back the chunk as read, or no chunk if there was
    // none. Any other list is encoded anew, with the unread tail behind it.
    png_.chunk =
        png_.tags == png_.readTags ? png_.readChunk : EncodeTagChunk(png_.tags, png_.tagTail);
    return true;
}

bool IconDocument::SetHeader32(std::size_t at, std::uint32_t value) {
    if (BigEndian32(header_.data() + at) == value) return false;
    PutBE32(header_.data() + at, value);
    return true;
}

// Nothing removes the default tool; an empty text does not, but stores a tool with an empty name.
Result<bool> IconDocument::SetDefaultTool(std::optional<std::string_view> tool) {
    if (tool && tool->find('\0') != std::string_view::npos)
        return Refused("a default tool cannot hold a zero byte");
    if (kind_ == Kind::PngIcon) {
        std::vector<PngIconTag> tags = png_.tags;
        // Searched from the end, because DefaultTool lets the last of several count.
        const auto last = std::find_if(tags.rbegin(), tags.rend(), [](const PngIconTag& t) {
            return t.tag == tag::kDefaultTool && t.text;
        });
        if (!tool) {
            // Removes each of them. If just the last went, an earlier one would become the default
            // tool.
            RemoveTags(tags, [](std::uint32_t t) { return t == tag::kDefaultTool; });
        } else if (last != tags.rend()) {
            last->text = std::string(*tool);
        } else {
            // A new default tool goes in front of the first tooltype, or at the end when there is
            // none, unless the icon had the tag at some place when read.
            const auto firstToolType =
                std::find_if(tags.begin(), tags.end(),
                             [](const PngIconTag& t) { return t.tag == tag::kToolType; });
            const std::size_t at = InsertionPoint(tags, tag::kDefaultTool, png_.readTags,
                                                  std::size_t(firstToolType - tags.begin()));
            tags.insert(tags.begin() + std::ptrdiff_t(at),
                        PngIconTag{tag::kDefaultTool, 0, std::string(*tool)});
        }
        return SetTags(std::move(tags));
    }
    if (!tool) {
        if (!defaultTool_) return false;
        defaultTool_.reset();
        // Record and pointer go together: a pointer left standing would announce a string that
        // Write no longer writes.
        PutBE32(header_.data() + disk_object::kDefaultToolAt, 0);
        return true;
    }
    if (defaultTool_ && defaultTool_->Text() == *tool) return false;
    // The record as read may hold other bytes than a new one of the same text, so it is taken back
    // when the text returns to it.
    defaultTool_ = readDefaultTool_ && readDefaultTool_->Text() == *tool
                       ? *readDefaultTool_
                       : StringRecord::FromText(*tool);
    MarkPresent(disk_object::kDefaultToolAt);
    return true;
}

bool IconDocument::SetStackSize(std::uint32_t bytes) {
    if (kind_ == Kind::PngIcon) {
        // An icon without the tag does not equal any number, so setting 0 there adds a tag of 0
        // although StackSize already reports 0.
        if (TagValue(tag::kStackSize) == bytes) return false;
        std::vector<PngIconTag> tags = png_.tags;
        SetTagValue(tags, tag::kStackSize, bytes, png_.readTags);
        return SetTags(std::move(tags));
    }
    return SetHeader32(disk_object::kStackSizeAt, bytes);
}

bool IconDocument::SetPosition(std::optional<IconPosition> position) {
    if (kind_ == Kind::PngIcon) {
        if (Position() == position) return false;
        std::vector<PngIconTag> tags = png_.tags;
        // icon.library leaves out the tag of a coordinate of no position, and so both for an
        // icon without a position; unless the icon was read with the tag saying so.
        const IconPosition value = position.value_or(IconPosition{kNoPosition, kNoPosition});
        for (const auto& coordinate :
             {std::pair{tag::kIconX, value.x}, std::pair{tag::kIconY, value.y}}) {
            const std::uint32_t t = coordinate.first;
            // Looks at the tags as read, not the present ones, so the answer stays the same
            // however often the position is changed in between.
            const bool readAsNone =
                std::any_of(png_.readTags.begin(), png_.readTags.end(), [t](const PngIconTag& x) {
                    return x.tag == t && !x.text && x.value == std::uint32_t(kNoPosition);
                });
            // For an icon read without such tags, clearing the position erases both. With x = 20
            // and y = kNoPosition the x tag is written and the y tag erased.
            if (coordinate.second != kNoPosition || readAsNone) {
                SetTagValue(tags, t, std::uint32_t(coordinate.second), png_.readTags);
            } else {
                std::erase_if(tags, [t](const PngIconTag& x) { return x.tag == t; });
            }
        }
        return SetTags(std::move(tags));
    }
    const IconPosition value = position.value_or(IconPosition{kNoPosition, kNoPosition});
    // Both calls are made before the results are joined: `||` between the calls themselves would
    // leave out y whenever x had changed.
    const bool x = SetHeader32(disk_object::kCurrentXAt, std::uint32_t(value.x));
    const bool y = SetHeader32(disk_object::kCurrentYAt, std::uint32_t(value.y));
    return x || y;
}

// Changes the type and keeps the drawer parts in step with it. Going from one type with a drawer
// to another, such as Disk to Drawer, leaves the window and view settings alone.
bool IconDocument::SetType(IconType type) {
    const bool drawer = IconTypeHasDrawer(type);
    if (kind_ == Kind::PngIcon) {
        std::vector<PngIconTag> tags = png_.tags;
        const bool hadDrawer = HasDrawer();
        SetTagValue(tags, tag::kType, std::uint32_t(type), png_.readTags);
        // Without this HasDrawer would still say yes, since a single drawer tag is enough for it.
        if (!drawer) RemoveTags(tags, IsDrawerTag);
        if (drawer && !hadDrawer) {
            const auto window = std::span(kNewDrawer);
            SetTagValue(
                tags, tag::kDrawerLeft,
                std::uint32_t(std::int16_t(BigEndian16(window.data() + drawer_data::kLeftAt))),
                png_.readTags);
            SetTagValue(
                tags, tag::kDrawerTop,
                std::uint32_t(std::int16_t(BigEndian16(window.data() + drawer_data::kTopAt))),
                png_.readTags);
            SetTagValue(tags, tag::kDrawerWidth, BigEndian16(window.data() + drawer_data::kWidthAt),
                        png_.readTags);
            SetTagValue(tags, tag::kDrawerHeight,
                        BigEndian16(window.data() + drawer_data::kHeightAt), png_.readTags);
            // Opens the new drawer in the view by icons. The show-all bit is not set, so Show
            // reports DrawerShow::Icons.
            SetTagValue(tags, tag::kDrawerFlags, tag::kViewIconsBit, png_.readTags);
        }
        return SetTags(std::move(tags));
    }
    bool changed = false;
    if (header_[disk_object::kTypeAt] != std::uint8_t(type)) {
        header_[disk_object::kTypeAt] = std::uint8_t(type);
        changed = true;
    }
    // The blocks brought back are those read from the file, so changes made to the window before
    // the drawer was taken away are not kept.
    if (drawer && !drawer_) {
        // The icon's own drawer blocks when it had them, else those of a new drawer.
        drawer_ = readDrawer_.value_or(kNewDrawer);
        MarkPresent(disk_object::kDrawerDataAt);
        // Just an icon of this revision gets the second block. For others drawer2_ stays empty,
        // and SetView and SetShow refuse.
        if (detail::Revision(BigEndian32(header_.data() + disk_object::kUserDataAt)) ==
            disk_object::kRevisionOs2)
            drawer2_ = readDrawer2_.value_or(kNewDrawer2);
        changed = true;
    } else if (!drawer && drawer_) {
        // Both blocks go together, and the pointer is cleared so that a reader does not take the
        // image after the header for a drawer block.
        drawer_.reset();
        drawer2_.reset();
        PutBE32(header_.data() + disk_object::kDrawerDataAt, 0);
        changed = true;
    }
    return changed;
}

Result<bool> IconDocument::SetDrawerWindow(const DrawerWindow& window) {
    if (!HasDrawer())
        return Refused(std::string("the icon has no drawer window (it is a ") +
                       IconTypeName(TypeCode()) + " icon)");
    // Compares with the values as reported, including those that stand in for missing PNG tags.
    // Setting exactly these adds no tags.
    if (GetDrawerWindow() == window) return false;
    if (kind_ == Kind::PngIcon) {
        std::vector<PngIconTag> tags = png_.tags;
        // Widened through a signed type, so that -10 is stored as 0xFFFFFFF6; GetDrawerWindow cuts
        // it back to -10. Width and height are unsigned and need no such step.
        SetTagValue(tags, tag::kDrawerLeft, std::uint32_t(std::int32_t(window.left)),
                    png_.readTags);
        SetTagValue(tags, tag::kDrawerTop, std::uint32_t(std::int32_t(window.top)), png_.readTags);
        SetTagValue(tags, tag::kDrawerWidth, window.width, png_.readTags);
        SetTagValue(tags, tag::kDrawerHeight, window.height, png_.readTags);
        return SetTags(std::move(tags));
    }
    std::uint8_t* block = drawer_->data();
    PutBE16(block + drawer_data::kLeftAt, std::uint16_t(window.left));
    PutBE16(block + drawer_data::kTopAt, std::uint16_t(window.top));
    PutBE16(block + drawer_data::kWidthAt, window.width);
    PutBE16(block + drawer_data::kHeightAt, window.height);
    return true;
}

Result<bool> IconDocument::SetView(DrawerView view) {
    if (kind_ == Kind::PngIcon) {
        if (!HasDrawer()) return Refused("the icon has no drawer window");
        // A PNG icon without the flags tag starts from the icons view, as a new drawer does.
        std::uint32_t flags = TagValue(tag::kDrawerFlags).value_or(tag::kViewIconsBit);
        if (view == DrawerView::Icons) {
            flags |= tag::kViewIconsBit;
        } else if (view != DrawerView::Default) {
            // Clears the icons bit too, as View looks at it first and would go on reporting icons.
            // Name puts 0 into the field, the next view 1. Default comes to neither branch and
            // leaves the flags as they are.
            flags = (flags & ~(tag::kViewIconsBit | tag::kViewByMask)) |
                    ((std::uint32_t(view) - std::uint32_t(DrawerView::Name)) << tag::kViewByShift);
        }
        std::vector<PngIconTag> tags = png_.tags;
        SetTagValue(tags, tag::kDrawerFlags, flags, png_.readTags);
        // This second record of the view is brought up to date where the icon has it, but not
        // added where it is missing.
        if (TagValue(tag::kViewModes))
            SetTagValue(tags, tag::kViewModes, std::uint32_t(view), png_.readTags);
        return SetTags(std::move(tags));
    }
    if (!drawer2_) return NoViewSettings(drawer_.has_value());
    const std::uint16_t value = std::uint16_t(view);
    if (BigEndian16(drawer2_->data() + drawer_data2::kViewModesAt) == value) return false;
    PutBE16(drawer2_->data() + drawer_data2::kViewModesAt, value);
    return true;
}

Result<bool> IconDocument::SetShow(DrawerShow show) {
    if (kind_ == Kind::PngIcon) {
        if (!HasDrawer()) return Refused("the icon has no drawer window");
        std::uint32_t flags = TagValue(tag::kDrawerFlags).value_or(tag::kViewIconsBit);
        // PNG icons keep the setting in a single bit: set for all, clear for icons.
        flags = show == DrawerShow::All ? (flags | tag::kShowAllBit) : (flags & ~tag::kShowAllBit);
        std::vector<PngIconTag> tags = png_.tags;
        SetTagValue(tags, tag::kDrawerFlags, flags, png_.readTags);
        return SetTags(std::move(tags));
    }
    if (!drawer2_) return NoViewSettings(drawer_.has_value());
    const std::uint32_t old = BigEndian32(drawer2_->data() + drawer_data2::kFlagsAt);
    // Only the show setting; other bits of the flags stay as they are.
    const std::uint32_t value = (old & ~3u) | std::uint32_t(show);
    if (old == value) return false;
    PutBE32(drawer2_->data() + drawer_data2::kFlagsAt, value);
    return true;
}

// --- replacing pictures ---

Result<void> IconDocument::SetPlanarImages(PlanarImageRecord unselected,
                                           std::optional<PlanarImageRecord> selected) {
    if (kind_ == Kind::PngIcon) return Refused("a PNG icon carries no planar image");
    // The null pointer stands for no selected image and is passed over in the loop.
    for (const PlanarImageRecord* image : {&unselected, selected ? &*selected : nullptr}) {
        if (!image) continue;
        // The size is tested first, so that the subtraction cannot wrap and Header reads a whole
        // header. After this check the stored bytes agree with their header.
        if (image->bytes.size() < detail::image_header::kSize ||
            image->bytes.size() - detail::image_header::kSize !=
                detail::PlaneDataBytes(image->Header(), false))
            return Refused("a planar image's data does not match its header");
    }
    // The gadget must hold both images, so each dimension is the larger of the two: 40 by 20 and
    // 44 by 18 give 44 by 20.
    const PlanarImageHeader first = unselected.Header();
    std::uint16_t width = first.width, height = first.height;
    if (selected) {
        width = std::max(width, selected->Header().width);
        height = std::max(height, selected->Header().height);
    }
    std::uint16_t flags = BigEndian16(header_.data() + disk_object::kGadgetFlagsAt);
    // A selected image needs the image highlight. Without one that mode falls back to complement,
    // so flags of 0x0006 become 0x0004; other modes are kept.
    const std::uint16_t mode = flags & kHighlightBits;
    if (selected) {
        flags = std::uint16_t((flags & ~kHighlightBits) | kHighlightImage);
    } else if (mode == kHighlightImage) {
        flags = std::uint16_t((flags & ~kHighlightBits) | kHighlightComplement);
    }
    PutBE16(header_.data() + disk_object::kGadgetFlagsAt, flags);
    PutBE16(header_.data() + disk_object::kGadgetWidthAt, width);
    PutBE16(header_.data() + disk_object::kGadgetHeightAt, height);
    MarkPresent(disk_object::kGadgetRenderAt);
    if (selected) {
        MarkPresent(disk_object::kSelectRenderAt);
    } else {
        PutBE32(header_.data() + disk_object::kSelectRenderAt, 0);
    }
    // Moved last, after the checks and sizes have been taken from them.
    unselected_ = std::move(unselected);
    selected_ = std::move(selected);
    return {};
}

Result<void> IconDocument::SetColourIconBlock(std::vector<std::uint8_t> form) {
    if (kind_ == Kind::PngIcon) return Refused("a PNG icon carries no colour icon block");
    // An empty form skips the check and removes the block.
    if (!form.empty()) {
        // The size test stands first, since the comparisons read the type at bytes 8 to 11.
        const bool framed = form.size() >= detail::colour_block::kFormHeaderSize &&
                            std::memcmp(form.data(), "FORM", 4) == 0 &&
                            std::memcmp(form.data() + 8, "ICON", 4) == 0;
        // The form's length does not count its own 8-byte header: a block of 108 bytes says 100.
        // The sum is made in 64 bits so that a huge length cannot wrap round to the right size.
        if (!framed ||
            std::uint64_t(BigEndian32(form.data() + 4)) + detail::colour_block::kChunkHeaderSize !=
                form.size())
            return Refused("a colour icon block is a \"FORM\" of type \"ICON\" of its own size");
    }
    colourIcon_ = std::move(form);
    return {};
}

// The first picture is joined from its parts with the present attribute chunk in it, so
// SetPngStreams does not accept the result as it is when there is a chunk. Index 1 gives the
// second picture, empty when there is none; any other index gives nothing.
std::vector<std::uint8_t> IconDocument::PngStream(std::size_t index) const {
    if (kind_ != Kind::PngIcon) return {};
    if (index == 1) return png_.second;
    Bytes stream;
    if (index != 0) return stream;
    for (const Bytes* part : {&png_.beforeChunk, &png_.chunk, &png_.afterChunk})
        Append(stream, *part);
    return stream;
}

Result<void> IconDocument::SetPngStreams(std::vector<std::uint8_t> first,
                                         std::vector<std::uint8_t> second) {
    if (kind_ != Kind::PngIcon) return Refused("only a PNG icon holds PNG streams");
    for (const Bytes* stream : {&first, &second}) {
        // Just the second picture may be left out; an empty first one fails the signature test
        // below.
        if (stream == &second && second.empty()) continue;
        // The signature is tested before PngChunks, which steps over it unseen.
        const auto chunks = StartsWithPngSignature(*stream) ? PngChunks(*stream, 0) : std::nullopt;
        if (!chunks || chunks->back().offset + chunks->back().size != stream->size())
            return Refused("a PNG stream runs from its signature to its IEND chunk");
        for (const auto& chunk : *chunks)
            if (chunk.type == detail::png_icon::kAttributeChunk)
                return Refused("a PNG stream brings no attribute chunk of its own");
    }
    // Walked again for the place of IEND; the loop above has shown that this succeeds. The
    // attribute chunk then goes directly before IEND.
    const auto chunks = PngChunks(first, 0);
    const std::size_t iend = chunks->back().offset;
    png_.beforeChunk = Slice(first, 0, iend);
    png_.afterChunk = Slice(first, iend, first.size());
    png_.second = std::move(second);
    // The tags outlive a change of pictures: they are encoded anew around the new stream, and the
    // state an undone edit returns to starts from here.
    png_.chunk = EncodeTagChunk(png_.tags, png_.tagTail);
    // Tags edited back to these give this chunk.
    png_.readChunk = png_.chunk;
    png_.readTags = png_.tags;
    return {};
}

}  // namespace bitloom
