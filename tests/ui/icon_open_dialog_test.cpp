// The open dialog: it lists a folder by the bytes of its names, so an icon whose name is not
// UTF-8 is listed and opened; typed names and paths; folders entered and left; the window
// opening what it chose.
#include "icon_open_dialog.h"
#include "temp_folder.h"
#include "ui_test_support.h"
#include "viewer_window.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bitloom::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNewIcon = "NewIcons-new.info";
constexpr const char* kPlanarIcon = "planar-Eric_Gerard-New.info";
const QString kTitle = QStringLiteral("Select Icon");
const QString kFilter = QStringLiteral("Amiga Icon files (*.info)");
// A Latin-1 "ä", as names of icons unpacked from old archives have it, and the same letter
// in UTF-8.
const char* const kLatin1Name = "Bild\xe4.info";
const char* const kUtf8Name =
    "\xc3\x9c"
    "ber.info";

QStringList Listed(const IconOpenDialog& dialog) {
    QStringList names;
    const auto* list = Child<QListWidget>(dialog, "entryList");
    for (int row = 0; row < list->count(); ++row) names.append(list->item(row)->text());
    return names;
}

QListWidgetItem* Entry(const IconOpenDialog& dialog, const QString& text) {
    const QList<QListWidgetItem*> found =
        Child<QListWidget>(dialog, "entryList")->findItems(text, Qt::MatchExactly);
    return found.size() == 1 ? found.first() : nullptr;
}

QPushButton* Button(const QDialog& dialog, QDialogButtonBox::StandardButton which) {
    return dialog.findChild<QDialogButtonBox*>()->button(which);
}

// A double-click as a mouse makes it: the view takes one only on the item the first press
// was on.
void DoubleClick(QListWidget* list, QListWidgetItem* item) {
    const QPoint centre = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
}

// A path as Qt names it, for typing.
QString Typed(const fs::path& path) {
    return QFile::decodeName(path.string().c_str());
}

QString FolderShown(const IconOpenDialog& dialog) {
    return Child<QLineEdit>(dialog, "folderLine")->text();
}

class IconOpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::path(folder.Path());
        CopySample(kNewIcon, kLatin1Name);
        CopySample(kPlanarIcon, kUtf8Name);
        std::ofstream(base / "notes.txt") << "not an icon";
        std::ofstream(base / ".hidden.info") << "hidden";
        fs::create_directory(base / "Drawer");
        CopySample(kPlanarIcon, "Drawer/inner.info");
    }

    fs::path CopySample(const char* sample, const fs::path& name) {
        fs::copy_file(SamplePath(sample), base / name);
        return base / name;
    }

    // Types a name into the name field and presses Return, as a user does.
    static void TypeName(IconOpenDialog& dialog, const QString& text) {
        auto* line = Child<QLineEdit>(dialog, "nameLine");
        line->setFocus();
        line->clear();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    }

    // Qt's QTemporaryDir could not remove a name that is not UTF-8.
    bitloom::testing::TempFolder folder;
    fs::path base;
};

TEST_F(IconOpenDialogTest, ListsANameThatIsNotUtf8AndOpensItsExactBytes) {
    IconOpenDialog dialog(nullptr, kTitle, kFilter, base);
    EXPECT_EQ(dialog.windowTitle(), kTitle);
    EXPECT_EQ(Child<QComboBox>(dialog, "filterBox")->currentText(), kFilter);
    EXPECT_EQ(FolderShown(dialog), QDir::toNativeSeparators(Typed(base)));
    // Folders first, then icons; no other files, no hidden ones.
    EXPECT_EQ(Listed(dialog), (QStringList{"Drawer", QString::fromUtf8("Bild\xef\xbf\xbd.info"),
                                           QString::fromUtf8(kUtf8Name)}));

    QListWidgetItem* latin1 = Entry(dialog, QString::fromUtf8("Bild\xef\xbf\xbd.info"));
    ASSERT_NE(latin1, nullptr);
    Child<QListWidget>(dialog, "entryList")->setCurrentItem(latin1);
    EXPECT_EQ(Child<QLineEdit>(dialog, "nameLine")->text(), latin1->text());
    QTest::mouseClick(Button(dialog, QDialogButtonBox::Open), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.Chosen().has_value());
    EXPECT_EQ(dialog.Chosen()->native(), (base / kLatin1Name).native());
}

// The palette file dialog is the same dialog listing ".gpl" files, by their bytes too.
TEST_F(IconOpenDialogTest, ListsPaletteFilesForThePaletteChoice) {
    const fs::path latin1 = base / "Farben\xe4.gpl";
    std::ofstream(latin1) << "GIMP Palette\n1 2 3\n";
    IconOpenDialog dialog(nullptr, "Select Palette", "GIMP palette files (*.gpl)", base,
                          ListedFiles::Palettes);
    EXPECT_EQ(Listed(dialog), (QStringList{"Drawer", QString::fromUtf8("Farben\xef\xbf\xbd.gpl")}));
    Child<QListWidget>(dialog, "entryList")
        ->setCurrentItem(dialog.findChild<QListWidget*>()->item(1));
    QTest::mouseClick(Button(dialog, QDialogButtonBox::Open), Qt::LeftButton);
    ASSERT_TRUE(dialog.Chosen().has_value());
    EXPECT_EQ(dialog.Chosen()->native(), latin1.native());
}

TEST_F(IconOpenDialogTest, FoldersAreEnteredAndLeftAndHiddenEntriesShownWhenAsked) {
    IconOpenDialog dialog(nullptr, kTitle, kFilter, base);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* list = Child<QListWidget>(dialog, "entryList");
    QListWidgetItem* drawer = Entry(dialog, "Drawer");
    ASSERT_NE(drawer, nullptr);
    DoubleClick(list, drawer);
    EXPECT_EQ(dialog.Folder(), base / "Drawer");
    EXPECT_EQ(FolderShown(dialog), QDir::toNativeSeparators(Typed(base / "Drawer")));
    EXPECT_EQ(Listed(dialog), QStringList{"inner.info"});
    EXPECT_TRUE(dialog.isVisible());

    QTest::mouseClick(Child<QToolButton>(dialog, "upButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.Folder(), base);
    EXPECT_FALSE(Listed(dialog).contains(".hidden.info"));
    QTest::keySequence(&dialog, QKeySequence(Qt::CTRL | Qt::Key_H));
    EXPECT_TRUE(Listed(dialog).contains(".hidden.info"));

    // A double-click on a file opens it.
    QListWidgetItem* icon = Entry(dialog, QString::fromUtf8(kUtf8Name));
    ASSERT_NE(icon, nullptr);
    DoubleClick(list, icon);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Chosen(), base / kUtf8Name);
}

// What Return in the name field does with what was typed.
TEST_F(IconOpenDialogTest, TypedNamesAndPathsAreOpenedOrEntered) {
    bitloom::testing::TempFolder elsewhere;
    const fs::path other(elsewhere.Path());
    fs::copy_file(SamplePath(kNewIcon), other / "far.info");
    struct Case {
        const char* name;
        QString typed;
        std::optional<fs::path> chosen;  // nothing: the dialog stays open
        fs::path folderAfter;
    };
    const Case cases[] = {
        {"full path elsewhere", Typed(other / "far.info"), other / "far.info", base},
        {"name in a subfolder", "Drawer/inner.info", base / "Drawer" / "inner.info", base},
        {"missing file in the folder", "typed.info", base / "typed.info", base},
        {"a folder is entered", "Drawer", std::nullopt, base / "Drawer"},
        {"a full folder path is entered", Typed(other), std::nullopt, other},
        {"dots are resolved", "Drawer/../Drawer/./inner.info", base / "Drawer" / "inner.info",
         base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IconOpenDialog dialog(nullptr, kTitle, kFilter, base);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        TypeName(dialog, c.typed);
        EXPECT_EQ(dialog.Chosen(), c.chosen);
        EXPECT_EQ(dialog.isVisible(), !c.chosen.has_value());
        EXPECT_EQ(dialog.Folder(), c.folderAfter);
    }
}

TEST_F(IconOpenDialogTest, ReturnInTheFolderLineGoesThereWithoutOpening) {
    IconOpenDialog dialog(nullptr, kTitle, kFilter, base / "Drawer");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* line = Child<QLineEdit>(dialog, "folderLine");
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, Typed(base));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(dialog.Folder(), base);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Chosen().has_value());
}

// Accepts a dialog once the current step has returned, as a click on its button would: a box
// the dialog opens runs while the dialog is open.
void ClickLater(QPushButton* button) {
    QMetaObject::invokeMethod(
        button, [button] { button->click(); }, Qt::QueuedConnection);
}

TEST_F(IconOpenDialogTest, TypedNameInAMissingFolderIsRefusedInFrontOfTheDialog) {
    QString boxText;
    bool dialogVisibleBehindBox = false;
    ModalScript script({
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<IconOpenDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            Child<QLineEdit>(*dialog, "nameLine")
                ->setText(Typed(base / "no such folder" / "typed.info"));
            ClickLater(Button(*dialog, QDialogButtonBox::Open));
        },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            boxText = box->text();
            // The box belongs to the open dialog, which stays on screen behind it.
            dialogVisibleBehindBox =
                qobject_cast<IconOpenDialog*>(box->parentWidget()) != nullptr &&
                box->parentWidget()->isVisible();
            box->accept();
        },
        [&](QWidget* modal) {
            // The same dialog comes back; Cancel returns nothing.
            auto* dialog = qobject_cast<IconOpenDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(Button(*dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        },
    });
    QtOpenFileDialog open;
    EXPECT_FALSE(open.Run(nullptr, kTitle, kFilter, base).has_value());
    EXPECT_EQ(script.StepsRun(), 3);
    EXPECT_EQ(script.UnexpectedWindows(), 0);
    EXPECT_TRUE(boxText.contains("no such folder")) << boxText.toStdString();
    EXPECT_TRUE(boxText.contains("Path does not exist."));
    EXPECT_TRUE(dialogVisibleBehindBox);
}

// The dialog starts in the folder it is given, else in the one it showed when it last closed.
TEST_F(IconOpenDialogTest, StartsInTheGivenFolderElseWhereLastUsed) {
    std::vector<fs::path> started;
    const auto recordAndCancel = [&](QWidget* modal) {
        auto* dialog = qobject_cast<IconOpenDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        started.push_back(dialog->Folder());
        dialog->reject();
    };
    ModalScript script({
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<IconOpenDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            started.push_back(dialog->Folder());
            QTest::mouseClick(Child<QToolButton>(*dialog, "upButton"), Qt::LeftButton);
            dialog->reject();
        },
        recordAndCancel,
        recordAndCancel,
    });
    QtOpenFileDialog open;
    EXPECT_FALSE(open.Run(nullptr, kTitle, kFilter, base / "Drawer").has_value());
    EXPECT_FALSE(open.Run(nullptr, kTitle, kFilter, {}).has_value());
    EXPECT_FALSE(open.Run(nullptr, kTitle, kFilter, base / "Drawer").has_value());
    EXPECT_EQ(started, (std::vector<fs::path>{base / "Drawer", base, base / "Drawer"}));
}

// Open in the window: the dialog starts in the folder of the icon shown, lists the Latin-1
// name, and the window opens the file by its bytes.
TEST_F(IconOpenDialogTest, WindowOpensTheLatin1NameChosenInTheDialog) {
    FakeDesktop desktop;
    QtOpenFileDialog open;
    ViewerServices services = desktop.Services();
    services.openFileDialog = &open;
    ViewerWindow window(std::string(), services);
    window.OpenIconFile(base / kUtf8Name);
    ASSERT_FALSE(window.UnselectedBitmap().Empty());

    fs::path startedIn;
    ModalScript script({[&](QWidget* modal) {
        auto* dialog = qobject_cast<IconOpenDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        startedIn = dialog->Folder();
        QListWidgetItem* latin1 = Entry(*dialog, QString::fromUtf8("Bild\xef\xbf\xbd.info"));
        ASSERT_NE(latin1, nullptr);
        Child<QListWidget>(*dialog, "entryList")->setCurrentItem(latin1);
        ClickLater(Button(*dialog, QDialogButtonBox::Open));
    }});
    QTest::mouseClick(Child(window, "openButton"), Qt::LeftButton);
    EXPECT_EQ(script.StepsRun(), 1);
    EXPECT_EQ(startedIn, base);

    ReferencePictures expected;
    LoadReference(SamplePath(kNewIcon), expected);
    EXPECT_TRUE(SamePicture(window.UnselectedBitmap(), expected.unselected));
    EXPECT_TRUE(SamePicture(window.SelectedBitmap(), expected.selected));
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Bild\xef\xbf\xbd.info - Bitloom 1.0"));
    EXPECT_TRUE(desktop.boxes.messages.empty());
}

}  // namespace
}  // namespace bitloom::test
