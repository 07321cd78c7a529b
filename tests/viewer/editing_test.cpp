// Editing the icon shown, without a toolkit: the Information dialog's fields applied to real
// icons of every sort, the tooltype list, the picture kinds, the history of changes, and the
// session's side: the title's mark, undo and redo, the question before changes are lost,
// pictures replaced as bitloom-icon replaces them, saving and a save that fails.
#include <bitloom/viewer_editing.h>
#include <bitloom/viewer_session.h>

#include <bitloom/export.h>

#include "encode_test_support.h"
#include "result_checks.h"
#include "temp_folder.h"
#ifndef _WIN32
#include "write_protected_folder.h"
#endif

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace bitloom {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FailsWith;
using testing::Must;
using testing::ReadFileBytes;

// Tests editing from the inside out: functions that apply dialog fields to an IconDocument, then
// the EditHistory that keeps such changes as steps, then a ViewerSession that ties them to files
// and a view. The expected results are mostly whole byte sequences, so a change to something not
// asked for shows up as well. Session tests work on copies in a temporary folder because saving
// writes over the open icon. Their view records boxes and questions and gives the answer a test
// has set.
fs::path Data(const char* name) {
    return fs::path(BITLOOM_TEST_DATA_DIR) / "document" / name;
}

// Reads the file anew on each call, so edits to one document do not reach another test or the
// sample.
IconDocument ReadIcon(const char* name) {
    return Must(IconDocument::Read(ReadFileBytes(Data(name))));
}

// --- the Information fields ---

TEST(InformationTest, UnchangedFieldsLeaveEveryByteAndEachChangeOnlyItsOwn) {
    // The samples cover the different ways an icon stores its pictures, since the fields sit
    // beside different data in each.
    for (const char* name :
         {"classic-ahi-tool.info", "classic-def_drawer.info", "newicon-format-tool.info",
          "colour-yam-tool.info", "argb-yam-tool.info"}) {
        SCOPED_TRACE(name);
        const IconDocument read = ReadIcon(name);
        const IconInformation shown = InformationOf(read);

        IconDocument same = read;
        // Passing the same fields as shown and wanted asks for no change. The bytes have to match
        // exactly, so the document may not be tidied on the way.
        Must(ApplyInformation(same, shown, shown));
        EXPECT_EQ(same.Write(), read.Write());

        IconInformation wanted = shown;
        wanted.defaultTool = "SYS:Utilities/Multiview";
        wanted.stack = shown.stack + 4096;
        // The new line goes in front, so the lines after it move and their order is tested along
        // with their text.
        wanted.toolTypes.insert(wanted.toolTypes.begin(), "CX_PRIORITY=5");
        IconDocument edited = read;
        Must(ApplyInformation(edited, shown, wanted));
        EXPECT_EQ(InformationOf(edited), wanted);
        // What the dialog does not show stays: the NewIcon lines, position and pictures.
        const auto all = edited.ToolTypes();
        const auto readAll = read.ToolTypes();
        // Compares the lines the dialog hides. Their number is the count of lines less the user's
        // own: of 5 lines with 2 the user's, the last 3 must match. They are counted from the end
        // because the edited icon has one more user line in front. An icon without such lines
        // compares two empty lists.
        EXPECT_EQ(std::vector<std::string>(
                      all.end() - long(readAll.size() - read.UserToolTypes().size()), all.end()),
                  std::vector<std::string>(readAll.begin() + long(read.UserToolTypes().size()),
                                           readAll.end()));
        EXPECT_EQ(edited.Position(), read.Position());
        EXPECT_EQ(edited.UnselectedImage().bytes, read.UnselectedImage().bytes);
        EXPECT_EQ(edited.ColourIconBlock().size(), read.ColourIconBlock().size());

        // Changed back, the bytes are those read.
        Must(ApplyInformation(edited, wanted, shown));
        EXPECT_EQ(edited.Write(), read.Write());
    }
}

TEST(InformationTest, PositionDrawerViewTypeAndTexts) {
    const IconDocument drawer = ReadIcon("classic-def_drawer.info");
    const IconInformation shown = InformationOf(drawer);
    // Has to stop the test on failure, since the optional drawer fields are written through just
    // below.
    ASSERT_TRUE(shown.drawer);
    EXPECT_EQ(TypeChoiceText(shown.type), "Drawer");

    IconInformation wanted = shown;
    wanted.drawer->width = 320;
    wanted.drawer->height = 200;
    wanted.view = DrawerView::Name;
    // Giving up the position is a field of its own, so the document afterwards has no position
    // rather than one at zero.
    wanted.keepPosition = false;
    IconDocument edited = drawer;
    Must(ApplyInformation(edited, shown, wanted));
    EXPECT_EQ(edited.GetDrawerWindow()->width, 320);
    EXPECT_EQ(edited.GetDrawerWindow()->height, 200);
    EXPECT_EQ(edited.View(), DrawerView::Name);
    EXPECT_FALSE(edited.Position());

    // A tool loses its drawer fields; one made a drawer gets Workbench's new window.
    IconDocument tool = ReadIcon("classic-ahi-tool.info");
    IconInformation toolShown = InformationOf(tool);
    EXPECT_FALSE(toolShown.drawer);
    IconInformation madeDrawer = toolShown;
    // Only the type is changed; the drawer fields stay empty in the request. The window the
    // document has afterwards therefore comes from applying the type.
    madeDrawer.type = std::uint8_t(IconType::Drawer);
    Must(ApplyInformation(tool, toolShown, madeDrawer));
    EXPECT_EQ(tool.TypeCode(), std::uint8_t(IconType::Drawer));
    EXPECT_TRUE(tool.GetDrawerWindow());

    // ISO 8859-1 texts come and go as UTF-8; others are refused with nothing changed.
    IconDocument latin = ReadIcon("classic-ahi-tool.info");
    const IconInformation before = InformationOf(latin);
    IconInformation accented = before;
    // The accented letter takes two bytes in this UTF-8 text and the single byte 0xE9 in the
    // document. Reading the fields back has to give the two-byte form again, or an untouched line
    // would look edited.
    accented.toolTypes.push_back("NAME=Caf\u00e9");
    Must(ApplyInformation(latin, before, accented));
    EXPECT_EQ(latin.UserToolTypes().back(), "NAME=Caf\xe9");
    EXPECT_EQ(InformationOf(latin).toolTypes.back(), "NAME=Caf\u00e9");
    const Bytes kept = latin.Write();
    IconInformation euro = InformationOf(latin);
    // Copied before the fields are changed, so it still holds what the dialog showed.
    const IconInformation euroShown = euro;
    euro.stack = 9999;  // a change that would be made, but for the next one
    euro.defaultTool = "\u20ac";
    // The euro sign has no place in ISO 8859-1. The valid stack size in the same request must not
    // be kept either: the request is applied whole or not at all.
    EXPECT_TRUE(FailsWith(ApplyInformation(latin, euroShown, euro), ErrorCode::Refused));
    EXPECT_EQ(latin.Write(), kept);
    IconInformation unknown = euroShown;
    // An unknown type can be put into words for display but cannot be chosen, so the request is
    // refused.
    unknown.type = 42;
    EXPECT_TRUE(FailsWith(ApplyInformation(latin, euroShown, unknown), ErrorCode::Refused));
    EXPECT_EQ(TypeChoiceText(42), "Unknown (42)");
}

TEST(ToolTypeListTest, EnablingDisablingAndMoving) {
    struct Case {
        const char* line;
        bool enabled;
        const char* disabled;
        const char* reenabled;
    };
    // A line is disabled only when it stands between brackets from its first to its last
    // character. A lone opening bracket is therefore enabled, and A=(1) is too because it begins
    // with a letter. Empty brackets are a disabled empty line.
    for (const Case& c :
         {Case{"DONOTWAIT", true, "(DONOTWAIT)", "DONOTWAIT"},
          Case{"(TOOLPRI=3)", false, "(TOOLPRI=3)", "TOOLPRI=3"}, Case{"(", true, "(()", "("},
          Case{"()", false, "()", ""}, Case{"A=(1)", true, "(A=(1))", "A=(1)"}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ToolTypeEnabled(c.line), c.enabled);
        // Asking for the state a line already has returns it unchanged: (TOOLPRI=3) gets no second
        // pair of brackets, and DONOTWAIT loses nothing.
        EXPECT_EQ(ToolTypeWithState(c.line, false), c.disabled);
        EXPECT_EQ(ToolTypeWithState(c.line, true), c.reenabled);
    }
    std::vector<std::string> lines = {"A", "B", "C"};
    // The result is the line's index after the move, so the selection can follow it. At either end
    // it stays where it is. The two real moves turn A B C into B A C and then B C A.
    EXPECT_EQ(MoveToolType(lines, 0, -1), 0u);
    EXPECT_EQ(MoveToolType(lines, 2, +1), 2u);
    EXPECT_EQ(MoveToolType(lines, 0, +1), 1u);
    EXPECT_EQ(MoveToolType(lines, 2, -1), 1u);
    EXPECT_EQ(lines, (std::vector<std::string>{"B", "C", "A"}));
    // An index past the list comes back unchanged and moves nothing.
    EXPECT_EQ(MoveToolType(lines, 7, -1), 7u);
}

TEST(PictureKindsTest, SwitchingKeepsWhatIconsCanCarry) {
    constexpr auto C = unsigned(IconKind::Classic), N = unsigned(IconKind::NewIcon),
                   O = unsigned(IconKind::Colour), A = unsigned(IconKind::Argb),
                   P = unsigned(IconKind::Png);
    struct Case {
        IconKinds from;
        IconKind kind;
        bool on;
        IconKinds to;
    };
    // PNG stands alone: switching it on drops the other kinds, and switching another one on drops
    // it. Argb from PNG gives C | A, because the classic picture comes along. Switching off is
    // ignored where it would remove the last kind or the classic one a NewIcon rests on.
    for (const Case& c :
         {Case{C | O, IconKind::NewIcon, true, C | N | O}, Case{C | O, IconKind::Colour, false, C},
          Case{C | O, IconKind::Png, true, P}, Case{P, IconKind::Argb, true, C | A},
          Case{C | N, IconKind::Classic, false, C | N},  // NewIcons need it
          Case{C, IconKind::Classic, false, C},          // one kind stays
          Case{P, IconKind::Png, false, P}}) {
        EXPECT_EQ(KindsSwitched(c.from, c.kind, c.on), c.to)
            << c.from << " " << IconKindName(c.kind) << " " << c.on;
    }
}

// --- the history ---

TEST(EditHistoryTest, StepsUndoRedoAndTheSavedPoint) {
    const IconDocument read = ReadIcon("classic-ahi-tool.info");
    EditHistory history(read);
    EXPECT_FALSE(history.Unsaved());
    EXPECT_FALSE(history.CanUndo());
    // A change that changes no byte is no step.
    const auto stack = [](std::uint32_t bytes) {
        return [bytes](IconDocument& d) -> Result<void> {
            d.SetStackSize(bytes);
            return {};
        };
    };
    // The change itself succeeds, but its result is false because the document's bytes are the
    // same. Otherwise, confirming a dialog without edits would leave an empty step to undo.
    EXPECT_FALSE(Must(history.Change(stack(read.StackSize()))));
    EXPECT_FALSE(history.CanUndo());

    ASSERT_TRUE(Must(history.Change(stack(12345))));
    ASSERT_TRUE(Must(history.Change([](IconDocument& d) -> Result<void> {
        if (auto tool = d.SetDefaultTool("C:More"); !tool) return tool.error();
        return {};
    })));
    EXPECT_TRUE(history.Unsaved());
    // The saved point is the second step here, not the newest state in general: undoing moves away
    // from it and counts as unsaved, and redoing returns to it.
    history.MarkSaved();
    EXPECT_FALSE(history.Unsaved());
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(history.Unsaved());
    EXPECT_EQ(history.Document().DefaultTool(), read.DefaultTool());
    ASSERT_TRUE(history.Redo());
    EXPECT_FALSE(history.Unsaved());
    EXPECT_FALSE(history.Redo());

    // A change that fails leaves the history as it was, and says why.
    const Bytes before = history.Document().Write();
    // This change alters the document before it fails, so the check also covers a half-made edit,
    // which must not reach the history.
    const Result<bool> refused = history.Change([](IconDocument& d) -> Result<void> {
        d.SetStackSize(1);
        return Error{ErrorCode::Refused, "refused"};
    });
    ASSERT_TRUE(FailsWith(refused, ErrorCode::Refused));
    EXPECT_EQ(refused.error().message, "refused");
    EXPECT_EQ(history.Document().Write(), before);

    // Undone twice and changed anew: the redo and the saved point are gone.
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(history.Document().Write(), read.Write());
    // From the icon as read, the new change replaces both undone steps. The second of them was the
    // saved state, so no undo or redo can reach it any more.
    ASSERT_TRUE(Must(history.Change(stack(100))));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_TRUE(history.Unsaved());
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(history.Unsaved());  // the icon as read is not what was saved
}

// --- the session ---

class EditingView : public SessionView {
public:
    void ShowBox(const std::string& text, const std::string&, MessageKind) override {
        boxes.push_back(text);
    }
    void SessionChanged() override {}
    SaveAnswer AskToSave(const std::string& question) override {
        // Keeps the wording as well as the number of questions; the answer is read at the time of
        // asking, so a test can change it between steps.
        questions.push_back(question);
        return answer;
    }
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    SaveAnswer answer = SaveAnswer::Cancel;
};

class EditingSessionTest : public ::testing::Test {
protected:
    fs::path Copy(const char* name, const std::string& as) {
        const fs::path target = fs::path(folder.Path()) / as;
        // Overwriting lets a test copy a sample under a name it has already used.
        fs::copy_file(Data(name), target, fs::copy_options::overwrite_existing);
        return target;
    }
    fs::path Png(const RgbaImage& image, const std::string& name) {
        Bitmap bitmap;
        testing::FromRgba(image, bitmap);
        const fs::path target = fs::path(folder.Path()) / name;
        // Alpha is kept, so the transparent parts of the image are still transparent when the
        // session reads the file.
        const Bytes bytes = PngEncoder(PngAlpha::Keep).Encode(bitmap).value();
        // Binary mode matters because Windows would otherwise alter newline bytes inside the PNG.
        // The temporary stream closes with the statement, so the file is complete when its path is
        // returned.
        std::ofstream(target, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return target;
    }
    // The Information with one more tooltype, applied.
    void AddToolType(const std::string& line) {
        const IconInformation shown = session.Information();
        IconInformation wanted = shown;
        wanted.toolTypes.push_back(line);
        // A fatal check in a helper leaves only the helper, so a failed edit is reported here
        // while the calling test goes on.
        ASSERT_TRUE(session.ApplyInformation(shown, wanted));
    }

    // The session refers to the view, so the view comes first and is destroyed after it. The
    // folder is first of all and outlives both.
    testing::TempFolder folder;
    EditingView view;
    ViewerSession session{view};
};

TEST_F(EditingSessionTest, ChangesMarkTheTitleUndoRedoAndSaveByteForByte) {
    const fs::path icon = Copy("newicon-format-tool.info", "Format.info");
    const Bytes read = ReadFileBytes(icon);
    session.Open(icon);
    ASSERT_TRUE(session.Editable());
    EXPECT_EQ(session.Title(), "Format.info - Bitloom 1.0");
    EXPECT_FALSE(session.Enabled().undo);

    AddToolType("QUIET");
    EXPECT_EQ(session.Title(), "*Format.info - Bitloom 1.0");
    EXPECT_TRUE(session.Enabled().undo);
    EXPECT_EQ(session.Information().toolTypes.back(), "QUIET");
    // The details panel reports the document, not the file.
    EXPECT_NE(session.DetailsText().find("QUIET"), std::string::npos);
    // The edit lives in the document alone until SaveIcon, although the title and the details
    // already show it.
    EXPECT_EQ(ReadFileBytes(icon), read);  // nothing is written behind the user's back

    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(session.Title(), "Format.info - Bitloom 1.0");
    EXPECT_TRUE(session.Enabled().redo);
    ASSERT_TRUE(session.Redo());
    ASSERT_TRUE(session.SaveIcon());
    EXPECT_EQ(session.Title(), "Format.info - Bitloom 1.0");
    const Bytes saved = ReadFileBytes(icon);
    EXPECT_EQ(Must(IconDocument::Read(saved)).UserToolTypes().back(), "QUIET");

    // Undone and saved: the bytes first read.
    ASSERT_TRUE(session.Undo());
    ASSERT_TRUE(session.SaveIcon());
    EXPECT_EQ(ReadFileBytes(icon), read);

    // Save As writes another file, which is then the icon's.
    AddToolType("DONOTWAIT");
    const fs::path other = fs::path(folder.Path()) / "Other.info";
    // The session moves to the new file and its title loses the mark, while the first file keeps
    // the bytes it had before this edit.
    ASSERT_TRUE(session.SaveIconAs(other));
    EXPECT_EQ(session.CurrentFile(), other);
    EXPECT_EQ(session.Title(), "Other.info - Bitloom 1.0");
    EXPECT_EQ(ReadFileBytes(icon), read);
    EXPECT_EQ(Must(IconDocument::Read(ReadFileBytes(other))).UserToolTypes().back(), "DONOTWAIT");
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(EditingSessionTest, LeavingUnsavedChangesAsksOnce) {
    const fs::path first = Copy("classic-ahi-tool.info", "A.info");
    const fs::path second = Copy("classic-def_drawer.info", "B.info");
    const Bytes firstRead = ReadFileBytes(first);

    // Each way of leaving the icon: cancelled, it stays with its changes.
    const std::vector<std::function<void()>> leaving = {
        [&] { session.Open(second); },
        [&] { session.Drop({second}); },
        [&] { session.DropOnPicture(Picture::Unselected, {second}); },
        [&] { session.Drop({fs::path(folder.Path()) / "notes.txt"}); },
        [&] { session.ShowNext(); },
        [&] { session.ShowLast(); },
    };
    session.Open(first);
    AddToolType("X=1");
    for (std::size_t i = 0; i < leaving.size(); ++i) {
        SCOPED_TRACE(i);
        // Cleared for each way of leaving, so a count of one means that this way asked, and asked
        // only once.
        view.questions.clear();
        view.answer = SaveAnswer::Cancel;
        leaving[i]();
        ASSERT_EQ(view.questions.size(), 1u);
        EXPECT_EQ(view.questions[0], "Do you want to save the changes to A.info?");
        EXPECT_EQ(session.CurrentFile(), first);
        EXPECT_TRUE(session.Unsaved());
    }
    // This asks again, with the answer still Cancel, and reports that leaving is not allowed. Its
    // question is the reason the list is cleared before the next part.
    EXPECT_FALSE(session.MayDiscardChanges());

    // Discarded: the other icon opens, the file as it was.
    view.questions.clear();
    view.answer = SaveAnswer::Discard;
    // Both copies lie in one folder, so the next icon after A.info is B.info and the previous one
    // leads back.
    session.ShowNext();
    EXPECT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(session.CurrentFile(), second);
    EXPECT_FALSE(session.Unsaved());
    EXPECT_EQ(ReadFileBytes(first), firstRead);
    // Without changes nothing is asked.
    view.questions.clear();
    session.ShowPrevious();
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(session.CurrentFile(), first);

    // Saved: written, then the other opens.
    AddToolType("Y=2");
    view.answer = SaveAnswer::Save;
    // The answer is Save, so the first icon has to be written before the second is opened;
    // afterwards its document is gone from the session.
    session.Open(second);
    EXPECT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(session.CurrentFile(), second);
    EXPECT_EQ(Must(IconDocument::Read(ReadFileBytes(first))).UserToolTypes().back(), "Y=2");
}

TEST_F(EditingSessionTest, AFailedSaveKeepsTheFileAndTheChangesAndSaysWhy) {
    // The icon gets a folder of its own, so that it can be protected from writing while the
    // temporary folder around it still takes new files.
    const fs::path sub = fs::path(folder.Path()) / "locked";
    fs::create_directory(sub);
    const fs::path icon = sub / "Tool.info";
    fs::copy_file(Data("classic-ahi-tool.info"), icon);
    const Bytes read = ReadFileBytes(icon);
    session.Open(icon);
    AddToolType("LOST=never");
    // What has to hold after a failed save: the icon is still open, still marked, still has its
    // edit, and one box and the status line name the file that failed. The name is a parameter
    // because Save As reports its target while the title keeps the open icon. The boxes are
    // cleared at the end so the next failure is again the only one.
    const auto expectFailed = [&](const std::string& name) {
        EXPECT_TRUE(session.Unsaved());
        EXPECT_EQ(session.CurrentFile(), icon);
        EXPECT_EQ(session.Title(), "*Tool.info - Bitloom 1.0");
        EXPECT_EQ(session.Information().toolTypes.back(), "LOST=never");
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].rfind(name + " could not be saved: ", 0), 0u) << view.boxes[0];
        EXPECT_EQ(session.Status().rfind(name + ": not saved: ", 0), 0u) << session.Status();
        view.boxes.clear();
    };

    // Save As onto a folder.
    const fs::path aFolder = fs::path(folder.Path()) / "Folder.info";
    // A folder already has the target's name, so no file can be written there. It has to be a
    // folder still after the attempt.
    fs::create_directory(aFolder);
    EXPECT_FALSE(session.SaveIconAs(aFolder));
    EXPECT_TRUE(fs::is_directory(aFolder));
    expectFailed("Folder.info");

#ifndef _WIN32
    // Save into a folder that takes no new file: the old one stays whole.
    testing::WriteProtectedFolder locked(sub.string());
    // Skipping ends the test here, after the Save As failure has been checked.
    if (!locked.Ok()) GTEST_SKIP() << "cannot protect a folder from writing here";
    EXPECT_FALSE(session.SaveIcon());
    // The old bytes must survive, so the icon may not be emptied before its replacement has been
    // written.
    EXPECT_EQ(ReadFileBytes(icon), read);
    expectFailed("Tool.info");

    // A save asked for on leaving that fails keeps the icon open.
    view.answer = SaveAnswer::Save;
    // The second icon is copied into the outer folder, which is still writable. Only the save of
    // the first one fails, and that alone has to keep the session from moving on.
    session.Open(Copy("classic-def_drawer.info", "B.info"));
    EXPECT_EQ(view.questions.size(), 1u);
    expectFailed("Tool.info");
#endif
}

TEST_F(EditingSessionTest, ReplacedPicturesAreThoseOfTheEncodersWithTheChoices) {
    const fs::path icon = Copy("colour-yam-tool.info", "Yam.info");
    const IconDocument read = Must(IconDocument::Read(ReadFileBytes(icon)));
    const OwnPictures own = Must(BestPictures(read));
    // The disc is made as wide as the icon's own picture, since a replacement of another size is
    // refused further down.
    const RgbaImage disc = testing::Disc(own.normal.width);
    const fs::path picture = Png(disc, "disc.png");
    session.Open(icon);
    EXPECT_EQ(session.PictureKinds(), KindsOf(read));

    // The unselected picture, with the choices: as bitloom-icon set --picture makes it, the
    // icon's own selected picture kept.
    PictureChoices choices;
    choices.kinds = unsigned(IconKind::Classic) | unsigned(IconKind::NewIcon);
    choices.dither = Dither::On;
    session.SetPictureChoices(choices);
    Rendering wb2;
    wb2.palette = PaletteName::Wb2;
    // The palette chosen for viewing is also the one new pictures are made with, so the expected
    // icon below is built with the same palette.
    ASSERT_TRUE(session.SetRendering(wb2));
    ASSERT_TRUE(session.ReplacePicture(Picture::Unselected, picture));
    // Builds the expected icon from the document as read, through the library and without the
    // session, so equal bytes show that the session added nothing of its own.
    IconDocument expected = read;
    PictureOptions options;
    options.palette = NamedPalette(PaletteName::Wb2);
    options.dither = Dither::On;
    // The icon's selected picture is handed back in explicitly. Without this the expected icon
    // would get a selected picture by the default rule, not the one it had.
    if (own.selected) {
        options.selectedKind = SelectedKind::Picture;
        options.selectedPicture = *own.selected;
    }
    Must(ReplacePictures(expected, Must(ReadPicture(picture)), choices.kinds, options));
    ASSERT_TRUE(session.SaveIcon());
    EXPECT_EQ(ReadFileBytes(icon), expected.Write());
    EXPECT_EQ(KindsOf(Must(IconDocument::Read(ReadFileBytes(icon)))), *choices.kinds);

    // The selected picture: the unselected one stays as the icon shows it.
    const fs::path darker = Png(DarkerPicture(disc), "darker.png");
    ASSERT_TRUE(session.ReplacePicture(Picture::Selected, darker));
    // Read after the replacement but before the save, so the file still holds the earlier
    // pictures. This is the state the saved result is compared with.
    const OwnPictures now = Must(BestPictures(Must(IconDocument::Read(ReadFileBytes(icon)))));
    ASSERT_TRUE(session.SaveIcon());
    const OwnPictures after = Must(BestPictures(Must(IconDocument::Read(ReadFileBytes(icon)))));
    EXPECT_EQ(after.normal, now.normal);
    ASSERT_TRUE(after.selected);
    EXPECT_NE(after.selected, now.selected);

    // A picture that cannot be used says why and changes nothing.
    const Bytes saved = ReadFileBytes(icon);
    const fs::path small = Png(testing::Disc(own.normal.width / 2), "small.png");
    const fs::path notAPicture = fs::path(folder.Path()) / "broken.png";
    std::ofstream(notAPicture) << "not a picture";
    // One file is a valid picture of half the width and the other is no picture at all, so both a
    // size that does not fit and unreadable content are tried. The document counts as saved
    // beforehand, which makes a stray edit visible.
    for (const fs::path& bad : {small, notAPicture}) {
        view.boxes.clear();
        EXPECT_FALSE(session.ReplacePicture(Picture::Selected, bad));
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].rfind(bad.filename().string() + ": ", 0), 0u) << view.boxes[0];
        EXPECT_FALSE(session.Unsaved());
    }
    EXPECT_EQ(ReadFileBytes(icon), saved);

    // A picture dropped on a picture area replaces it; an icon dropped opens.
    session.DropOnPicture(Picture::Unselected, {picture});
    EXPECT_TRUE(session.Unsaved());
    EXPECT_EQ(session.CurrentFile(), icon);
    // The picture just dropped is an unsaved change, so opening the next icon asks about it;
    // Discard lets it go.
    view.answer = SaveAnswer::Discard;
    const fs::path drawer = Copy("classic-def_drawer.info", "Drawer.info");
    // A picture and an icon are dropped together. The icon wins although it comes second, and the
    // picture is not used.
    session.DropOnPicture(Picture::Selected, {picture, drawer});
    EXPECT_EQ(session.CurrentFile(), drawer);
}

}  // namespace
}  // namespace bitloom
