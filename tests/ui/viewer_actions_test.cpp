// What the viewer window does: window-menu commands, opening, dropping, painting, saving,
// the About box and help.
#include "about_box.h"
#include "ui_test_support.h"
#include "viewer_window.h"

#include <bitloom/export.h>
#include <bitloom/save_dialog.h>

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace bitloom::test {
namespace {

// Drives a ViewerWindow the way a user would, by clicks, menu actions and drop events, and checks
// the bitmaps, the painted areas, the status line and the recorded boxes. The window gets its
// services from FakeDesktop, so a test sets the answer first, triggers the action, and then reads
// what the fakes recorded. Real modal windows, such as the About box, are handled by a
// ModalScript, which has to exist before the action that opens them. Expected pictures come from
// LoadReference, which reads the same icon without the window. The last test leaves the fakes
// aside and shows the page of DesktopHelpDesk itself.
constexpr const char* kNewIcon = "NewIcons-new.info";
constexpr const char* kPlanarIcon = "planar-Eric_Gerard-New.info";
constexpr const char* kDrawerIcon = "drawer-Roman_Patzner-check.info";

// Gives every test a window, fake services and an empty temporary folder of its own, so no
// picture, recorded box or file carries over from one test to the next.
class ViewerActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The later helpers build their paths from this folder. A fatal failure here makes
        // GoogleTest skip the test body, so no test runs with dialog still null.
        ASSERT_TRUE(folder.isValid());
        dialog = std::make_unique<ViewerWindow>(std::string(), desktop.Services());
        // The painting tests compare shown pixels one to one with bitmap pixels and expect white
        // around the picture. Both the zoom and the background set here are needed for that.
        dialog->SetZoom(kMinZoom);
        dialog->SetBackground(Background::White);
    }

    // Copies a sample icon into the test's folder under a new name; returns its path.
    QString CopySample(const char* sample, const QString& name) {
        const QString target = folder.filePath(name);
        // The name may contain folders, as in "with blanks in/its name.info", and QFile::copy does
        // not create them.
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy refuses to replace an existing file. Names are used again within a test,
        // such as "loaded.info" on each LoadSampleByDrop, so the earlier copy has to go first.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(SamplePath(sample)), target))
            << name.toStdString();
        return target;
    }

    // Creates or overwrites a file in the test's folder and returns its full path. The local QFile
    // closes when the function returns, so the bytes are on disk before the caller passes the path
    // on.
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Drops files onto a picture area the way the desktop does.
    void DropOn(const char* areaName, const QStringList& names) {
        // Both events keep only a pointer to this object, so it has to live until the drop has
        // been delivered.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& name : names) urls.append(QUrl::fromLocalFile(name));
        mime.setUrls(urls);
        // The desktop delivers a drop to the widget under the mouse: the area's viewport.
        QWidget* area = Child<PictureView>(*dialog, areaName)->viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        // The drop depends on this event: Qt remembers the widget that accepted the enter event
        // and sends the drop there. Without an accepted enter event the drop would reach no
        // widget.
        QApplication::sendEvent(area, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    // Puts a known, non-empty icon into the window, so a later check for emptied or replaced
    // pictures has something to prove. The messages are cleared last, so the test counts only
    // boxes that come after the load. The ASSERT ends this helper alone; the calling test goes on.
    void LoadSampleByDrop(const char* sample) {
        DropOn("unselectedPicture", {CopySample(sample, "loaded.info")});
        ASSERT_FALSE(dialog->UnselectedBitmap().Empty());
        desktop.boxes.messages.clear();
    }

    // The order of these members matters. They are destroyed in reverse, so the window goes first,
    // while the services it points to in desktop still exist.
    FakeDesktop desktop;
    QTemporaryDir folder;
    std::unique_ptr<ViewerWindow> dialog;
};

// Closes the next modal window and records its title.
ModalScript::Step CloseAndRecordTitle(QString& title) {
    // The step keeps a reference to title, so the caller's string must outlive the script. Closing
    // the window ends its modal loop, which lets the action that opened it return.
    return [&title](QWidget* modal) {
        title = modal->windowTitle();
        modal->close();
    };
}

// Finds an entry by its exact text, including the "&" that marks the shortcut letter: "About
// Bitloom..." would not match "&About Bitloom...". Callers use the result at once, so the text
// they pass has to be that of an existing entry.
QAction* MenuAction(ViewerWindow& window, const char* text) {
    for (QAction* action : window.WindowMenu()->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

TEST_F(ViewerActionsTest, WindowCommandsReachTheAboutBoxAndTheRegistration) {
    // With a message set, the fake registration shows it through the owner it is given. The box
    // recorded below therefore proves that the owner leads back to this window.
    desktop.registrationMessage = "registered";
    struct Case {
        const char* text;
        bool aboutBox;
        bool registration;
    };
    const Case cases[] = {
        {"&About Bitloom...", true, false},
        {"Register .&info Filetype", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        desktop.registrations.clear();
        desktop.boxes.messages.clear();
        QString aboutTitle;
        // Only the About box is a real modal window. The registration's message goes to the
        // recording fake, so in that case the step stays unused and StepsRun is 0.
        ModalScript script({CloseAndRecordTitle(aboutTitle)});
        MenuAction(*dialog, c.text)->trigger();
        EXPECT_EQ(script.StepsRun(), c.aboutBox ? 1 : 0);
        EXPECT_EQ(aboutTitle, c.aboutBox ? QString("About Bitloom") : QString());
        ASSERT_EQ(desktop.registrations.size(), c.registration ? 1u : 0u);
        if (c.registration) {
            // The cast turns the window's pointer into the base class pointer that was recorded,
            // so two pointers of the same type are compared.
            EXPECT_EQ(desktop.registrations[0], static_cast<MessageOwner*>(dialog.get()));
            // The registration's boxes are the window's: caption "Bitloom", no icon.
            ASSERT_EQ(desktop.boxes.messages.size(), 1u);
            EXPECT_EQ(desktop.boxes.messages[0].caption, QString("Bitloom"));
            EXPECT_EQ(desktop.boxes.messages[0].kind, MessageKind::Plain);
            EXPECT_EQ(desktop.boxes.messages[0].owner, dialog.get());
        }
    }
}

// Success is said in the status line; a failure has said it in its box and leaves it.
TEST_F(ViewerActionsTest, TheStatusLineSaysTheRegistrationSucceeded) {
    const QLabel* status = Child<QLabel>(*dialog, "statusLine");
    // The failure comes first, while the line is still empty. After a success the old text would
    // remain, and an empty line could no longer show that a failure writes nothing there.
    desktop.registrationFails = true;
    MenuAction(*dialog, "Register .&info Filetype")->trigger();
    EXPECT_EQ(status->text(), QString());
    desktop.registrationFails = false;
    MenuAction(*dialog, "Register .&info Filetype")->trigger();
    EXPECT_EQ(status->text(), QString(".info files are registered to open with Bitloom."));
}

TEST_F(ViewerActionsTest, AboutBoxShowsCreditsNoticesAndOk) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QStringList texts;
    QString notices;
    bool okIsDefault = false;
    QWidget* parent = nullptr;
    // The click below returns only after the box has closed, so everything about the box is
    // collected inside this step and checked afterwards. The parent is kept as a pointer for
    // comparison only.
    ModalScript script({[&](QWidget* modal) {
        parent = modal->parentWidget();
        for (const QLabel* label : modal->findChildren<QLabel*>()) texts << label->text();
        notices = modal->findChild<QTextBrowser*>()->toPlainText();
        const auto* ok = modal->findChild<QPushButton*>();
        okIsDefault = ok != nullptr && ok->isDefault() && ok->text() == "OK";
        modal->close();
    }});
    // A click on the application icon opens the About box.
    QTest::mouseClick(Child(*dialog, "applicationIcon"), Qt::LeftButton);
    // If the step did not run, the collected texts are empty and the checks below would say
    // nothing about the box, so the test stops here.
    ASSERT_EQ(script.StepsRun(), 1);
    EXPECT_EQ(parent, dialog.get());
    EXPECT_TRUE(texts.contains("Bitloom Version 1.0"));
    EXPECT_TRUE(texts.contains(Text(ViewerText::CopyrightLine)));
    EXPECT_TRUE(texts.contains(Text(ViewerText::FormatsLine)));
    EXPECT_TRUE(okIsDefault);
    // Each phrase must appear as one unbroken run of text. The last entry is two adjacent literals
    // that the language joins, so it ends in "either version 3".
    for (const char* required :
         {"This software is based in part on the work of the Independent JPEG Group.", "libpng",
          "zlib", "LibTIFF", "Sam Leffler", "Qt", "GNU Lesser General Public License",
          "libimagequant", "CLI11", "JSON for Modern C++",
          "General Public License as published by the Free Software Foundation, either version "
          "3"}) {
        EXPECT_TRUE(notices.contains(required)) << required;
    }
}

TEST_F(ViewerActionsTest, ClicksOnTheDecorationsDoNothing) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // With no steps, a modal window that opens is closed and counted as unexpected, so a wrong
    // click fails the test instead of blocking it.
    ModalScript script({});
    for (QWidget* child : dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // This label does open the About box, as the test above relies on, so it is left out.
        if (child->objectName() == "applicationIcon") continue;
        QTest::mouseClick(child, Qt::LeftButton);
    }
    EXPECT_EQ(script.UnexpectedWindows(), 0);
}

// ".info" in any case, as the open dialog and browsing take it.
TEST_F(ViewerActionsTest, DropOpensTheFirstNameEndingInInfo) {
    ReferencePictures planar;
    LoadReference(SamplePath(kPlanarIcon), planar);
    ReferencePictures drawer;
    LoadReference(SamplePath(kDrawerIcon), drawer);
    // If the two icons looked alike, opening the wrong file of a drop would go unnoticed.
    ASSERT_FALSE(SamePicture(planar.unselected, drawer.unselected));

    // A name longer than 255 characters, in folders of ordinary length.
    const QString deepFolder = QString("f").repeated(120) + "/" + QString("g").repeated(120) + "/";
    const QString longName =
        CopySample(kPlanarIcon, deepFolder + QString("h").repeated(40) + ".info");
    // The part below the test's folder already has 120 + 1 + 120 + 1 + 45 = 287 characters, while
    // each single folder or file name stays well under 255.
    ASSERT_GT(longName.size(), 255);

    struct Case {
        const char* name;
        QStringList files;
        const ReferencePictures* opens;  // null: nothing opens
    };
    // The files of all cases are created here, before the loop starts, and share one folder.
    // "readme.txt" and "B.Info" are written twice with the same content, which does no harm.
    // "notes.info.txt" has ".info" inside the name but not at its end, so it must not open.
    const Case cases[] = {
        {"second and third end in .info",
         {WriteFile("readme.txt", "text"), CopySample(kPlanarIcon, "second.info"),
          CopySample(kDrawerIcon, "third.info")},
         &planar},
        {"upper and mixed case",
         {CopySample(kPlanarIcon, "A.INFO"), CopySample(kDrawerIcon, "B.Info")},
         &planar},
        {"mixed case after another name",
         {WriteFile("readme.txt", "text"), CopySample(kDrawerIcon, "B.Info")},
         &drawer},
        {"no icon files",
         {WriteFile("picture.txt", "png"), WriteFile("notes.info.txt", "x")},
         nullptr},
        {"a name longer than 255 characters", {longName}, &planar},
        {"the name .info alone", {CopySample(kDrawerIcon, ".info")}, &drawer},
    };
    // The loop switches the area before it drops, so the first case uses "selectedPicture" and the
    // second "unselectedPicture".
    const char* area = "unselectedPicture";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSampleByDrop(kNewIcon);
        // Both areas are handled alike; take turns.
        area = QByteArray(area) == "unselectedPicture" ? "selectedPicture" : "unselectedPicture";
        DropOn(area, c.files);
        if (c.opens != nullptr) {
            EXPECT_TRUE(SamePicture(dialog->UnselectedBitmap(), c.opens->unselected));
            EXPECT_TRUE(SamePicture(dialog->SelectedBitmap(), c.opens->selected));
        } else {
            EXPECT_TRUE(dialog->UnselectedBitmap().Empty());
            EXPECT_TRUE(dialog->SelectedBitmap().Empty());
        }
        EXPECT_TRUE(desktop.boxes.messages.empty());
        // A drop without an icon says so under the pictures, without a box.
        const QString status = Child<QLabel>(*dialog, "statusLine")->text();
        if (c.opens == nullptr) {
            // Only the first dropped name is reported: for "picture.txt" and "notes.info.txt" the
            // line starts with "picture.txt: Not an icon file".
            EXPECT_EQ(status, QFileInfo(c.files[0]).fileName() +
                                  ": Not an icon file: its name does not end in \".info\".");
        } else {
            EXPECT_EQ(status, QString());
        }
    }
}

// AllOneColour returns false for a null image, so a grab that yields nothing does not pass as
// white.
bool AllWhite(const QImage& image) {
    return AllOneColour(image, qRgb(255, 255, 255));
}

TEST_F(ViewerActionsTest, FailedOpenEmptiesTheAreasOnScreenAndDisablesSaving) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QWidget* areas[] = {Child(*dialog, "unselectedPicture"), Child(*dialog, "selectedPicture")};
    QWidget* saveButtons[] = {Child(*dialog, "saveUnselectedButton"),
                              Child(*dialog, "saveSelectedButton")};
    struct Case {
        const char* name;
        QByteArray bytes;  // empty: the file is missing
        bool errorBox;
    };
    const Case cases[] = {{"broken file", QByteArray(100, 'x'), true},
                          {"missing file", QByteArray(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSampleByDrop(kNewIcon);
        // Runs the event loop for a moment so that pending painting reaches the screen, since
        // OnScreen reads what is there without repainting.
        QTest::qWait(20);
        for (int i = 0; i < 2; ++i) {
            // Shows that the areas really had a picture on screen. Without this, the white areas
            // checked later could simply never have been painted.
            ASSERT_FALSE(AllWhite(OnScreen(areas[i])));
            EXPECT_TRUE(saveButtons[i]->isEnabled());
        }
        // While the error box is open, the screen already shows the emptied areas.
        bool emptyWhileBoxOpen = false;
        // The recording fake calls this from within Show, where a real box would run its modal
        // loop. The wait gives painting the same chance it would have there.
        desktop.boxes.whileShown = [&] {
            QTest::qWait(20);
            emptyWhileBoxOpen = AllWhite(OnScreen(areas[0])) && AllWhite(OnScreen(areas[1]));
        };
        desktop.openDialog.Answer(c.bytes.isEmpty() ? folder.filePath("missing.info")
                                                    : WriteFile("broken.info", c.bytes));
        QTest::mouseClick(Child(*dialog, "openButton"), Qt::LeftButton);
        // The function refers to a local variable of this round. It is removed before that
        // variable goes out of scope, so a box in the next round cannot call it.
        desktop.boxes.whileShown = nullptr;
        EXPECT_EQ(desktop.boxes.messages.size(), c.errorBox ? 1u : 0u);
        // A missing file opens no box, so the function did not run and the flag is still false.
        EXPECT_EQ(emptyWhileBoxOpen, c.errorBox);
        QTest::qWait(20);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(AllWhite(OnScreen(areas[i]))) << i;
            EXPECT_FALSE(saveButtons[i]->isEnabled()) << i;
        }
    }
}

TEST_F(ViewerActionsTest, SaveButtonsAreEnabledOnlyForPicturesWithPixels) {
    QWidget* saveUnselected = Child(*dialog, "saveUnselectedButton");
    QWidget* saveSelected = Child(*dialog, "saveSelectedButton");
    EXPECT_FALSE(saveUnselected->isEnabled());
    EXPECT_FALSE(saveSelected->isEnabled());
    FillPositionPattern(dialog->UnselectedBitmap(), 4, 4);
    // A picture five pixels wide and zero high has a size but no pixels, and must count as nothing
    // to save.
    dialog->SelectedBitmap().Create(5, 0);
    // The bitmaps were changed directly, not through a load, so the window is told to bring itself
    // up to date before the buttons are read.
    dialog->RedrawPictures();
    EXPECT_TRUE(saveUnselected->isEnabled());
    EXPECT_FALSE(saveSelected->isEnabled());
    LoadSampleByDrop(kNewIcon);
    EXPECT_TRUE(saveSelected->isEnabled());
    // A drop without icon files empties both pictures: nothing to save, no dialog.
    DropOn("selectedPicture", {WriteFile("a.txt", "a")});
    EXPECT_FALSE(saveUnselected->isEnabled());
    EXPECT_FALSE(saveSelected->isEnabled());
    QTest::mouseClick(saveUnselected, Qt::LeftButton);
    EXPECT_TRUE(desktop.saveDialog.calls.empty());
}

TEST_F(ViewerActionsTest, OpenButtonLoadsTheChosenFileAndCancelKeepsThePictures) {
    ReferencePictures planar;
    LoadReference(SamplePath(kPlanarIcon), planar);
    LoadSampleByDrop(kNewIcon);
    ReferencePictures newIcon;
    LoadReference(SamplePath(kNewIcon), newIcon);

    // Cancelled: nothing changes, nothing is shown.
    desktop.openDialog.answer.reset();
    QTest::mouseClick(Child(*dialog, "openButton"), Qt::LeftButton);
    EXPECT_EQ(desktop.openDialog.calls, 1);
    EXPECT_EQ(desktop.openDialog.lastTitle, QString("Select Icon"));
    EXPECT_EQ(desktop.openDialog.lastFilter, QString("Amiga Icon files (*.info)"));
    // It starts in the folder of the icon shown.
    EXPECT_EQ(desktop.openDialog.lastStartFolder,
              std::filesystem::path(QFile::encodeName(folder.path()).toStdString()));
    EXPECT_TRUE(SamePicture(dialog->UnselectedBitmap(), newIcon.unselected));
    EXPECT_TRUE(SamePicture(dialog->SelectedBitmap(), newIcon.selected));
    EXPECT_TRUE(desktop.boxes.messages.empty());

    // Confirmed: the chosen file is loaded in place of the pictures.
    desktop.openDialog.Answer(CopySample(kPlanarIcon, "with blanks in/its name.info"));
    QTest::mouseClick(Child(*dialog, "openButton"), Qt::LeftButton);
    EXPECT_TRUE(SamePicture(dialog->UnselectedBitmap(), planar.unselected));
    EXPECT_TRUE(SamePicture(dialog->SelectedBitmap(), planar.selected));
    EXPECT_TRUE(desktop.boxes.messages.empty());

    // A typed name of a missing file goes to the reader: the pictures are emptied first, and
    // a file that cannot be opened ends the load without a message.
    desktop.openDialog.Answer(folder.filePath("missing.info"));
    QTest::mouseClick(Child(*dialog, "openButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog->UnselectedBitmap().Empty());
    EXPECT_TRUE(dialog->SelectedBitmap().Empty());
    EXPECT_TRUE(desktop.boxes.messages.empty());

    // A file that is no icon: the reader's error box belongs to the window.
    desktop.openDialog.Answer(WriteFile("broken.info", QByteArray(100, 'x')));
    QTest::mouseClick(Child(*dialog, "openButton"), Qt::LeftButton);
    // The messages were last cleared by LoadSampleByDrop, and the steps since then were checked to
    // add none, so the single box belongs to this file.
    ASSERT_EQ(desktop.boxes.messages.size(), 1u);
    EXPECT_EQ(desktop.boxes.messages[0].caption, QString("Bitloom Error"));
    EXPECT_EQ(desktop.boxes.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(desktop.boxes.messages[0].owner, dialog.get());
}

TEST_F(ViewerActionsTest, SmallPictureSitsTopLeftOnWhite) {
    FillPositionPattern(dialog->UnselectedBitmap(), 16, 16);
    dialog->RedrawPictures();
    const QImage contents = Rendered(Child(*dialog, "unselectedPicture"));
    // The area must be larger than the picture, or there would be no white surroundings to check.
    ASSERT_GT(contents.width(), 16);
    ASSERT_GT(contents.height(), 16);
    for (int y = 0; y < contents.height(); ++y) {
        for (int x = 0; x < contents.width(); ++x) {
            // Follows FillPositionPattern: the pixel at (3, 5) is red 3, green 5, blue 0x5A, while
            // (16, 5) lies just outside the picture and is white. The mask in the comparison
            // leaves out the alpha byte.
            const QRgb expected = x < 16 && y < 16 ? qRgb(x, y, 0x5A) : qRgb(255, 255, 255);
            ASSERT_EQ(contents.pixel(x, y) & 0xFFFFFF, expected & 0xFFFFFF) << x << "," << y;
        }
    }
    // The other area's bitmap is empty: white only.
    const QImage other = Rendered(Child(*dialog, "selectedPicture"));
    for (int y = 0; y < other.height(); ++y) {
        for (int x = 0; x < other.width(); ++x) {
            ASSERT_EQ(other.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
        }
    }
}

TEST_F(ViewerActionsTest, LargePictureIsCutAtTheRightAndBottomEdges) {
    // Both sides stay below 256, so x and y each fit in one colour byte and no two pixels share a
    // colour. A shifted picture would show at once.
    FillPositionPattern(dialog->SelectedBitmap(), 250, 240);
    dialog->RedrawPictures();
    // What shows beside the scroll bars.
    const QImage contents =
        Child<PictureView>(*dialog, "selectedPicture")->viewport()->grab().toImage();
    // Proves that the view is smaller than the picture, so that something is really cut off.
    ASSERT_LT(contents.width(), 250);
    ASSERT_LT(contents.height(), 240);
    // Unscaled: every shown pixel is the picture's pixel at the same place.
    for (int y = 0; y < contents.height(); ++y) {
        for (int x = 0; x < contents.width(); ++x) {
            ASSERT_EQ(contents.pixel(x, y) & 0xFFFFFF, qRgb(x, y, 0x5A) & 0xFFFFFF)
                << x << "," << y;
        }
    }
}

TEST_F(ViewerActionsTest, SaveButtonsHandTheirPicturesToTheSaveFlow) {
    // The sizes differ on purpose: the size in the saved file tells which of the two pictures was
    // written.
    FillPositionPattern(dialog->UnselectedBitmap(), 3, 2);
    FillPositionPattern(dialog->SelectedBitmap(), 5, 4);
    dialog->RedrawPictures();
    struct Case {
        const char* button;
        const char* title;
        const char* defaultName;
        int width;
        int height;
    };
    const Case cases[] = {
        {"saveUnselectedButton", "Save Unselected Image As...", "Unselected", 3, 2},
        {"saveSelectedButton", "Save Selected Image As...", "Selected", 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        desktop.saveDialog.calls.clear();
        const std::string path = folder.filePath(c.defaultName).toStdString();
        // Stands for a name typed without an extension and file type 1, BMP. The position equals
        // the length of the path, as SaveResultFor reports it for such names. The explicit
        // conversion is needed because braces do not allow narrowing from size_t.
        desktop.saveDialog.answer = {true, path, 1, "", std::uint16_t(path.size())};
        QTest::mouseClick(Child(*dialog, c.button), Qt::LeftButton);
        ASSERT_EQ(desktop.saveDialog.calls.size(), 1u);
        EXPECT_EQ(desktop.saveDialog.calls[0].title, c.title);
        EXPECT_EQ(desktop.saveDialog.calls[0].defaultName, c.defaultName);
        EXPECT_EQ(desktop.saveDialog.calls[0].filter, SaveFilterString());
        // The BMP file carries the size of the button's own picture.
        std::ifstream file(path + ".bmp", std::ios::binary);
        ASSERT_TRUE(file.good());
        // 26 bytes reach just past the height field. The zeros make a file that is too short fail
        // the size checks.
        unsigned char header[26] = {};
        file.read(reinterpret_cast<char*>(header), sizeof header);
        // BMP stores the width at byte 18 and the height at byte 22, low byte first. Two bytes are
        // enough for these sizes: 03 00 gives 3 | 0 << 8 = 3.
        EXPECT_EQ(header[18] | header[19] << 8, c.width);
        EXPECT_EQ(header[22] | header[23] << 8, c.height);
    }
    EXPECT_TRUE(desktop.boxes.messages.empty());
}

TEST_F(ViewerActionsTest, ExportErrorsAppearInTheErrorBox) {
    FillPositionPattern(dialog->UnselectedBitmap(), 4, 4);
    struct Case {
        const char* name;
        std::string path;
        int fileType;
        bool emptyPicture;
        const char* textStart;  // null: any text
    };
    // The order matters: the first case needs the picture filled above, and ResetBitmaps in the
    // later cases is not undone. File types count from 1 in the order of the save filters, so 1 is
    // BMP and 3 is PNG.
    const Case cases[] = {
        {"folder does not exist", folder.filePath("no such folder/pic").toStdString(), 1, false,
         "Opening "},
        {"empty picture as PNG", folder.filePath("empty").toStdString(), 3, true,
         "The picture is empty"},
        {"empty picture as BMP", folder.filePath("empty").toStdString(), 1, true,
         "The picture is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.boxes.messages.clear();
        if (c.emptyPicture) dialog->ResetBitmaps();
        desktop.saveDialog.answer = {true, c.path, c.fileType, "", std::uint16_t(c.path.size())};
        // Called directly, because the button is disabled while its picture has no pixels and a
        // click would not get this far.
        dialog->SaveUnselected();
        ASSERT_EQ(desktop.boxes.messages.size(), 1u);
        const RecordedMessage& box = desktop.boxes.messages[0];
        EXPECT_EQ(box.caption, QString("Bitloom Error"));
        EXPECT_EQ(box.kind, MessageKind::Warning);
        EXPECT_EQ(box.owner, dialog.get());
        EXPECT_FALSE(box.text.isEmpty());
        if (c.textStart != nullptr) {
            EXPECT_TRUE(box.text.startsWith(c.textStart)) << box.text.toStdString();
        }
        // Both endings are checked in each case, so a failed export may not leave a file behind
        // under either name.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.path) + ".png"));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.path) + ".bmp"));
    }
}

TEST_F(ViewerActionsTest, CancelledSaveWritesNothingAndShowsNothing) {
    FillPositionPattern(dialog->UnselectedBitmap(), 2, 2);
    // A default result is not confirmed, which is how the dialog reports Cancel.
    desktop.saveDialog.answer = {};
    dialog->SaveUnselected();
    EXPECT_EQ(desktop.saveDialog.calls.size(), 1u);
    // This test puts no file into the folder itself, so anything found there would come from the
    // save.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(desktop.boxes.messages.empty());
}

// Help is found beside the program or where it is installed; a Bitloom.chm in the folder
// Bitloom was started from is never taken.
TEST_F(ViewerActionsTest, HelpOpensBitloomChmBesideTheProgramOrShowsTheHelpPage) {
    struct Case {
        const char* name;
        bool chmBesideProgram;
        bool chmInCurrentFolder;
        bool openSucceeds;
        bool pageShown;
    };
    const Case cases[] = {
        {"chm beside the program and opened", true, false, true, false},
        {"chm beside the program, no handler", true, false, false, true},
        {"no chm", false, false, true, true},
        {"chm in the current folder only", false, true, true, true},
        {"chm in both: the program's", true, true, true, false},
    };
    const QString previous = QDir::currentPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir program;
        QTemporaryDir installed;
        QTemporaryDir current;
        ASSERT_TRUE(QDir::setCurrent(current.path()));
        for (const auto& [present, place] :
             {std::pair{c.chmBesideProgram, &program}, std::pair{c.chmInCurrentFolder, &current}}) {
            QFile chm(place->filePath("Bitloom.chm"));
            // Opening for writing is what creates the empty file. It closes at the end of this
            // round, before the window looks for it.
            if (present) {
                ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
            }
        }
        ViewerServices services = desktop.Services();
        services.programFolder = program.path().toStdString();
        // This folder stays empty in every case, so the outcome depends only on the program's
        // folder and the current one.
        services.installedHelpFolder = installed.path().toStdString();
        // The folders are part of the services handed over at construction, so each case needs a
        // window of its own in place of the fixture's.
        ViewerWindow window(std::string(), services);
        // Assigning a new value clears the counters but keeps the object at its address, so the
        // pointer already held in services stays valid.
        desktop.help = FakeHelpDesk();
        desktop.help.openSucceeds = c.openSucceeds;
        QTest::mouseClick(Child(window, "helpButton"), Qt::LeftButton);
        // Restored before the checks, since a failing ASSERT would leave the test at once, and
        // before the temporary current folder is deleted. Otherwise the following tests would run
        // in a folder that no longer exists.
        QDir::setCurrent(previous);
        // A file in the current folder alone must not even be tried, so nothing is recorded as
        // opened in that case.
        ASSERT_EQ(desktop.help.opened.size(), c.chmBesideProgram ? 1u : 0u);
        if (c.chmBesideProgram) {
            EXPECT_EQ(desktop.help.opened[0], program.filePath("Bitloom.chm"));
        }
        // The page is the fallback both when no file was found and when opening one failed. In the
        // "no handler" case one open is recorded and the page is shown as well.
        EXPECT_EQ(desktop.help.pagesShown, c.pageShown ? 1 : 0);
        EXPECT_TRUE(desktop.boxes.messages.empty());
    }
}

TEST(HelpPageTest, ShowsTheBundledPageInAWindowOfItsOwn) {
    DesktopHelpDesk help;
    help.ShowHelpPage();
    QTextBrowser* window = help.HelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    // Without a parent and not modal, the page stands beside the viewer and does not block it.
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
    const QString text = window->toPlainText();
    for (const char* topic :
         {"Open Amiga Icon", "Drop files", "Save Unselected Image", "PNG", "TIFF",
          "Register .info Filetype", "About Bitloom", "-h", "bitloom-convert"}) {
        EXPECT_TRUE(text.contains(topic)) << topic;
    }
    // A second request shows the same window again.
    help.ShowHelpPage();
    EXPECT_EQ(help.HelpWindow(), window);
}

}  // namespace
}  // namespace bitloom::test
