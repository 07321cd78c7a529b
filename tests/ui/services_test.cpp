// The desktop services: message boxes, the open and save dialogs on Qt's file dialog, and
// what a confirmed save dialog reports.
#include "desktop_services.h"
#include "ui_test_support.h"

#include <bitloom/export.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>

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
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    EXPECT_TRUE(dialog.selectedFiles().first().endsWith("/Selected"));
}

TEST(FileDialogTest, OpenDialogTakesAnyFileName) {
    QFileDialog dialog;
    ConfigureOpenDialog(dialog, "Select Icon", "Amiga Icon files (*.info)");
    EXPECT_EQ(dialog.windowTitle(), QString("Select Icon"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Amiga Icon files (*.info)"});
    EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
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

TEST(FileDialogTest, OpenDialogReturnsAMissingFileInAnExistingFolder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath("typed.info");
    ModalScript script({[&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString("Select Icon"));
        dialog->selectFile(missing);
        static_cast<QDialog*>(dialog)->accept();
    }});
    QtOpenFileDialog open;
    const std::optional<QString> chosen =
        open.Run(nullptr, "Select Icon", "Amiga Icon files (*.info)");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, missing);
    EXPECT_EQ(script.UnexpectedWindows(), 0);
}

TEST(FileDialogTest, OpenDialogRefusesAMissingFolderAndAsksAgain) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString boxText;
    ModalScript script({
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(folder.filePath("no such folder/typed.info"));
            static_cast<QDialog*>(dialog)->accept();
        },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            boxText = box->text();
            box->accept();
        },
        [&](QWidget* modal) {
            // The same dialog comes back; cancel it.
            ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr);
            static_cast<QDialog*>(modal)->reject();
        },
    });
    QtOpenFileDialog open;
    EXPECT_FALSE(open.Run(nullptr, "Select Icon", "Amiga Icon files (*.info)").has_value());
    EXPECT_EQ(script.StepsRun(), 3);
    EXPECT_TRUE(boxText.contains("no such folder")) << boxText.toStdString();
}

TEST(FileDialogTest, SaveDialogReportsTheChosenFileType) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModalScript script({[&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString("Save Unselected Image As..."));
        dialog->selectNameFilter("PNG files (*.png)");
        dialog->selectFile(folder.filePath("picture.jpeg"));
        static_cast<QDialog*>(dialog)->accept();
    }});
    QtSaveDialog save(nullptr);
    const SaveDialogResult result =
        save.Run("Save Unselected Image As...", "Unselected", SaveFilterString());
    EXPECT_TRUE(result.confirmed);
    EXPECT_EQ(result.path, folder.filePath("picture.jpeg").toStdString());
    EXPECT_EQ(result.fileTypeIndex, 3);
    EXPECT_EQ(result.extension, "jpeg");
}

}  // namespace
}  // namespace bitloom::test
