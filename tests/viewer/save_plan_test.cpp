// The one planning step of every save: the final name, the type, and whether to ask.
#include <bitloom/save_plan.h>

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace bitloom {
namespace {

namespace fs = std::filesystem;

SaveDialogResult Chosen(const std::string& path, int typeIndex) {
    SaveDialogResult chosen;
    chosen.confirmed = true;
    chosen.path = path;
    chosen.fileTypeIndex = typeIndex;
    const FileNameExtension extension = ExtensionOfPath(path);
    chosen.extension = extension.extension;
    chosen.extensionPosition = static_cast<std::uint16_t>(extension.position);
    return chosen;
}

TEST(SavePlanTest, NameTypeAndQuestionForEveryKindOfDialog) {
    testing::TempFolder folder;
    const std::string base = folder.Path() + "/";
    std::ofstream(base + "old.png") << "x";
    std::ofstream(base + "typed.bmp") << "x";
    fs::create_directory(base + "dir.tif");
    struct Case {
        const char* why;
        std::string typed;
        int type;
        bool dialogAsked;  // the dialog confirmed replacing the typed name itself
        std::string path;
        ImageFormat format;
        bool ask;
    };
    const Case cases[] = {
        {"new name gets the type's extension", "new", 1, false, "new.bmp", ImageFormat::Bmp, false},
        {"fixed up onto an existing file", "old.jpg", 3, false, "old.png", ImageFormat::Png, true},
        {"fixed up onto an existing file, the dialog asked about another", "old", 3, true,
         "old.png", ImageFormat::Png, true},
        {"typed name exists, nobody asked", "typed.bmp", 1, false, "typed.bmp", ImageFormat::Bmp,
         true},
        {"typed name exists, the dialog asked", "typed.bmp", 1, true, "typed.bmp", ImageFormat::Bmp,
         false},
        {"a folder is never offered for replacing", "dir", 4, false, "dir.tif", ImageFormat::Tiff,
         false},
        {"the type decides, not the typed extension", "pic.png", 2, false, "pic.jpg",
         ImageFormat::Jpeg, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto plan = PlanSave(Chosen(base + c.typed, c.type), c.dialogAsked);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->path, fs::path(base + c.path));
        EXPECT_EQ(plan->type->format, c.format);
        EXPECT_EQ(plan->askBeforeReplacing, c.ask);
    }
    EXPECT_EQ(PlanSave(Chosen(base + "x", 0), false), std::nullopt);
    EXPECT_EQ(PlanSave(Chosen(base + "x", 5), false), std::nullopt);
}

}  // namespace
}  // namespace bitloom
