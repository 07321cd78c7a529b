// The desktop services: message boxes, the save dialog on Qt's file dialog, and what a
// confirmed save dialog reports. The open dialog has tests of its own.
#include "desktop_services.h"
#include "ui_test_support.h"

#include <bitloom/export.h>
#include <bitloom/save_dialog.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace bitloom::test {
namespace {

TEST(MessageBoxTest, WarningAndPlainBoxesHaveOneOkButton) {
    QWidget owner;
    struct Case {
        QWidget* owner;
        MessageKind kind;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {&owner, MessageKind::Warning, QMessageBox::Warning},
        {nullptr, MessageKind::Plain, QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        const auto box = MakeMessageBox(c.owner, "a <b>text</b>", "Bitloom Error", c.kind);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->windowTitle(), QString("Bitloom Error"));
        EXPECT_EQ(box->text(), QString("a <b>text</b>"));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->parentWidget(), c.owner);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->standardButton(box->buttons().first()), QMessageBox::Ok);
    }
}

TEST(FileDialogTest, SaveFiltersComeInOrderWithBmpFirst) {
    const QStringList filters = NameFiltersFromFilterString(SaveFilterString());
    EXPECT_EQ(filters, (QStringList{"Bitmap files (*.bmp)", "JPEG files (*.jpg)",
                                    "PNG files (*.png)", "TIFF files (*.tif)"}));
    EXPECT_EQ(NameFiltersFromFilterString("Amiga Icon files (*.info)|*.info||"),
              QStringList{"Amiga Icon files (*.info)"});
}

TEST(FileDialogTest, SaveDialogIsSetUpWithTitleNameTypesAndOverwritePrompt) {
    QFileDialog dialog;
    const QStringList filters = NameFiltersFromFilterString(SaveFilterString());
    ConfigureSaveDialog(dialog, "Save Selected Image As...", "Selected", filters);
    EXPECT_EQ(dialog.windowTitle(), QString("Save Selected Image As..."));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters(), filters);
    EXPECT_EQ(dialog.selectedNameFilter(), filters.first());
    EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
    // Qt's question would be about the typed name; the dialog asks about the final one.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    EXPECT_TRUE(dialog.selectedFiles().first().endsWith("/Selected"));
}

TEST(SaveResultTest, ReportsTypeIndexAndTheFileNamesExtension) {
    struct Case {
        QString path;
        int filterPosition;
        int fileTypeIndex;
        std::string extension;
        std::size_t position;
    };
    const Case cases[] = {
        {"/tmp/Unselected", 0, 1, "", 15},  {"/tmp/a.tar.gz", 2, 3, "gz", 11},
        {"/tmp/my.dir/pic", 0, 1, "", 15},  // a dot in a folder does not count
        {"/tmp/pic.", 2, 3, "", 9},         {"/tmp/Pic.BMP", 0, 1, "BMP", 9},
        {"/tmp/pic.tiff", 3, 4, "tiff", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const SaveDialogResult result = SaveResultFor(c.path, c.filterPosition);
        EXPECT_TRUE(result.confirmed);
        EXPECT_EQ(result.path, c.path.toStdString());
        EXPECT_EQ(result.fileTypeIndex, c.fileTypeIndex);
        EXPECT_EQ(result.extension, c.extension);
        EXPECT_EQ(result.extensionPosition, c.position);
    }
}

// Puts a file name into the dialog's name field, as typing it there does. QFileDialog's
// selectFile would do this only while the field lacks the focus, which it gets when the dialog
// becomes active: at a moment the step has no hold on.
void EnterFileName(QFileDialog* dialog, const QString& path) {
    auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nameField, nullptr);
    const QFileInfo file(path);
    dialog->setDirectory(file.path());
    nameField->setText(file.fileName());
    ASSERT_EQ(dialog->selectedFiles(), QStringList{path});
}

// Accepts a file dialog once the current step has returned, as a click on its button would:
// a box the dialog opens runs while the dialog is open.
void AcceptLater(QFileDialog* dialog) {
    QMetaObject::invokeMethod(
        dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); }, Qt::QueuedConnection);
}

TEST(FileDialogTest, SaveDialogReportsTheChosenFileType) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModalScript script({[&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString("Save Unselected Image As..."));
        dialog->selectNameFilter("PNG files (*.png)");
        EnterFileName(dialog, folder.filePath("picture.jpeg"));
        static_cast<QDialog*>(dialog)->accept();
    }});
    QtSaveDialog save(nullptr);
    const SaveDialogResult result =
        save.Run("Save Unselected Image As...", "Unselected", SaveFilterString());
    // The dialog reports the name that will be written.
    EXPECT_TRUE(result.confirmed);
    EXPECT_EQ(result.path, folder.filePath("picture.png").toStdString());
    EXPECT_EQ(result.fileTypeIndex, 3);
    EXPECT_EQ(result.extension, "png");
}

// Typing x.png with the JPEG file type writes x.jpg: the one question is about x.jpg, asked
// in front of the dialog; x.png is never asked about and stays as it was.
TEST(FileDialogTest, SaveDialogAsksOnceAboutTheNameThatWillBeWritten) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        bool written;
    };
    const Case cases[] = {{"yes", QMessageBox::Yes, true}, {"no", QMessageBox::No, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"x.png", "x.jpg"}) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        QStringList questions;
        bool dialogVisibleBehindBox = false;
        std::vector<ModalScript::Step> steps = {
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                dialog->selectNameFilter("JPEG files (*.jpg)");
                EnterFileName(dialog, folder.filePath("x.png"));
                AcceptLater(dialog);
            },
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                questions << box->text();
                dialogVisibleBehindBox = qobject_cast<QFileDialog*>(box->parentWidget()) &&
                                         box->parentWidget()->isVisible();
                box->button(c.answer)->click();
            }};
        // No keeps the dialog open; cancel it then.
        if (!c.written) {
            steps.push_back([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        }
        ModalScript script(steps);
        Bitmap picture;
        FillPositionPattern(picture, 3, 3);
        QtSaveDialog save(nullptr);
        ASSERT_TRUE(SaveImage(save, "Save Unselected Image As...", "Unselected", picture));
        EXPECT_EQ(script.StepsRun(), int(steps.size()));
        EXPECT_EQ(script.UnexpectedWindows(), 0);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].contains(QDir::toNativeSeparators(folder.filePath("x.jpg"))))
            << questions[0].toStdString();
        EXPECT_TRUE(dialogVisibleBehindBox);
        QFile png(folder.filePath("x.png"));
        ASSERT_TRUE(png.open(QIODevice::ReadOnly));
        EXPECT_EQ(png.readAll(), QByteArray("old"));
        QFile jpg(folder.filePath("x.jpg"));
        ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
        EXPECT_EQ(jpg.readAll().startsWith("\xFF\xD8"), c.written);
    }
}

TEST(HelpWindowTest, EscapeAndControlWCloseIt) {
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(key.toString().toStdString());
        DesktopHelpDesk help;
        help.ShowHelpPage();
        QWidget* window = help.HelpWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keySequence(window, key);
        EXPECT_FALSE(window->isVisible());
    }
}

}  // namespace
}  // namespace bitloom::test
