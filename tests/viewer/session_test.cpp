// The viewer session: open, drop and browse, the title, the enabled commands, what a copy
// and a save take, and what the window is told.
#include <bitloom/viewer_session.h>

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace bitloom {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNewIcon = "NewIcons-new.info";

struct Box {
    std::string text;
    std::string caption;
    MessageKind kind;
};

// Records what the session tells its window.
class RecordingView : public SessionView {
public:
    void ShowBox(const std::string& text, const std::string& caption, MessageKind kind) override {
        boxes.push_back({text, caption, kind});
    }
    void SessionChanged() override { ++changes; }
    std::vector<Box> boxes;
    int changes = 0;
};

class SessionTest : public ::testing::Test {
protected:
    fs::path Copy(const char* sample, const std::string& name) {
        const fs::path target = fs::path(folder.Path()) / name;
        fs::copy_file(fs::path(BITLOOM_SAMPLES_DIR) / sample, target,
                      fs::copy_options::overwrite_existing);
        return target;
    }
    fs::path Broken(const std::string& name) {
        const fs::path target = fs::path(folder.Path()) / name;
        std::ofstream(target, std::ios::binary) << std::string(100, 'x');
        return target;
    }

    testing::TempFolder folder;
    RecordingView view;
    ViewerSession session{view};
};

TEST_F(SessionTest, OpenFillsThePicturesTitleAndCommands) {
    EXPECT_EQ(session.Title(), "Bitloom 1.0");
    EXPECT_FALSE(session.Enabled().copy);
    const fs::path disk = Copy(kNewIcon, "Disk.info");
    session.Open(disk);
    EXPECT_EQ(session.CurrentFile(), disk);
    EXPECT_EQ(session.Title(), "Disk.info - Bitloom 1.0");
    const EnabledCommands enabled = session.Enabled();
    EXPECT_TRUE(enabled.saveUnselected && enabled.saveSelected && enabled.copyUnselected &&
                enabled.copySelected && enabled.copy);
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_GT(view.changes, 0);

    // Only a picture with pixels can be saved or copied.
    session.SelectedBitmap().Clear();
    session.PicturesChanged();
    EXPECT_TRUE(session.Enabled().saveUnselected);
    EXPECT_FALSE(session.Enabled().saveSelected);
    EXPECT_FALSE(session.Enabled().copySelected);
}

TEST_F(SessionTest, BrokenFileEmptiesThePicturesWithOneBox) {
    session.Open(Copy(kNewIcon, "Disk.info"));
    const int changesBefore = view.changes;
    session.Open(Broken("broken.info"));
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].caption, "Bitloom Error");
    EXPECT_EQ(view.boxes[0].kind, MessageKind::Warning);
    EXPECT_GT(view.changes, changesBefore);
    EXPECT_TRUE(session.UnselectedBitmap().Empty());
    EXPECT_TRUE(session.SelectedBitmap().Empty());
    EXPECT_FALSE(session.Enabled().copy);
}

TEST_F(SessionTest, DropOpensTheFirstIconNameAndAnyDropEmptiesThePictures) {
    const fs::path icon = Copy(kNewIcon, "Disk.info");
    session.Drop({fs::path(folder.Path()) / "notes.txt", icon, Copy(kNewIcon, "Other.info")});
    EXPECT_EQ(session.CurrentFile(), icon);
    EXPECT_FALSE(session.UnselectedBitmap().Empty());
    session.Drop({fs::path(folder.Path()) / "notes.txt"});
    EXPECT_EQ(session.CurrentFile(), std::nullopt);
    EXPECT_TRUE(session.UnselectedBitmap().Empty());
    EXPECT_EQ(session.Title(), "Bitloom 1.0");
}

TEST_F(SessionTest, BrowsingGoesThroughTheFolderAndStopsAtItsEnds) {
    const fs::path a = Copy(kNewIcon, "a.info");
    const fs::path b = Broken("b.info");
    const fs::path c = Copy(kNewIcon, "c.info");
    session.ShowNext();  // nothing open: nothing to browse from
    EXPECT_EQ(session.CurrentFile(), std::nullopt);
    session.Open(a);
    for (const fs::path& expected : {b, c, c}) {
        session.ShowNext();
        EXPECT_EQ(session.CurrentFile(), expected);
    }
    for (const fs::path& expected : {b, a, a}) {
        session.ShowPrevious();
        EXPECT_EQ(session.CurrentFile(), expected);
    }
    EXPECT_EQ(view.boxes.size(), 2u);  // b twice; a broken file does not stop browsing
}

TEST_F(SessionTest, CopyTakesThePictureUnderTheMouseOrElseTheOther) {
    EXPECT_EQ(session.PictureToCopy(true), std::nullopt);
    EXPECT_EQ(session.PictureToCopy(false), std::nullopt);
    session.Open(Copy(kNewIcon, "Disk.info"));
    EXPECT_EQ(session.PictureToCopy(true), Picture::Selected);
    EXPECT_EQ(session.PictureToCopy(false), Picture::Unselected);
    session.UnselectedBitmap().Clear();
    EXPECT_EQ(session.PictureToCopy(false), Picture::Selected);
    session.SelectedBitmap().Clear();
    session.Open(Copy(kNewIcon, "Disk.info"));
    session.SelectedBitmap().Clear();
    EXPECT_EQ(session.PictureToCopy(true), Picture::Unselected);
}

TEST(SaveRequestTest, TitlesAndDefaultNames) {
    const SaveRequest unselected = ViewerSession::SaveRequestFor(Picture::Unselected);
    const SaveRequest selected = ViewerSession::SaveRequestFor(Picture::Selected);
    EXPECT_EQ(unselected.title, "Save Unselected Image As...");
    EXPECT_EQ(unselected.defaultName, "Unselected");
    EXPECT_EQ(selected.title, "Save Selected Image As...");
    EXPECT_EQ(selected.defaultName, "Selected");
}

}  // namespace
}  // namespace bitloom
