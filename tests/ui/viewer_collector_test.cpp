// What collectors open the window for: the icon's details, the rendering choices, and room
// to look (wheel zoom, arrow keys panning both pictures, the zoom shown).
#include "icon_builder.h"
#include "picture_view.h"
#include "ui_test_support.h"
#include "viewer_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

namespace bitloom::test {
namespace {

constexpr const char* kNewIcon = "NewIcons-new.info";
const std::string kOs1Icon = std::string(BITLOOM_TEST_DATA_DIR) + "/viewer/os1-cdvdfs-install.info";

class ViewerCollectorTest : public ::testing::Test {
protected:
    void SetUp() override { Make(); }

    void Make() {
        ViewerServices services = desktop.Services();
        services.choosePaletteFile = [this](QWidget*, const std::filesystem::path& start) {
            paletteStarts.push_back(start);
            return paletteAnswer;
        };
        window.reset();
        window = std::make_unique<ViewerWindow>(std::string(), services);
        unselected = Child<PictureView>(*window, "unselectedPicture");
        selected = Child<PictureView>(*window, "selectedPicture");
        details = Child<QPlainTextEdit>(*window, "detailsPanel");
    }

    void ShowActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Triggers the entry of a window submenu, as a click on it does.
    void Choose(const QString& submenu, const QString& entry) {
        for (QAction* action : window->WindowMenu()->actions()) {
            if (action->menu() == nullptr || action->text() != submenu) continue;
            for (QAction* choice : action->menu()->actions()) {
                if (choice->text() == entry) {
                    choice->trigger();
                    return;
                }
            }
        }
        ADD_FAILURE() << "no entry " << entry.toStdString() << " in " << submenu.toStdString();
    }

    QAction* TopEntry(const QString& text) {
        for (QAction* action : window->WindowMenu()->actions()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }

    std::array<int, 3> PixelOf(const Bitmap& bitmap, int x, int y) {
        const std::uint8_t* at = bitmap.Line(y) + 4 * x;
        return {at[0], at[1], at[2]};
    }

    FakeDesktop desktop;
    std::optional<std::filesystem::path> paletteAnswer;
    std::vector<std::filesystem::path> paletteStarts;
    std::unique_ptr<ViewerWindow> window;
    PictureView* unselected = nullptr;
    PictureView* selected = nullptr;
    QPlainTextEdit* details = nullptr;
};

TEST_F(ViewerCollectorTest, TheKeyIShowsTheIconsDetailsWhichLastBetweenRuns) {
    ShowActive();
    window->OpenIconFile(SamplePath(kNewIcon));
    EXPECT_FALSE(details->isVisible());
    const int narrow = window->width();
    const QSize area = unselected->size();
    QTest::keyClick(window.get(), Qt::Key_I);
    EXPECT_TRUE(details->isVisible());
    EXPECT_TRUE(TopEntry("Icon &Details")->isChecked());
    // The panel takes room of its own: the window widens and the pictures keep their size.
    EXPECT_GT(window->width(), narrow);
    EXPECT_EQ(unselected->size(), area);
    // The converter's report, readable, selectable and copyable.
    const QString text = details->toPlainText();
    EXPECT_TRUE(text.contains("\ntooltypes:\n  - \u00bb\u00bb Icon by Psyco7 \u00ab\u00ab\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nunselected: width 36, height 40, source newicon\n"));
    EXPECT_TRUE(text.contains("\nicon type: project\n"));
    EXPECT_TRUE(details->isReadOnly());
    EXPECT_TRUE(details->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Ctrl+C in the panel copies its selected text, not a picture.
    details->setFocus();
    details->selectAll();
    QTest::keySequence(window.get(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
    // It follows the icon shown, also one that failed.
    QTemporaryDir folder;
    const QString broken = folder.filePath("Broken.info");
    std::ofstream(broken.toStdString(), std::ios::binary) << std::string(100, 'x');
    window->OpenIconFile(broken);
    EXPECT_TRUE(details->toPlainText().contains("\nmessages:\n  - caption Bitloom Error, text "));

    Make();
    EXPECT_TRUE(TopEntry("Icon &Details")->isChecked());
    ShowActive();
    EXPECT_TRUE(details->isVisible());
    TopEntry("Icon &Details")->trigger();
    EXPECT_FALSE(details->isVisible());
    Make();
    EXPECT_FALSE(TopEntry("Icon &Details")->isChecked());
}

// The palette and the layer as the converter offers them; saving takes what is shown, and
// the choices last between runs.
TEST_F(ViewerCollectorTest, RenderingChoicesRedrawTheIconAndLast) {
    window->OpenIconFile(std::filesystem::path(kOs1Icon));
    EXPECT_EQ(window->UnselectedBitmap().Width(), 36);  // the NewIcon
    Choose("La&yer", "&Classic");
    ASSERT_EQ(window->UnselectedBitmap().Width(), 63);  // the classic picture under it
    const auto magicWb = PixelOf(window->UnselectedBitmap(), 0, 0);
    Choose("Pal&ette", "&Automatic");
    const auto automatic = PixelOf(window->UnselectedBitmap(), 0, 0);
    EXPECT_NE(automatic, magicWb);  // an OS 1.x icon: OS 1.x colours
    Choose("Pal&ette", "OS &1.x");
    EXPECT_EQ(PixelOf(window->UnselectedBitmap(), 0, 0), automatic);

    // What is saved is what is shown.
    QTemporaryDir folder;
    const QString saved = folder.filePath("shown.bmp");
    const std::string path = saved.toStdString();
    desktop.saveDialog.answer = {true, path, 1, "bmp", std::uint16_t(path.size() - 3)};
    window->SaveUnselected();
    ASSERT_TRUE(QFile::exists(saved));
    const QImage image(saved);
    ASSERT_EQ(image.width(), 63);
    const QRgb first = image.pixel(0, 0);
    EXPECT_EQ((std::array<int, 3>{qBlue(first), qGreen(first), qRed(first)}), automatic);

    Make();
    window->OpenIconFile(std::filesystem::path(kOs1Icon));
    EXPECT_EQ(window->UnselectedBitmap().Width(), 63);
    EXPECT_EQ(PixelOf(window->UnselectedBitmap(), 0, 0), automatic);
    Choose("La&yer", "C&olour");  // the icon has none: nothing shown, and the status says so
    EXPECT_TRUE(window->UnselectedBitmap().Empty());
    EXPECT_EQ(Child<QLabel>(*window, "statusLine")->text(),
              "os1-cdvdfs-install.info: This icon has no colour pictures.");
    EXPECT_TRUE(desktop.boxes.messages.empty());
}

TEST_F(ViewerCollectorTest, APaletteFileColoursTheClassicPictures) {
    QTemporaryDir folder;
    const std::filesystem::path gpl = folder.filePath("one.gpl").toStdString();
    std::ofstream(gpl, std::ios::binary) << "GIMP Palette\n10 20 30\n";
    window->OpenIconFile(std::filesystem::path(kOs1Icon));
    Choose("La&yer", "&Classic");
    const auto before = PixelOf(window->UnselectedBitmap(), 0, 0);

    // Cancelled: nothing changes, and the check stays where it was.
    Choose("Pal&ette", "&GIMP Palette File...");
    EXPECT_EQ(PixelOf(window->UnselectedBitmap(), 0, 0), before);
    const auto checked = [&](const char* text) {
        for (QAction* action : window->WindowMenu()->actions()) {
            if (action->menu() == nullptr) continue;
            for (QAction* choice : action->menu()->actions())
                if (choice->text() == text) return choice->isChecked();
        }
        return false;
    };
    EXPECT_TRUE(checked("&MagicWB"));
    EXPECT_FALSE(checked("&GIMP Palette File..."));

    paletteAnswer = gpl;
    Choose("Pal&ette", "&GIMP Palette File...");
    // The dialog starts in the icon's folder, then in the palette file's.
    ASSERT_EQ(paletteStarts.size(), 2u);
    EXPECT_EQ(paletteStarts[1], std::filesystem::path(kOs1Icon).parent_path());
    EXPECT_EQ(PixelOf(window->UnselectedBitmap(), 0, 0), (std::array<int, 3>{30, 20, 10}));
    EXPECT_TRUE(checked("&GIMP Palette File..."));
    EXPECT_FALSE(checked("&MagicWB"));

    // A file that is not a palette: the error box, and the file's colours stay.
    const std::filesystem::path bad = folder.filePath("bad.gpl").toStdString();
    std::ofstream(bad, std::ios::binary) << "not a palette\n";
    paletteAnswer = bad;
    Choose("Pal&ette", "&GIMP Palette File...");
    EXPECT_EQ(paletteStarts.back(), gpl.parent_path());
    ASSERT_EQ(desktop.boxes.messages.size(), 1u);
    EXPECT_TRUE(desktop.boxes.messages[0].text.startsWith("bad.gpl: "));
    EXPECT_EQ(desktop.boxes.messages[0].caption, "Bitloom Error");
    EXPECT_EQ(PixelOf(window->UnselectedBitmap(), 0, 0), (std::array<int, 3>{30, 20, 10}));

    // Gone by the next run: said once, then the pictures are drawn as always.
    std::filesystem::remove(gpl);
    Make();
    EXPECT_EQ(desktop.boxes.messages.size(), 2u);
    EXPECT_TRUE(checked("&MagicWB"));
    Make();
    EXPECT_EQ(desktop.boxes.messages.size(), 2u);
}

TEST_F(ViewerCollectorTest, TheSelectedPictureAsWorkbenchDrawsIt) {
    QTemporaryDir folder;
    const testing::Bytes bytes = testing::BuildIcon({});
    const std::string icon = folder.filePath("Plain.info").toStdString();
    std::ofstream(icon, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    window->OpenIconFile(std::filesystem::path(icon));
    EXPECT_TRUE(window->SelectedBitmap().Empty());
    QAction* workbench = TopEntry("Selected as &Workbench Draws It");
    ASSERT_NE(workbench, nullptr);
    workbench->trigger();
    EXPECT_TRUE(workbench->isChecked());
    EXPECT_FALSE(window->SelectedBitmap().Empty());
    EXPECT_TRUE(Child<QWidget>(*window, "saveSelectedButton")->isEnabled());
    workbench->trigger();
    EXPECT_TRUE(window->SelectedBitmap().Empty());
}

// Ctrl+wheel zooms from the scale shown; the arrow keys pan both pictures together; the zoom
// is shown under the pictures.
TEST_F(ViewerCollectorTest, WheelZoomsArrowsPanBothPicturesAndTheZoomIsShown) {
    FillPositionPattern(window->UnselectedBitmap(), 100, 100);
    FillPositionPattern(window->SelectedBitmap(), 60, 60);
    window->RedrawPictures();
    ShowActive();
    QLabel* zoom = Child<QLabel>(*window, "zoomLabel");
    EXPECT_EQ(zoom->text(), "1\u00d7");

    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(10, 10);
        QWheelEvent event(at, unselected->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(unselected->viewport(), &event);
    };
    wheel(240, Qt::ControlModifier);  // two notches
    EXPECT_EQ(window->Zoom(), 3);
    EXPECT_EQ(zoom->text(), "3\u00d7");
    wheel(60, Qt::ControlModifier);  // half a notch: nothing yet
    EXPECT_EQ(window->Zoom(), 3);
    wheel(60, Qt::ControlModifier);
    EXPECT_EQ(window->Zoom(), 4);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(window->Zoom(), 3);
    const int scrolledFrom = unselected->verticalScrollBar()->value();
    wheel(-120, Qt::NoModifier);  // without Ctrl the wheel scrolls
    EXPECT_EQ(window->Zoom(), 3);
    EXPECT_GT(unselected->verticalScrollBar()->value(), scrolledFrom);
    unselected->verticalScrollBar()->setValue(0);

    QScrollBar* leftAcross = unselected->horizontalScrollBar();
    QScrollBar* rightAcross = selected->horizontalScrollBar();
    leftAcross->setValue(0);
    rightAcross->setValue(0);
    ASSERT_GT(leftAcross->maximum(), 32);
    ASSERT_GT(rightAcross->maximum(), 0);
    QTest::keyClick(window.get(), Qt::Key_Right);
    QTest::keyClick(window.get(), Qt::Key_Right);
    QTest::keyClick(window.get(), Qt::Key_Down);
    EXPECT_EQ(leftAcross->value(), 32);
    EXPECT_EQ(rightAcross->value(), std::min(32, rightAcross->maximum()));
    EXPECT_EQ(unselected->verticalScrollBar()->value(), 16);
    // Panning one with the mouse or its bars pans the other; the larger picture keeps its
    // own place where the smaller one ends.
    leftAcross->setValue(leftAcross->maximum());
    EXPECT_EQ(rightAcross->value(), rightAcross->maximum());
    EXPECT_EQ(leftAcross->value(), leftAcross->maximum());
    rightAcross->setValue(0);
    EXPECT_EQ(leftAcross->value(), 0);
    QTest::keyClick(window.get(), Qt::Key_Left);
    EXPECT_EQ(leftAcross->value(), 0);

    window->FitPictures();
    EXPECT_EQ(zoom->text(), QString::fromStdString(ZoomDisplay(kFitZoom, unselected->Scale())));
    EXPECT_TRUE(zoom->text().startsWith("Fit, "));
}

}  // namespace
}  // namespace bitloom::test
