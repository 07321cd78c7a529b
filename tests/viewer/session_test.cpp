// The viewer session: open, drop and browse, the title, the enabled commands, what a copy
// and a save take, and what the window is told.
#include <bitloom/viewer_session.h>

#include "icon_builder.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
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
    SaveAnswer AskToSave(const std::string&) override { return SaveAnswer::Cancel; }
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

// A failed open keeps the file's name in the title; the status line says what happened to
// it, also when the open fails without a box.
TEST_F(SessionTest, FailedOpenKeepsTheNameAndSaysWhatHappened) {
    const fs::path broken = Broken("broken.info");
    const fs::path missing = fs::path(folder.Path()) / "gone.info";
    const fs::path drawer = fs::path(folder.Path()) / "Drawer.info";
    fs::create_directory(drawer);
    session.Open(broken);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(session.Title(), "broken.info - Bitloom 1.0");
    std::string message = view.boxes[0].text;
    std::replace(message.begin(), message.end(), '\n', ' ');
    EXPECT_EQ(session.Status(), "broken.info: " + message);

    struct Case {
        fs::path path;
        std::string status;
    };
    const Case silent[] = {
        {missing, "gone.info: The file does not exist."},
        {drawer, "Drawer.info: This is a folder, not an icon file."},
    };
    for (const Case& c : silent) {
        session.Open(c.path);
        EXPECT_EQ(session.Title(), c.path.filename().string() + " - Bitloom 1.0");
        EXPECT_EQ(session.Status(), c.status);
    }
    EXPECT_EQ(view.boxes.size(), 1u);  // no box for either

    session.Open(Copy(kNewIcon, "Disk.info"));
    EXPECT_EQ(session.Status(), "");
    session.Drop({fs::path(folder.Path()) / "notes.txt", fs::path(folder.Path()) / "b.png"});
    EXPECT_EQ(session.Status(), "notes.txt: Not an icon file: its name does not end in \".info\".");
    EXPECT_EQ(view.boxes.size(), 1u);
    // A dropped folder is said to be one.
    const fs::path drawer2 = fs::path(folder.Path()) / "Pictures";
    fs::create_directory(drawer2);
    session.Drop({drawer2});
    EXPECT_EQ(session.Status(), "Pictures: This is a folder, not an icon file.");
    EXPECT_EQ(view.boxes.size(), 1u);
}

TEST_F(SessionTest, DropOpensTheFirstIconNameAndAnyDropEmptiesThePictures) {
    const fs::path icon = Copy(kNewIcon, "Disk.info");
    session.Drop({fs::path(folder.Path()) / "notes.txt", icon, Copy(kNewIcon, "Other.info")});
    EXPECT_EQ(session.CurrentFile(), icon);
    // ".info" in any case, as open and browse take it.
    const fs::path upper = Copy(kNewIcon, "DISK.INFO");
    session.Drop({upper});
    EXPECT_EQ(session.CurrentFile(), upper);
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
}

// Paging and a change of rendering never stop at a box: what a box would say goes to the
// status line and the details. An open the user asked for keeps its box.
TEST_F(SessionTest, PagingAndRenderingChangesSayTroublesWithoutBoxes) {
    const fs::path a = Copy(kNewIcon, "a.info");
    const fs::path b = Broken("b.info");
    // A damaged icon whose pictures still draw: its end is cut off.
    const fs::path c = fs::path(folder.Path()) / "c.info";
    {
        std::ifstream in(fs::path(BITLOOM_SAMPLES_DIR) / "planar-Eric_Gerard-New.info",
                         std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        bytes.resize(bytes.size() - 60);
        std::ofstream(c, std::ios::binary) << bytes;
    }
    session.Open(b);
    ASSERT_EQ(view.boxes.size(), 1u);
    const std::string brokenText = view.boxes[0].text;
    session.Open(c);
    ASSERT_EQ(view.boxes.size(), 2u);
    const std::string damagedText = view.boxes[1].text;
    ASSERT_FALSE(session.UnselectedBitmap().Empty());
    view.boxes.clear();

    const auto oneLine = [](std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    // The details give a message's every line; its first is enough to know it by.
    const auto saysInDetails = [&](const std::string& text) {
        return session.DetailsText().find(text.substr(0, text.find('\n'))) != std::string::npos;
    };
    struct Step {
        void (ViewerSession::*command)();
        fs::path shown;
        std::string status;  // empty: no trouble
    };
    const Step steps[] = {
        {&ViewerSession::ShowFirst, a, ""},
        {&ViewerSession::ShowNext, b, "b.info: " + oneLine(brokenText)},
        {&ViewerSession::ShowNext, c, "c.info: " + oneLine(damagedText)},
        {&ViewerSession::ShowPrevious, b, "b.info: " + oneLine(brokenText)},
        {&ViewerSession::ShowLast, c, "c.info: " + oneLine(damagedText)},
    };
    for (const Step& step : steps) {
        (session.*step.command)();
        EXPECT_EQ(session.CurrentFile(), step.shown);
        EXPECT_EQ(session.Status(), step.status);
        if (!step.status.empty()) {
            EXPECT_TRUE(saysInDetails(step.shown == b ? brokenText : damagedText));
        }
    }
    EXPECT_FALSE(session.UnselectedBitmap().Empty());  // the damaged icon still draws

    // Every palette or layer drawn again, without its box, saying it the same way.
    for (const PaletteName palette : {PaletteName::Wb13, PaletteName::Wb2, PaletteName::Auto}) {
        Rendering rendering;
        rendering.palette = palette;
        ASSERT_TRUE(session.SetRendering(rendering));
        EXPECT_EQ(session.Status(), "c.info: " + oneLine(damagedText));
        EXPECT_TRUE(saysInDetails(damagedText));
    }
    EXPECT_TRUE(view.boxes.empty());

    // The user's own open, and a drop, show their boxes again.
    session.Open(c);
    EXPECT_EQ(view.boxes.size(), 1u);
    session.Drop({b});
    EXPECT_EQ(view.boxes.size(), 2u);
}

// What a window says of its own commands stays until the next open.
TEST_F(SessionTest, AWindowsOwnWordStaysUntilTheNextOpen) {
    session.Open(Broken("b.info"));
    const int changes = view.changes;
    session.Say("Done.");
    EXPECT_EQ(session.Status(), "Done.");
    EXPECT_GT(view.changes, changes);
    session.Open(Copy(kNewIcon, "a.info"));
    EXPECT_EQ(session.Status(), "");
}

TEST_F(SessionTest, BrowsingShowsThePlaceInTheTitleAndHomeAndEndGoToTheEnds) {
    const fs::path a = Copy(kNewIcon, "a.info");
    Copy(kNewIcon, "b.info");
    const fs::path c = Copy(kNewIcon, "c.info");
    session.Open(a);
    EXPECT_EQ(session.Title(), "a.info - Bitloom 1.0");  // not browsing yet
    session.ShowNext();
    EXPECT_EQ(session.Title(), "b.info (2 of 3) - Bitloom 1.0");
    session.ShowLast();
    EXPECT_EQ(session.CurrentFile(), c);
    EXPECT_EQ(session.Title(), "c.info (3 of 3) - Bitloom 1.0");
    session.ShowFirst();
    EXPECT_EQ(session.CurrentFile(), a);
    EXPECT_EQ(session.Title(), "a.info (1 of 3) - Bitloom 1.0");
    // A change of rendering draws the same icon again and keeps its place.
    Rendering rendering;
    rendering.palette = PaletteName::Wb2;
    ASSERT_TRUE(session.SetRendering(rendering));
    EXPECT_EQ(session.Title(), "a.info (1 of 3) - Bitloom 1.0");
    // Opening another way ends browsing.
    session.Open(c);
    EXPECT_EQ(session.Title(), "c.info - Bitloom 1.0");
}

// The details are the converter's report of the icon shown: its tooltypes, where each
// picture came from, and the messages of its load.
TEST_F(SessionTest, DetailsReportTheIconShown) {
    EXPECT_EQ(session.Description(), std::nullopt);
    EXPECT_EQ(session.DetailsText(), "");
    session.Open(Copy(kNewIcon, "Disk.info"));
    ASSERT_TRUE(session.Description());
    EXPECT_EQ(session.Description()->unselected.source, PictureSource::NewIcon);
    EXPECT_EQ(session.Description()->unselected.width, 36);
    const std::string text = session.DetailsText();
    // The path as the system writes it, with "\" between folders on Windows.
    const std::string separator(1, char(fs::path::preferred_separator));
    EXPECT_NE(text.find(separator + "Disk.info\n"), std::string::npos);
    EXPECT_NE(text.find("\nicon type: project\n"), std::string::npos);
    EXPECT_NE(text.find("\ntooltypes:\n  - \xc2\xbb\xc2\xbb Icon by Psyco7 \xc2\xab\xc2\xab\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nunselected: width 36, height 40, source newicon\n"), std::string::npos);
    EXPECT_NE(text.find("\nauto palette: magicwb\n"), std::string::npos);

    session.Open(Broken("Broken.info"));
    ASSERT_EQ(session.Description()->messages.size(), 1u);
    EXPECT_EQ(session.Description()->messages[0].text, view.boxes.back().text);
    session.Open(fs::path(folder.Path()) / "missing.info");
    EXPECT_EQ(session.Description()->error, "The file does not exist.");
    session.Drop({fs::path(folder.Path()) / "notes.txt"});
    EXPECT_EQ(session.Description(), std::nullopt);
}

// The pixels of a classic picture in each palette, and what the layers show.
TEST_F(SessionTest, RenderingChoicesRedrawTheIconAndAMissingLayerSaysSo) {
    const fs::path os1 = fs::path(folder.Path()) / "Install.info";
    fs::copy_file(fs::path(BITLOOM_TEST_DATA_DIR) / "viewer/os1-cdvdfs-install.info", os1);
    session.Open(os1);
    EXPECT_EQ(session.Description()->unselected.source, PictureSource::NewIcon);
    const int newIconWidth = session.UnselectedBitmap().Width();

    Rendering classic;
    classic.layer = IconLayer::Classic;
    ASSERT_TRUE(session.SetRendering(classic));
    EXPECT_EQ(session.CurrentRendering(), classic);
    EXPECT_EQ(session.Description()->unselected.source, PictureSource::Planar);
    EXPECT_NE(session.UnselectedBitmap().Width(), newIconWidth);
    const auto pixel = [&](int x = 0, int y = 0) {
        const std::uint8_t* at = session.UnselectedBitmap().Line(y) + 4 * x;
        return std::array<int, 3>{at[0], at[1], at[2]};
    };
    const auto magicWb = pixel();

    Rendering automatic = classic;
    automatic.palette = PaletteName::Auto;  // an OS 1.x icon of two planes: the OS 1.x colours
    ASSERT_TRUE(session.SetRendering(automatic));
    const auto os1Colours = pixel();
    EXPECT_NE(os1Colours, magicWb);
    Rendering wb13 = classic;
    wb13.palette = PaletteName::Wb13;
    ASSERT_TRUE(session.SetRendering(wb13));
    EXPECT_EQ(pixel(), os1Colours);

    // A palette file's colours; a file that cannot be used changes nothing and says why.
    const fs::path gpl = fs::path(folder.Path()) / "red.gpl";
    std::ofstream(gpl, std::ios::binary) << "GIMP Palette\n255 0 0\n";
    Rendering fromFile = classic;
    fromFile.paletteFile = gpl;
    ASSERT_TRUE(session.SetRendering(fromFile));
    // One colour: every index takes it; it is pure red in the bitmap's byte order.
    const std::array<int, 3> red = pixel();
    EXPECT_EQ(red[0] + red[1] + red[2], 255);
    EXPECT_EQ(std::max({red[0], red[1], red[2]}), 255);
    for (int y = 0; y < session.UnselectedBitmap().Height(); ++y) {
        for (int x = 0; x < session.UnselectedBitmap().Width(); ++x) ASSERT_EQ(pixel(x, y), red);
    }
    const std::size_t boxes = view.boxes.size();
    Rendering broken = classic;
    broken.paletteFile = fs::path(folder.Path()) / "gone.gpl";
    EXPECT_FALSE(session.SetRendering(broken));
    ASSERT_EQ(view.boxes.size(), boxes + 1);
    EXPECT_EQ(view.boxes.back().text, "gone.gpl: No such file or directory");
    EXPECT_EQ(session.CurrentRendering(), fromFile);

    Rendering colour;
    colour.layer = IconLayer::Colour;
    ASSERT_TRUE(session.SetRendering(colour));
    EXPECT_TRUE(session.UnselectedBitmap().Empty());
    EXPECT_EQ(session.Status(), "Install.info: This icon has no colour pictures.");
    EXPECT_EQ(view.boxes.size(), boxes + 1);  // a missing layer is no error box
}

TEST_F(SessionTest, AClassicIconWithoutASelectedPictureGetsWorkbenchsOnRequest) {
    const fs::path icon = fs::path(folder.Path()) / "Plain.info";
    const testing::Bytes bytes = testing::BuildIcon({});
    std::ofstream(icon, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    session.Open(icon);
    EXPECT_TRUE(session.SelectedBitmap().Empty());
    Rendering workbench;
    workbench.selected = SelectedMode::Workbench;
    ASSERT_TRUE(session.SetRendering(workbench));
    EXPECT_EQ(session.SelectedBitmap().Width(), session.UnselectedBitmap().Width());
    EXPECT_EQ(session.Description()->selected.source, PictureSource::Planar);
    EXPECT_TRUE(session.Enabled().saveSelected);
    // Complemented: no pixel keeps its colour.
    for (int x = 0; x < session.UnselectedBitmap().Width(); ++x) {
        EXPECT_NE(std::memcmp(session.SelectedBitmap().Line(0) + 4 * x,
                              session.UnselectedBitmap().Line(0) + 4 * x, 3),
                  0);
    }
}

TEST_F(SessionTest, CopyTakesThePictureUnderTheMouseOrElseTheOther) {
    EXPECT_EQ(session.PictureToCopy(true), std::nullopt);
    EXPECT_EQ(session.PictureToCopy(false), std::nullopt);
    EXPECT_EQ(session.ScaledPicture(), Picture::Unselected);
    session.Open(Copy(kNewIcon, "Disk.info"));
    EXPECT_EQ(session.PictureToCopy(true), Picture::Selected);
    EXPECT_EQ(session.PictureToCopy(false), Picture::Unselected);
    EXPECT_EQ(session.ScaledPicture(), Picture::Unselected);
    session.UnselectedBitmap().Clear();
    EXPECT_EQ(session.PictureToCopy(false), Picture::Selected);
    // Zoom steps go from the scale of the picture that shows.
    EXPECT_EQ(session.ScaledPicture(), Picture::Selected);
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
