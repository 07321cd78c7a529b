// The view controller under a recording window: zoom steps, fitting and the wheel, one pan
// offset for both pictures, Copy, where the open dialogs start, saving's error box, help,
// the settings kept between runs, and the command table both windows build from.
#include <bitloom/viewer_controller.h>

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bitloom {
namespace {

namespace fs = std::filesystem;

// Puts a ViewController between a settings store held in memory and a window that draws nothing,
// so its decisions can be checked without a toolkit. A test puts prepared answers into the
// window's fields, runs commands or calls the controller directly, and then reads the controller's
// state and the calls the window recorded. The fixture loads settings from an empty store before
// the test body, so the first recorded calls may come from that load. Settings outlive one
// controller because the store stands apart from it. The command table is checked on its own, with
// no controller.
class MapStore : public SettingsStore {
public:
    std::optional<int> ReadNumber(const std::string& key) const override {
        const auto found = numbers.find(key);
        // A key that was not written reads as no value, which keeps it apart from a stored 0. That
        // is what a first run looks like to LoadSettings.
        return found == numbers.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::string> ReadText(const std::string& key) const override {
        const auto found = texts.find(key);
        return found == texts.end() ? std::nullopt : std::optional(found->second);
    }
    void WriteNumber(const std::string& key, int value) override { numbers[key] = value; }
    void WriteText(const std::string& key, const std::string& value) override {
        texts[key] = value;
    }
    // Numbers and texts have separate maps, so a key written as a number is not found when it is
    // read as a text.
    std::map<std::string, int> numbers;
    std::map<std::string, std::string> texts;
};

// Returns the prepared result at once, whatever it is offered. A value-initialised result stands
// for a cancelled dialog, so a test that sets no answer saves nothing.
class SaveAnswer : public SaveDialog {
public:
    SaveDialogResult Run(const std::string&, const std::string&, const std::string&) override {
        return answer;
    }
    bool ConfirmReplace(const std::string&) override { return true; }
    SaveDialogResult answer;
};

// A window that records what it is asked and answers as the test says.
class RecordingFace : public ViewerFace {
public:
    void ShowBox(const std::string& text, const std::string& caption, MessageKind kind) override {
        boxes.push_back({text, caption, kind});
    }
    void SessionChanged() override { ++sessionChanges; }
    void ViewChanged() override { ++viewChanges; }
    // The calls are kept in order rather than as the last state alone, so a test can tell one call
    // from two and see the value set while the settings were loading.
    void ShowDetails(bool shown) override { detailsShown.push_back(shown); }
    PictureArea AreaOf(Picture picture) const override {
        return area[picture == Picture::Selected ? 1 : 0];
    }
    int PixelsPerPoint() const override { return pixelsPerPoint; }
    bool MouseOverSelected() const override { return mouseOverSelected; }
    // The choice is always cancelled here, so Command::Open can be run for its start folder alone.
    // Tests that need an icon open it through the session.
    std::optional<fs::path> AskForIconFile(const fs::path& startFolder) override {
        iconFolders.push_back(startFolder);
        return std::nullopt;
    }
    std::optional<fs::path> AskForPaletteFile(const fs::path& startFolder) override {
        paletteFolders.push_back(startFolder);
        return paletteAnswer;
    }
    SaveDialog& SaveDialogs() override { return save; }
    // Keeps the bitmap's address, not its pixels. Both test pictures can have the same size and
    // content, so only the address tells which of the session's bitmaps was copied.
    void CopyToClipboard(const Bitmap& bitmap) override { copied.push_back(&bitmap); }
    void ShowAboutBox() override { ++aboutBoxes; }
    // The returned text is the reason the help could not be opened; no value means it opened. The
    // document is recorded in both cases.
    std::optional<std::string> OpenHelp(const std::optional<fs::path>& document) override {
        helpDocuments.push_back(document);
        return helpAnswer;
    }
    bool RegisterInfoFiles() override { return registers; }
    void Exit() override { ++exits; }
    // The enumeration needs its namespace written out, because the unqualified name finds the
    // dialog class declared above in the unnamed namespace.
    bitloom::SaveAnswer AskToSave(const std::string& question) override {
        questions.push_back(question);
        return saveAnswer;
    }
    std::optional<IconInformation> AskForInformation(const IconInformation& shown) override {
        informationShown.push_back(shown);
        return informationAnswer;
    }
    std::optional<fs::path> AskForPictureFile(const fs::path& startFolder) override {
        pictureFolders.push_back(startFolder);
        return pictureAnswer;
    }
    std::optional<fs::path> AskForIconName(const fs::path& icon) override {
        iconNamesOffered.push_back(icon);
        return iconNameAnswer;
    }

    std::vector<ShownBox> boxes;
    int sessionChanges = 0;
    int viewChanges = 0;
    std::vector<bool> detailsShown;
    // Index 0 is the unselected picture and 1 the selected one, as in AreaOf. The scales and pan
    // limits expected by the tests are worked from these areas of 100, so other defaults would
    // change their numbers.
    PictureArea area[2] = {{100, 100, 100, 100}, {100, 100, 100, 100}};
    int pixelsPerPoint = 1;
    bool mouseOverSelected = false;
    std::vector<fs::path> iconFolders;
    std::vector<fs::path> paletteFolders;
    std::optional<fs::path> paletteAnswer;
    SaveAnswer save;
    std::vector<const Bitmap*> copied;
    int aboutBoxes = 0;
    std::vector<std::optional<fs::path>> helpDocuments;
    std::optional<std::string> helpAnswer;
    bool registers = true;
    int exits = 0;
    std::vector<std::string> questions;
    // Cancel is the default, so a question a test did not prepare for leaves the icon and its
    // changes in place.
    bitloom::SaveAnswer saveAnswer = bitloom::SaveAnswer::Cancel;
    std::vector<IconInformation> informationShown;
    std::optional<IconInformation> informationAnswer;
    std::vector<fs::path> pictureFolders;
    std::optional<fs::path> pictureAnswer;
    std::vector<fs::path> iconNamesOffered;
    std::optional<fs::path> iconNameAnswer;
};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override { controller.LoadSettings(); }
    Bitmap& Unselected() { return controller.Session().UnselectedBitmap(); }
    Bitmap& Selected() { return controller.Session().SelectedBitmap(); }
    // Gives the session square pictures of these sides; a side of 0 leaves that picture empty. The
    // bitmaps are changed directly, behind the session's back, so PicturesChanged has to come last
    // for the view to take up the new sizes, such as a pan that no longer fits.
    void Pictures(int unselectedSide, int selectedSide) {
        Unselected().Clear();
        Selected().Clear();
        if (unselectedSide > 0) Unselected().Create(unselectedSide, unselectedSide);
        if (selectedSide > 0) Selected().Create(selectedSide, selectedSide);
        controller.Session().PicturesChanged();
    }

    // The controller is built from the store and the window, so both are declared before it.
    // Members are built in this order and destroyed in reverse, which keeps both alive for as long
    // as the controller.
    MapStore store;
    RecordingFace face;
    ViewController controller{face, store};
};

TEST_F(ControllerTest, ZoomStepsGoFromTheFittedScaleAndTheWheelCountsWholeNotches) {
    Pictures(30, 30);
    controller.Execute(Command::Fit);
    EXPECT_EQ(controller.Zoom(), kFitZoom);
    EXPECT_EQ(controller.Scale(Picture::Unselected), 3.0);  // 100 / 30, whole multiples
    EXPECT_EQ(controller.ZoomText(), "Fit, 3\u00d7");
    // A step from Fit starts at the scale on the screen: from 3 it goes in to 4 and, after fitting
    // again, out to 2.
    controller.Execute(Command::ZoomIn);
    EXPECT_EQ(controller.Zoom(), 4);
    controller.Execute(Command::Fit);
    controller.Execute(Command::ZoomOut);
    EXPECT_EQ(controller.Zoom(), 2);

    // Half notches add up to a step; a turn back takes the rest away first.
    controller.WheelTurned(60);
    EXPECT_EQ(controller.Zoom(), 2);
    controller.WheelTurned(60);
    EXPECT_EQ(controller.Zoom(), 3);
    controller.WheelTurned(-60);
    // The half notch back left -60, and -120 more makes -180: one whole step down, from 3 to 2,
    // with -60 left over. The next -60 completes the step to 1, and three notches forward then
    // reach 4.
    controller.WheelTurned(-120);
    EXPECT_EQ(controller.Zoom(), 2);
    controller.WheelTurned(-60);
    EXPECT_EQ(controller.Zoom(), 1);
    controller.WheelTurned(3 * 120);
    EXPECT_EQ(controller.Zoom(), 4);

    // On a screen of two pixels to a point the fitted scale counts in points.
    face.pixelsPerPoint = 2;
    // The area counts in screen pixels here: 100 / 30 still gives 3 whole screen pixels to a
    // picture pixel, and 3 / 2 gives 1.5 points. The whole multiple is therefore taken on the
    // screen, and the scale in points may be a fraction.
    controller.Execute(Command::Fit);
    EXPECT_EQ(controller.ScreenScale(Picture::Unselected), 3.0);
    EXPECT_EQ(controller.Scale(Picture::Unselected), 1.5);
}

TEST_F(ControllerTest, BothPicturesPanByOneOffsetAsFarAsTheLargerOneReaches) {
    Pictures(40, 20);
    // The larger picture overhangs its area by 160 - 100 = 60, which is the limit for the shared
    // offset. The smaller one fits and does not lower that limit.
    controller.SetZoom(4);  // 160 and 80 pixels in areas of 100
    for (int i = 0; i < 5; ++i) controller.Execute(Command::PanRight);
    EXPECT_EQ(controller.Pan(), (PanOffset{60, 0}));  // 80 steps asked, 60 to go
    controller.Execute(Command::PanDown);
    EXPECT_EQ(controller.Pan(), (PanOffset{60, kPanStep}));
    // The two axes are held to their range separately: -5 becomes 0 and 1000 becomes 60.
    controller.PanTo({-5, 1000});
    EXPECT_EQ(controller.Pan(), (PanOffset{0, 60}));
    // A smaller zoom, a new picture and a larger area each leave less to move to.
    controller.PanTo({60, 60});
    // At zoom 3 the larger picture is 40 * 3 = 120 wide, so 20 is left to move and the offset of
    // 60 is cut to it. Pictures of side 10 take only 30 and have nothing to move.
    controller.SetZoom(3);
    EXPECT_EQ(controller.Pan(), (PanOffset{20, 20}));
    Pictures(10, 10);
    EXPECT_EQ(controller.Pan(), (PanOffset{0, 0}));
    Pictures(40, 40);
    controller.PanTo({20, 20});
    // The areas change only in the window, so the controller has to be told. The zoom is still 3:
    // 120 - 110 leaves 10, and the offset of 20 is pulled back to that.
    face.area[0] = face.area[1] = {110, 110, 110, 110};
    controller.AreasChanged();
    EXPECT_EQ(controller.Pan(), (PanOffset{10, 10}));
}

TEST_F(ControllerTest, CopyTakesThePictureUnderTheMouseElseTheOther) {
    Pictures(8, 8);
    face.mouseOverSelected = true;
    controller.Execute(Command::Copy);
    face.mouseOverSelected = false;
    controller.Execute(Command::Copy);
    ASSERT_EQ(face.copied.size(), 2u);
    EXPECT_EQ(face.copied[0], &Selected());
    EXPECT_EQ(face.copied[1], &Unselected());
    // With no unselected picture and the mouse not over the selected one, plain Copy falls back to
    // the picture that exists. CopyUnselected names its picture and does not fall back, so the
    // count stays at three.
    Pictures(0, 8);
    controller.Execute(Command::Copy);
    controller.Execute(Command::CopyUnselected);  // nothing to copy
    ASSERT_EQ(face.copied.size(), 3u);
    EXPECT_EQ(face.copied[2], &Selected());
    EXPECT_FALSE(controller.Enabled(Command::CopyUnselected));
    EXPECT_FALSE(controller.Enabled(Command::SaveUnselected));
    EXPECT_TRUE(controller.Enabled(Command::Copy));
}

TEST_F(ControllerTest, OpenDialogsStartInTheIconsFolderAndThePalettesOwn) {
    testing::TempFolder folder;
    const fs::path icons = fs::path(folder.Path()) / "icons";
    const fs::path palettes = fs::path(folder.Path()) / "palettes";
    fs::create_directories(icons);
    fs::create_directories(palettes);
    fs::copy_file(fs::path(BITLOOM_SAMPLES_DIR) / "NewIcons-new.info", icons / "a.info");
    controller.Execute(Command::Open);
    controller.Session().Open(icons / "a.info");
    controller.Execute(Command::Open);
    // No palette file has been chosen yet, so this dialog starts in the folder of the icon shown.
    // Once one has been read, its own folder takes over, even though the icon is still open
    // elsewhere.
    controller.Execute(Command::PaletteFile);
    ASSERT_EQ(face.iconFolders.size(), 2u);
    EXPECT_EQ(face.iconFolders[0], fs::path());  // nothing shown yet
    EXPECT_EQ(face.iconFolders[1], icons);
    ASSERT_EQ(face.paletteFolders.size(), 1u);
    EXPECT_EQ(face.paletteFolders[0], icons);
    // A cancelled choice keeps the named palette checked.
    EXPECT_TRUE(controller.Checked(Command::MagicWBPalette));
    EXPECT_FALSE(controller.Checked(Command::PaletteFile));

    const fs::path gpl = palettes / "grey.gpl";
    // The temporary stream closes at the end of this statement, so the palette is complete on disk
    // before the command reads it.
    std::ofstream(gpl) << "GIMP Palette\n0 0 0 black\n255 255 255 white\n";
    face.paletteAnswer = gpl;
    controller.Execute(Command::PaletteFile);
    EXPECT_TRUE(controller.Checked(Command::PaletteFile));
    EXPECT_FALSE(controller.Checked(Command::MagicWBPalette));
    face.paletteAnswer.reset();
    // This choice is cancelled and serves only to record where the dialog starts after a palette
    // from another folder was read.
    controller.Execute(Command::PaletteFile);
    EXPECT_EQ(face.paletteFolders.back(), palettes);
    EXPECT_TRUE(face.boxes.empty());
}

TEST_F(ControllerTest, AFailedSaveSaysWhyInTheErrorBox) {
    testing::TempFolder folder;
    Pictures(4, 4);
    // The folder is missing, so the file cannot be created. The path carries no extension, and the
    // message is expected to name it with .bmp added.
    const std::string path = (fs::path(folder.Path()) / "no such folder" / "pic").string();
    face.save.answer = {true, path, 1, "", std::uint16_t(path.size())};
    controller.Execute(Command::SaveUnselected);
    ASSERT_EQ(face.boxes.size(), 1u);
    EXPECT_EQ(face.boxes[0].caption, "Bitloom Error");
    EXPECT_EQ(face.boxes[0].kind, MessageKind::Warning);
    EXPECT_NE(face.boxes[0].text.find("no such folder"), std::string::npos) << face.boxes[0].text;
    // The writers' words on POSIX systems; "Saving" and the cause in the system's own words
    // on Windows.
    const std::string written = path + ".bmp";
#ifdef _WIN32
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    // The cause that follows comes from the system and is not spelled out.
    EXPECT_EQ(face.boxes[0].text.rfind("Saving " + written + " failed: ", 0), 0u)
        << face.boxes[0].text;
    EXPECT_EQ(face.boxes[0].text.find(std::strerror(ENOENT)), std::string::npos)
        << face.boxes[0].text;
#else
    EXPECT_EQ(face.boxes[0].text, "Opening " + written + " failed: " + std::strerror(ENOENT));
#endif
    // A cancelled dialog writes nothing and says nothing.
    face.save.answer = {};
    // The count is still the one box from the failed save, so a cancelled dialog adds none.
    controller.Execute(Command::SaveUnselected);
    EXPECT_EQ(face.boxes.size(), 1u);
}

TEST_F(ControllerTest, HelpThatCannotOpenAndTheRegistrationAreSaidInTheStatusLine) {
    testing::TempFolder folder;
    controller.SetHelpFolders({fs::path(folder.Path()), {}});
    face.helpAnswer = "no browser";
    // The help folder is still empty, so the window is asked to open help without a document. Its
    // answer is the reason that ends up in the status line.
    controller.Execute(Command::Help);
    ASSERT_EQ(face.helpDocuments.size(), 1u);
    EXPECT_EQ(face.helpDocuments[0], std::nullopt);
    EXPECT_EQ(controller.Session().Status(), "The help page cannot be opened: no browser");
    // The help document beside the program is the one opened.
    const fs::path document = fs::path(folder.Path()) / "Bitloom.chm";
    std::ofstream(document) << "help";
    face.helpAnswer.reset();
    controller.Execute(Command::Help);
    EXPECT_EQ(face.helpDocuments.back(), document);
    controller.Execute(Command::Register);
    EXPECT_EQ(controller.Session().Status(), ".info files are registered to open with Bitloom.");
    face.registers = false;
    // Clears the success message first; otherwise the old text would hide whether the refused
    // registration wrote one. The line staying empty shows that the controller adds no words of
    // its own.
    controller.Session().Say("");
    controller.Execute(Command::Register);
    EXPECT_EQ(controller.Session().Status(), "");
}

TEST_F(ControllerTest, ViewChoicesAreKeptForTheNextRun) {
    controller.SetZoom(5);
    controller.Execute(Command::CheckerboardBackground);
    controller.Execute(Command::Details);
    controller.Execute(Command::ClassicLayer);
    controller.Execute(Command::WorkbenchSelected);
    // The first entry comes from loading the empty store in SetUp, the second from the Details
    // command.
    EXPECT_EQ(face.detailsShown, (std::vector<bool>{false, true}));

    // A second controller on the same store plays the next run. The first one is still alive and
    // was not told to save, so the choices must have been written as they were made.
    RecordingFace next;
    ViewController again(next, store);
    again.LoadSettings();
    EXPECT_EQ(again.Zoom(), 5);
    EXPECT_EQ(again.CurrentBackground(), Background::Checkerboard);
    EXPECT_TRUE(again.DetailsShown());
    EXPECT_EQ(next.detailsShown, std::vector<bool>{true});
    for (const Command checked : {Command::CheckerboardBackground, Command::Details,
                                  Command::ClassicLayer, Command::WorkbenchSelected})
        EXPECT_TRUE(again.Checked(checked)) << int(checked);
    // The other members of the same groups have to be off, or two backgrounds or two layers would
    // show a check at once.
    for (const Command unchecked :
         {Command::WhiteBackground, Command::WorkbenchGreyBackground, Command::BestLayer})
        EXPECT_FALSE(again.Checked(unchecked)) << int(unchecked);
}

// Every command stands once where a window can reach it, and no two share a key.
TEST(CommandTable, EveryCommandIsReachableAndNoTwoShareAKey) {
    std::set<int> inMenus;
    for (const MenuEntry& entry : WindowMenuEntries()) {
        if (entry.kind == MenuEntry::Kind::Command) {
            // The insertion reports false for a command already in the set, so this catches one
            // listed twice, whether directly or in a submenu.
            EXPECT_TRUE(inMenus.insert(int(entry.command)).second) << int(entry.command);
            EXPECT_EQ(InfoOf(entry.command).menu, Menu::Window) << int(entry.command);
        }
        if (entry.kind == MenuEntry::Kind::Submenu) {
            EXPECT_FALSE(CommandsOf(entry.submenu).empty());
            for (const Command command : CommandsOf(entry.submenu))
                EXPECT_TRUE(inMenus.insert(int(command)).second) << int(command);
        }
    }
    std::set<std::string> keys;
    for (const CommandInfo& info : Commands()) {
        const bool inAMenu = inMenus.count(int(info.command)) == 1;
        // The menu a command claims in its own entry has to agree with where it was found, in both
        // directions: a command that names a menu but is missing from it fails here too.
        EXPECT_EQ(inAMenu, info.menu != Menu::None) << int(info.command);
        // A command in no menu is a button's or a key's.
        if (!inAMenu) {
            EXPECT_NE(info.shortcut.key, Key::None) << int(info.command);
        } else {
            EXPECT_TRUE(info.text.has_value()) << int(info.command);
        }
        const std::string key = ShortcutText(info.shortcut);
        // A command without a shortcut has an empty text. Those are left out, or the second one
        // would count as a shared key.
        if (!key.empty()) {
            EXPECT_TRUE(keys.insert(key).second) << key;
        }
    }
    EXPECT_EQ(ShortcutText(InfoOf(Command::SaveSelected).shortcut), "Ctrl+Shift+S");
}

// The editing commands: enabled for an icon that reads as a document, each through its
// dialog, with the picture kinds and dithering as checks.
TEST_F(ControllerTest, EditingCommandsGoThroughTheirDialogsAndShowTheKinds) {
    for (Command command : {Command::Information, Command::ReplaceUnselected, Command::SaveIcon,
                            Command::SaveIconAs, Command::Undo, Command::NewIconKind}) {
        EXPECT_FALSE(controller.Enabled(command)) << int(command);
    }
    testing::TempFolder folder;
    const fs::path icon = fs::path(folder.Path()) / "Tool.info";
    // Works on a copy, because the document is edited and saved in this test and the sample has to
    // stay as it is.
    fs::copy_file(fs::path(BITLOOM_TEST_DATA_DIR) / "document/classic-ahi-tool.info", icon);
    controller.Session().Open(icon);
    EXPECT_TRUE(controller.Enabled(Command::Information));
    EXPECT_FALSE(controller.Enabled(Command::Undo));
    // The icon's own kinds, as the menu shows them.
    EXPECT_TRUE(controller.Checked(Command::ClassicKind));
    EXPECT_FALSE(controller.Checked(Command::ColourKind));

    // Cancelled, nothing changes; OK makes one step.
    controller.Execute(Command::Information);
    ASSERT_EQ(face.informationShown.size(), 1u);
    EXPECT_FALSE(controller.Session().Unsaved());
    // Starts from what the dialog was shown, so the default tool is the only field that differs
    // and the edit is one step to undo.
    IconInformation wanted = face.informationShown[0];
    wanted.defaultTool = "C:More";
    face.informationAnswer = wanted;
    controller.Execute(Command::Information);
    EXPECT_TRUE(controller.Session().Unsaved());
    EXPECT_TRUE(controller.Enabled(Command::Undo));
    controller.Execute(Command::Undo);
    EXPECT_FALSE(controller.Session().Unsaved());
    EXPECT_TRUE(controller.Enabled(Command::Redo));
    controller.Execute(Command::Redo);

    controller.Execute(Command::ColourKind);
    EXPECT_TRUE(controller.Checked(Command::ColourKind));
    // PNG replaces the kinds chosen so far instead of joining them, which is why the classic kind
    // loses its check.
    controller.Execute(Command::PngKind);
    EXPECT_TRUE(controller.Checked(Command::PngKind));
    EXPECT_FALSE(controller.Checked(Command::ClassicKind));
    EXPECT_FALSE(controller.Checked(Command::Dither));
    controller.Execute(Command::Dither);
    EXPECT_TRUE(controller.Checked(Command::Dither));

    // The picture dialog starts in the icon's folder; Save Icon As offers the icon.
    controller.Execute(Command::ReplaceSelected);
    ASSERT_EQ(face.pictureFolders.size(), 1u);
    EXPECT_EQ(face.pictureFolders[0], icon.parent_path());
    face.iconNameAnswer = fs::path(folder.Path()) / "Other.info";
    controller.Execute(Command::SaveIconAs);
    ASSERT_EQ(face.iconNamesOffered.size(), 1u);
    EXPECT_EQ(face.iconNamesOffered[0], icon);
    EXPECT_EQ(controller.Session().CurrentFile(), *face.iconNameAnswer);
    EXPECT_FALSE(controller.Session().Unsaved());

    // Leaving with unsaved changes asks through the window.
    controller.Execute(Command::Undo);
    controller.Session().Open(icon);
    EXPECT_EQ(face.questions.size(), 1u);
    EXPECT_EQ(controller.Session().CurrentFile(), *face.iconNameAnswer);
}

}  // namespace
}  // namespace bitloom
