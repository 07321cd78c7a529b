// bitloom-icon making pictures: create from a picture file, set --picture and convert, run as
// the built program on real icons, each result read back with bitloom-convert --info and
// Bitloom's reader.
#include "icon_tool_fixture.h"
#include "result_checks.h"

#include <bitloom/alpha.h>
#include <bitloom/encode.h>
#include <bitloom/export.h>

#include <cmath>

namespace bitloom {
namespace {

using testing::Must;

using Bytes = std::vector<std::uint8_t>;

// A 48 by 48 drawing with a soft edge on a clear background, as a paint program saves it.
RgbaImage Drawing(int size = 48) {
    RgbaImage out{size, size, {}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - size / 2.0 + 0.5, y - size / 2.0 + 0.5);
            const double a = std::clamp(size * 0.4 - d, 0.0, 1.0);
            out.rgba.insert(out.rgba.end(),
                            {std::uint8_t(60 + x * 4 % 190), std::uint8_t(220 - y * 3 % 200),
                             std::uint8_t(x < size / 2 ? 90 : 200), std::uint8_t(a * 255)});
        }
    return out;
}

void SavePng(const RgbaImage& picture, const fs::path& path) {
    Bitmap bitmap;
    bitmap.Create(picture.width, picture.height, true);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.Pixel(x, y);
            StoreOverWhite(bitmap.Line(y) + 4 * x, p[0], p[1], p[2], p[3]);
        }
    ASSERT_TRUE(PngEncoder(PngAlpha::Keep).EncodeToFile(path, bitmap));
}

Bytes FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Pixels whose alpha differs by more than the reader's rounding, or whose colour differs by
// more than `slack` where both are opaque.
int Differences(const RgbaImage& a, const RgbaImage& b, int slack = 0) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        bool differs = std::abs(int(a.rgba[i + 3]) - int(b.rgba[i + 3])) > 2;
        if (a.rgba[i + 3] == 255 && b.rgba[i + 3] == 255)
            for (int c = 0; c < 3; ++c) differs |= std::abs(a.rgba[i + c] - b.rgba[i + c]) > slack;
        n += differs;
    }
    return n;
}

// Alpha as all or nothing, as palette pictures keep it.
RgbaImage Binarised(RgbaImage image) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = image.rgba[i] < kOpaqueFrom ? 0 : 255;
    return image;
}

class IconPicturesTest : public IconToolTest {
protected:
    void SetUp() override { SavePng(Drawing(), dir_ / "tool.png"); }
};

// A new user's first icon: a 48 by 48 PNG with transparency made into a tool icon for every
// Workbench, with the glow as its selected picture.
TEST_F(IconPicturesTest, CreateAToolIconForEveryWorkbench) {
    const RunResult r = Run({"create", "Tool.info", "--picture", "tool.png", "--type", "tool",
                             "--selected", "glow", "--kinds", "classic,newicon,colour,argb"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "1 icon: 1 changed, 0 already so, 0 failed\n");
    const json info = Info("Tool.info");
    EXPECT_EQ(info["problems"], json::array());
    EXPECT_EQ(info["icon_type"], "tool");
    EXPECT_EQ(info["stack_size"], 4096);
    EXPECT_EQ(info["highlight"], "image");
    EXPECT_EQ(info["unselected"]["source"], "argb");
    EXPECT_EQ(info["images"]["unselected"]["depth"], 3);
    EXPECT_EQ(info["newicon"]["IM1"]["width"], 48);
    EXPECT_EQ(info["newicon"]["IM2"]["header_valid"], true);
    EXPECT_EQ(info["colour_icon"]["images"].size(), 2u);
    EXPECT_EQ(info["colour_icon"]["argb"].size(), 2u);
    // The best picture is the drawing itself; the selected one its glow.
    const Bytes icon = FileBytes(dir_ / "Tool.info");
    EXPECT_EQ(Differences(Must(IconPicture(icon)), Drawing()), 0);
    EXPECT_EQ(Differences(Must(IconPicture(icon, true)), GlowPicture(Drawing(), kGlowColour)), 0);
}

// The default kinds: a classic picture with an OS 3.5 colour picture; a PNG icon on its own.
TEST_F(IconPicturesTest, CreateDefaultsAndPngIcons) {
    ASSERT_EQ(Run({"create", "Default.info", "--picture", "tool.png"}).status, 0);
    json info = Info("Default.info");
    EXPECT_EQ(info["icon_type"], "project");
    EXPECT_EQ(info["unselected"]["source"], "colouricon");
    EXPECT_EQ(info["colour_icon"]["argb"].size(), 0u);
    EXPECT_TRUE(info["newicon"]["IM1"].is_null());

    // The classic picture's planes follow the palette, a palette file's too, or --depth.
    WriteFile(dir_ / "four.gpl", "GIMP Palette\n0 0 0\n255 255 255\n255 0 0\n0 0 255\n");
    for (const auto& [args, depth] :
         std::vector<std::pair<std::vector<std::string>, int>>{{{"--palette", "wb13"}, 2},
                                                               {{"--palette", "four.gpl"}, 2},
                                                               {{"--palette", "auto"}, 3},
                                                               {{"--depth", "1"}, 1}}) {
        std::vector<std::string> command = {"create",   "Classic.info", "--picture",
                                            "tool.png", "--kinds",      "classic"};
        command.insert(command.end(), args.begin(), args.end());
        ASSERT_EQ(Run(command).status, 0) << args[1];
        EXPECT_EQ(Info("Classic.info")["images"]["unselected"]["depth"], depth) << args[1];
    }
    ASSERT_EQ(
        Run({"create", "Png.info", "--picture", "tool.png", "--kinds", "png", "--type", "drawer"})
            .status,
        0);
    info = Info("Png.info");
    EXPECT_EQ(info["unselected"]["source"], "png");
    EXPECT_EQ(info["icon_type"], "drawer");
    EXPECT_EQ(Differences(Must(IconPicture(FileBytes(dir_ / "Png.info"))), Drawing()), 0);
}

// Another icon's values as the template: its tooltypes, default tool and stack stay; its old
// pictures of kinds not asked for go; the type can be changed.
TEST_F(IconPicturesTest, CreateFromATemplate) {
    Copy("newicon-format-tool.info", "template.info");
    const json before = Info("template.info");
    ASSERT_FALSE(before["newicon"]["IM1"].is_null());
    const RunResult r = Run({"create", "New.info", "--picture", "tool.png", "--template",
                             "template.info", "--type", "project"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json info = Info("New.info");
    EXPECT_EQ(info["icon_type"], "project");
    EXPECT_EQ(info["default_tool"], before["default_tool"]);
    EXPECT_EQ(info["stack_size"], before["stack_size"]);
    EXPECT_TRUE(info["newicon"]["IM1"].is_null());
    EXPECT_EQ(info["unselected"]["source"], "colouricon");
    // The template itself is untouched.
    EXPECT_EQ(Info("template.info"), before);
}

// Pictures too large or kinds that do not go together get a message naming the limit, and
// nothing is written; a usage error is one.
TEST_F(IconPicturesTest, LimitsAndUsageErrors) {
    SavePng(Drawing(100), dir_ / "large.png");
    RunResult r = Run({"create", "Large.info", "--picture", "large.png", "--kinds", "newicon"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("93 by 93 pixels; this one has 100 by 100"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "Large.info"));
    SavePng(Drawing(300), dir_ / "huge.png");
    r = Run({"create", "Huge.info", "--picture", "huge.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("256 by 256"), std::string::npos) << r.err;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"create", "X.info", "--picture", "tool.png", "--kinds",
                                   "png,classic"},
          {"create", "X.info", "--picture", "tool.png", "--kinds", "bogus"},
          {"create", "X.info", "--picture", "missing.png"},
          {"create", "X.info", "--picture", "tool.png", "--palette", "nosuch.gpl"},
          {"create", "X.info", "--picture", "tool.png", "--depth", "9"},
          {"convert", "X.info"},
          {"convert", "--drop", "classic", "X.info"}}) {
        r = Run(args);
        EXPECT_EQ(r.status, 2) << args[3] << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "X.info"));
    }
}

// set --picture replaces the pictures of the kinds the icon has and keeps everything else;
// --dry-run writes nothing and --backup keeps the icon as it was.
TEST_F(IconPicturesTest, SetReplacesPicturesAndKeepsTheRest) {
    Copy("colour-yam-tool.info", "yam.info");
    const json before = Info("yam.info");
    const Bytes original = FileBytes(dir_ / "yam.info");
    RunResult r = Run({"set", "--dry-run", "--picture", "tool.png", "yam.info"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileBytes(dir_ / "yam.info"), original);
    r = Run({"set", "--backup", "--picture", "tool.png", "--selected", "darker", "yam.info"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileBytes(dir_ / "yam.info.bak"), original);
    const json info = Info("yam.info");
    EXPECT_EQ(info["tooltypes"], before["tooltypes"]);
    EXPECT_EQ(info["default_tool"], before["default_tool"]);
    EXPECT_EQ(info["position"], before["position"]);
    EXPECT_EQ(info["icon_type"], before["icon_type"]);
    EXPECT_EQ(info["unselected"]["source"], before["unselected"]["source"]);
    EXPECT_EQ(info["colour_icon"]["face"]["width"], 48);
    // A picture of more than 256 colours reduced to a palette stays close to itself.
    EXPECT_EQ(
        Differences(Must(IconPicture(FileBytes(dir_ / "yam.info"))), Binarised(Drawing()), 24), 0);
}

// convert over a folder: icons gain the kinds they lack from their own best picture, those
// that have them are left alone, a file that is no icon fails without stopping the rest; a
// NewIcon made a colour icon and back keeps its picture.
TEST_F(IconPicturesTest, ConvertAFolderAndBack) {
    for (const char* name :
         {"classic-ahi-tool.info", "newicon-format-tool.info", "colour-yam-tool.info"})
        Copy(name, std::string("icons/") + name);
    WriteFile(dir_ / "icons/broken.info", "not an icon");
    const RgbaImage newIcon = Must(IconPicture(FileBytes(dir_ / "icons/newicon-format-tool.info")));
    RunResult r = Run({"convert", "-r", "--kinds", "classic,colour", "icons"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("4 icons: 2 changed, 1 already so, 1 failed"), std::string::npos) << r.err;
    for (const char* name : {"classic-ahi-tool.info", "newicon-format-tool.info"}) {
        const json info = Info(std::string("icons/") + name);
        EXPECT_EQ(info["unselected"]["source"], "colouricon") << name;
    }
    r = Run({"convert", "--drop", "newicon", "icons/newicon-format-tool.info"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes colour = FileBytes(dir_ / "icons/newicon-format-tool.info");
    EXPECT_EQ(Differences(Must(IconPicture(colour)), newIcon), 0);
    EXPECT_TRUE(Info("icons/newicon-format-tool.info")["newicon"]["IM1"].is_null());
    r = Run(
        {"convert", "--kinds", "newicon", "--drop", "colour", "icons/newicon-format-tool.info"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json info = Info("icons/newicon-format-tool.info");
    EXPECT_EQ(info["unselected"]["source"], "newicon");
    EXPECT_TRUE(info["colour_icon"].is_null());
    EXPECT_EQ(
        Differences(Must(IconPicture(FileBytes(dir_ / "icons/newicon-format-tool.info"))), newIcon),
        0);
}

}  // namespace
}  // namespace bitloom
