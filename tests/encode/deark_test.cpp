// deark, an independent decoder, reads every kind it knows of what the encoders write with the
// pixels Bitloom's reader finds. deark reads classic, NewIcon and OS 3.5 colour pictures; it
// reads neither OS 4 ARGB pictures nor PNG icons.
#include "encode_test_support.h"
#include "result_checks.h"
#include "temp_folder.h"

#include <cstdlib>
#include <map>

namespace bitloom::testing {
namespace {

std::filesystem::path Deark() {
    return BITLOOM_DEARK;
}

void SkipWithoutDeark() {
    if (std::filesystem::exists(Deark())) return;
    std::string reason = ReadFileBytes(BITLOOM_DEARK_REASON).empty()
                             ? "deark was not built (run the deark_build test first)"
                             : [] {
                                   const Bytes b = ReadFileBytes(BITLOOM_DEARK_REASON);
                                   return std::string(b.begin(), b.end());
                               }();
    GTEST_SKIP() << reason;
}

// The pictures deark writes for one icon, by the suffix it names them with: "" for the classic
// pictures, "n" for NewIcon and "g" for colour pictures; the normal one first.
std::vector<RgbaImage> DearkPictures(const Bytes& icon, const std::string& suffix) {
    TempFolder folder;
    const std::filesystem::path dir = folder.Path();
    std::ofstream(dir / "icon.info", std::ios::binary)
        .write(reinterpret_cast<const char*>(icon.data()), std::streamsize(icon.size()));
    const std::string command = "'" + Deark().string() + "' -q -m amigaicon -od '" + dir.string() +
                                "' -o out '" + (dir / "icon.info").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const std::string wanted = suffix.empty() ? ".png" : "." + suffix + ".png";
        if (name.rfind("out.", 0) != 0 || name.size() < wanted.size() ||
            name.compare(name.size() - wanted.size(), wanted.size(), wanted) != 0)
            continue;
        // "out.000.png" is a classic picture; "out.002.n.png" is not one when no suffix is asked.
        if (suffix.empty() && std::count(name.begin(), name.end(), '.') != 2) continue;
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<RgbaImage> out;
    for (const auto& file : files) out.push_back(Must(ReadPicture(file)));
    return out;
}

// Classic pictures have no colours of their own: deark and Bitloom may draw them in other
// palettes, so the two agree when each colour of one stands for exactly one of the other.
bool SameIndices(const RgbaImage& a, const RgbaImage& b) {
    if (a.width != b.width || a.height != b.height) return false;
    std::map<std::uint32_t, std::uint32_t> forward, backward;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        const std::uint32_t ca = a.rgba[i] << 16 | a.rgba[i + 1] << 8 | a.rgba[i + 2];
        const std::uint32_t cb = b.rgba[i] << 16 | b.rgba[i + 1] << 8 | b.rgba[i + 2];
        if (forward.try_emplace(ca, cb).first->second != cb) return false;
        if (backward.try_emplace(cb, ca).first->second != ca) return false;
    }
    return true;
}

std::vector<RgbaImage> Pictures() {
    std::vector<RgbaImage> out = {Disc(48), ManyColours(93, 31, 200), ManyColours(7, 5, 3)};
    for (const auto& path : CorpusIcons(6)) {
        // Damaged icons of the corpus have no picture.
        if (Result<RgbaImage> picture = IconPicture(ReadFileBytes(path)))
            out.push_back(std::move(picture).value());
    }
    return out;
}

TEST(Deark, DecodesEveryKindItKnowsToTheSamePixels) {
    SkipWithoutDeark();
    for (const RgbaImage& picture : Pictures()) {
        SCOPED_TRACE(std::to_string(picture.width) + " x " + std::to_string(picture.height));
        for (IconKind kind : {IconKind::Classic, IconKind::NewIcon, IconKind::Colour}) {
            SCOPED_TRACE(IconKindName(kind));
            if (kind == IconKind::NewIcon && (picture.width > 93 || picture.height > 93)) continue;
            IconRecipe recipe;
            recipe.picture = picture;
            recipe.kinds = unsigned(kind);
            recipe.options.selectedKind = SelectedKind::Glow;
            const Bytes icon = Must(MakeIcon(recipe));
            if (kind == IconKind::Classic) {
                const ReadBack ours = ReadLayer(icon, IconLayer::Classic);
                const auto theirs = DearkPictures(icon, "");
                ASSERT_EQ(theirs.size(), 2u);
                EXPECT_TRUE(SameIndices(theirs[0], ours.normal));
                EXPECT_TRUE(SameIndices(theirs[1], ours.selected));
                continue;
            }
            const ReadBack ours =
                ReadLayer(icon, kind == IconKind::NewIcon ? IconLayer::NewIcon : IconLayer::Colour);
            const auto theirs = DearkPictures(icon, kind == IconKind::NewIcon ? "n" : "g");
            ASSERT_EQ(theirs.size(), 2u);
            EXPECT_EQ(Differences(theirs[0], ours.normal), 0);
            EXPECT_EQ(Differences(theirs[1], ours.selected), 0);
        }
    }
}

}  // namespace
}  // namespace bitloom::testing
