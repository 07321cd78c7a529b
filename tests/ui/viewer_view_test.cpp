// How the viewer shows its pictures and what it does with them: zoom, backgrounds and
// transparency, the title, browsing the icon's folder, the clipboard and the settings that
// last between runs. Pixels are read back from the widgets' own rendering.
#include "picture_view.h"
#include "ui_test_support.h"
#include "viewer_window.h"

#include <bitloom/alpha.h>

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace bitloom::test {
namespace {

constexpr const char* kNewIcon = "NewIcons-new.info";
constexpr const char* kPlanarIcon = "planar-Eric_Gerard-New.info";
constexpr const char* kDrawerIcon = "drawer-Roman_Patzner-check.info";
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kWorkbenchGrey = 0x959595;
constexpr QRgb kCheckerGrey = 0xCCCCCC;

QRgb PatternAt(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, 0x5A) & 0xFFFFFF;
}

QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

class ViewerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        window = std::make_unique<ViewerWindow>(std::string(), desktop.Services());
        unselected = Child<PictureView>(*window, "unselectedPicture");
        selected = Child<PictureView>(*window, "selectedPicture");
        // Each test starts from the default view.
        window->SetZoom(kMinZoom);
        window->SetBackground(Background::White);
    }

    void ShowActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QString CopySample(const char* sample, const QString& name) {
        const QString target = folder.filePath(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(SamplePath(sample)), target));
        return target;
    }

    // A picture with alpha: the left half transparent, the right half opaque red.
    void PaintHalfTransparent(Bitmap& bitmap, int width, int height) {
        bitmap.Create(width, height, true);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                StoreOverWhite(bitmap.Line(y) + 4 * x, 255, 0, 0, x < width / 2 ? 0 : 255);
            }
        }
    }

    FakeDesktop desktop;
    QTemporaryDir folder;
    std::unique_ptr<ViewerWindow> window;
    PictureView* unselected = nullptr;
    PictureView* selected = nullptr;
};

TEST_F(ViewerViewTest, ZoomDrawsEachPixelAsASharpBlockFromTheTopLeftCorner) {
    FillPositionPattern(window->UnselectedBitmap(), 16, 16);
    window->RedrawPictures();
    const QSize area = unselected->contentsRect().size();
    const int fit = int(std::floor(std::min(area.width() / 16.0, area.height() / 16.0)));
    ASSERT_GE(fit, 4);
    struct Case {
        const char* name;
        int zoom;
        int scale;
    };
    const Case cases[] = {{"1x", 1, 1}, {"3x", 3, 3}, {"fit", kFitZoom, fit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->SetZoom(c.zoom);
        EXPECT_EQ(unselected->Scale(), c.scale);
        const QImage shown = Rendered(unselected);
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const bool inside = x < 16 * c.scale && y < 16 * c.scale;
                const QRgb expected = inside ? PatternAt(x / c.scale, y / c.scale) : kWhite;
                ASSERT_EQ(At(shown, x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST_F(ViewerViewTest, ZoomKeysStepThroughWholeFactorsAndFit) {
    FillPositionPattern(window->UnselectedBitmap(), 16, 16);
    window->RedrawPictures();
    ShowActive();
    struct Step {
        const char* keys;
        int zoom;
    };
    const Step steps[] = {
        {"Ctrl++", 2}, {"Ctrl+=", 3},   {"Ctrl+-", 2}, {"Ctrl+-", 1},
        {"Ctrl+-", 1}, {"F", kFitZoom}, {"Ctrl+0", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        QTest::keySequence(window.get(), QKeySequence(step.keys));
        EXPECT_EQ(window->Zoom(), step.zoom);
        EXPECT_EQ(selected->Zoom(), step.zoom);
    }
    for (int i = 0; i < 10; ++i) QTest::keySequence(window.get(), QKeySequence("Ctrl++"));
    EXPECT_EQ(window->Zoom(), kMaxZoom);
    // From fit, one step goes to the whole factor next to the fitted scale.
    window->FitPictures();
    const double fitted = unselected->Scale();
    window->ZoomOut();
    EXPECT_EQ(window->Zoom(), std::clamp(int(std::ceil(fitted)) - 1, kMinZoom, kMaxZoom));
}

// After F, Ctrl++ never shows the picture smaller, nor Ctrl+- larger: each goes to the next
// step from the scale shown, or stays when there is none.
TEST_F(ViewerViewTest, ZoomFromFitStepsFromTheScaleShown) {
    ShowActive();
    // Square pictures fitted above 8x, between the steps, and reduced.
    for (const int side : {4, 16, 400}) {
        SCOPED_TRACE(side);
        FillPositionPattern(window->UnselectedBitmap(), side, side);
        window->RedrawPictures();
        QTest::keySequence(window.get(), QKeySequence("F"));
        const double fitted = unselected->Scale();
        QTest::keySequence(window.get(), QKeySequence("Ctrl++"));
        EXPECT_GE(unselected->Scale(), fitted);
        if (fitted < kMaxZoom) {
            EXPECT_GT(unselected->Scale(), fitted);
        }
        QTest::keySequence(window.get(), QKeySequence("F"));
        QTest::keySequence(window.get(), QKeySequence("Ctrl+-"));
        EXPECT_LE(unselected->Scale(), fitted);
        if (fitted > kMinZoom) {
            EXPECT_LT(unselected->Scale(), fitted);
        }
    }
}

TEST_F(ViewerViewTest, LargePictureScrollsAndPansAndFitShowsItWhole) {
    FillPositionPattern(window->SelectedBitmap(), 250, 240);
    window->RedrawPictures();
    ShowActive();
    QScrollBar* across = selected->horizontalScrollBar();
    QScrollBar* down = selected->verticalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    ASSERT_GT(down->maximum(), 0);
    // Scrolled to the far corner, the picture's last pixel shows in the area's corner.
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    QImage shown = selected->viewport()->grab().toImage();
    EXPECT_EQ(At(shown, shown.width() - 1, shown.height() - 1), PatternAt(249, 239));
    // Dragging with the mouse pans the picture back.
    QWidget* viewport = selected->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), viewport->mapToGlobal(QPointF(40, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(across->value(), across->maximum() - 30);
    EXPECT_EQ(down->value(), down->maximum() - 20);
    // The size is shown.
    EXPECT_EQ(selected->toolTip(), QString("250 × 240 pixels"));
    EXPECT_EQ(unselected->toolTip(), QString("No picture"));

    window->FitPictures();
    EXPECT_EQ(across->maximum(), 0);
    EXPECT_EQ(down->maximum(), 0);
    EXPECT_LT(selected->Scale(), 1.0);
    shown = Rendered(selected);
    const int shownWidth = int(std::lround(250 * selected->Scale()));
    EXPECT_LE(shownWidth, shown.width());
    // The picture's last column shows at the right edge of the fitted picture.
    EXPECT_EQ(qRed(shown.pixel(shownWidth - 1, 0)), 249);
}

TEST_F(ViewerViewTest, TransparentPixelsShowTheChosenBackground) {
    PaintHalfTransparent(window->UnselectedBitmap(), 32, 16);
    window->RedrawPictures();
    struct Case {
        const char* name;
        Background background;
        std::function<QRgb(int x, int y)> expected;  // behind the picture, screen pixels
    };
    const Case cases[] = {
        {"white", Background::White, [](int, int) { return kWhite; }},
        {"Workbench grey", Background::WorkbenchGrey, [](int, int) { return kWorkbenchGrey; }},
        {"checkerboard", Background::Checkerboard,
         [](int x, int y) { return ((x / 8) + (y / 8)) % 2 == 0 ? kWhite : kCheckerGrey; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->SetBackground(c.background);
        EXPECT_EQ(window->CurrentBackground(), c.background);
        const QImage shown = Rendered(unselected);
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const bool opaque = x >= 16 && x < 32 && y < 16;
                ASSERT_EQ(At(shown, x, y), opaque ? 0xFF0000 : c.expected(x, y)) << x << "," << y;
            }
        }
    }
}

// A NewIcon whose header marks colour 0 transparent shows the background there, not the
// colour 0 of its palette.
TEST_F(ViewerViewTest, TransparentNewIconShowsTheBackgroundThroughColourZero) {
    window->OpenIconFile(CopySample(kNewIcon, "new.info"));
    const Bitmap& picture = window->UnselectedBitmap();
    ASSERT_TRUE(picture.HasAlpha());
    window->SetBackground(Background::WorkbenchGrey);
    const QImage shown = Rendered(unselected);
    int transparent = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const auto rgba = StraightRgba(picture, x, y);
            const QRgb expected =
                rgba[3] == 0 ? kWorkbenchGrey : qRgb(rgba[0], rgba[1], rgba[2]) & 0xFFFFFF;
            transparent += rgba[3] == 0;
            ASSERT_EQ(At(shown, x, y), expected) << x << "," << y;
        }
    }
    EXPECT_GT(transparent, 0);
}

TEST_F(ViewerViewTest, TitleNamesTheIconTheWindowShows) {
    EXPECT_EQ(window->windowTitle(), QString("Bitloom 1.0"));
    window->OpenIconFile(CopySample(kNewIcon, "Disk.info"));
    EXPECT_EQ(window->windowTitle(), QString("Disk.info - Bitloom 1.0"));
    QFile broken(folder.filePath("broken.info"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(100, 'x'));
    broken.close();
    const QLabel* status = Child<QLabel>(*window, "statusLine");
    EXPECT_EQ(status->text(), QString());
    // A failed open keeps the file's name in the title, and the status line says what
    // happened to it; the box keeps its own text.
    window->OpenIconFile(broken.fileName());
    EXPECT_EQ(window->windowTitle(), QString("broken.info - Bitloom 1.0"));
    ASSERT_EQ(desktop.boxes.messages.size(), 1u);
    const QString boxText = desktop.boxes.messages[0].text;
    EXPECT_FALSE(boxText.contains("broken.info"));
    EXPECT_EQ(status->text(), "broken.info: " + QString(boxText).replace('\n', ' '));
    window->OpenIconFile(CopySample(kPlanarIcon, "Other.info"));
    EXPECT_EQ(window->windowTitle(), QString("Other.info - Bitloom 1.0"));
    EXPECT_EQ(status->text(), QString());
    // Opens that fail without a box say so in the status line alone.
    QDir(folder.path()).mkdir("Drawer.info");
    const struct {
        QString path;
        const char* status;
    } silent[] = {
        {folder.filePath("gone.info"), "gone.info: The file does not exist."},
        {folder.filePath("Drawer.info"), "Drawer.info: This is a folder, not an icon file."},
    };
    for (const auto& c : silent) {
        window->OpenIconFile(c.path);
        EXPECT_EQ(window->windowTitle(), QFileInfo(c.path).fileName() + " - Bitloom 1.0");
        EXPECT_EQ(status->text(), QString(c.status));
    }
    EXPECT_EQ(desktop.boxes.messages.size(), 1u);
    window->DropFiles({folder.filePath("notes.txt")});
    EXPECT_EQ(window->windowTitle(), QString("Bitloom 1.0"));
}

// A message longer than the window is wide ends in an ellipsis, never cut off unseen, and
// shows whole in the tooltip and once the window is wide enough.
TEST_F(ViewerViewTest, TheStatusLineShowsItsMessageWholeOrElidedWithTheWholeInItsTooltip) {
    QFile broken(folder.filePath(QString(60, 'n') + ".info"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(100, 'x'));
    broken.close();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->OpenIconFile(broken.fileName());
    const auto* status = Child<StatusLine>(*window, "statusLine");
    const QString whole = status->text();
    ASSERT_TRUE(whole.endsWith("Wrong magic number.")) << whole.toStdString();
    EXPECT_EQ(status->toolTip(), whole);
    const QString shown = status->ShownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.chopped(1)));
    EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->contentsRect().width());

    window->resize(status->fontMetrics().horizontalAdvance(whole) + 400, window->height());
    QTest::qWait(20);
    EXPECT_EQ(status->ShownText(), whole);
}

TEST_F(ViewerViewTest, BrowsingGoesThroughTheFoldersIconsInOrder) {
    // In a file manager's order: A1, b2, b10 (numbers by value, case ignored), ".info" in any
    // case, a Latin-1 name by its bytes; other names are not icons. The order itself is tested
    // with the viewer logic.
    CopySample(kPlanarIcon, "b10.info");
    CopySample(kDrawerIcon, "b2.info");
    CopySample(kNewIcon, "A1.info");
    CopySample(kNewIcon, "c.INFO");
    CopySample(kNewIcon, "b2.info.bak");
    QFile broken(folder.filePath("b3.info"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(100, 'x'));
    broken.close();
    const std::string latin1 = "Bild\xe4.info";
    std::filesystem::copy_file(SamplePath(kNewIcon),
                               std::filesystem::path(folder.path().toStdString()) / latin1);

    ShowActive();
    window->OpenIconFile(folder.filePath("A1.info"));
    struct Step {
        const char* key;
        const char* file;
    };
    // A broken file does not stop browsing: no box, the status line says it.
    const Step steps[] = {
        {"PgDown", "b2.info"},      {"PgDown", "b3.info"}, {"PgDown", "b10.info"},
        {"PgDown", latin1.c_str()}, {"PgDown", "c.INFO"},  {"PgDown", "c.INFO"},
        {"PgUp", latin1.c_str()},   {"PgUp", "b10.info"},  {"PgUp", "b3.info"},
        {"PgUp", "b2.info"},        {"PgUp", "A1.info"},   {"PgUp", "A1.info"},
    };
    const QLabel* status = Child<QLabel>(*window, "statusLine");
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.key) + " to " + step.file);
        QTest::keySequence(window.get(), QKeySequence(step.key));
        ASSERT_TRUE(window->Session().CurrentFile());
        EXPECT_EQ(window->Session().CurrentFile()->filename().string(), step.file);
        const bool broken = std::string(step.file) == "b3.info";
        // Each icon found opens with its pictures.
        if (!broken) {
            EXPECT_FALSE(window->UnselectedBitmap().Empty());
        }
        EXPECT_EQ(status->text().startsWith("b3.info: "), broken) << status->text().toStdString();
        EXPECT_EQ(desktop.boxes.messages.size(), 0u);
    }
    // End and Home go to the ends; the title tells where in the folder the icon stands.
    QTest::keySequence(window.get(), QKeySequence("End"));
    EXPECT_EQ(window->windowTitle(), "c.INFO (6 of 6) - Bitloom 1.0");
    QTest::keySequence(window.get(), QKeySequence("Home"));
    EXPECT_EQ(window->windowTitle(), "A1.info (1 of 6) - Bitloom 1.0");
    ReferencePictures drawer;
    LoadReference(SamplePath(kDrawerIcon), drawer);
    window->ShowNextIcon();
    EXPECT_EQ(window->windowTitle(), "b2.info (2 of 6) - Bitloom 1.0");
    EXPECT_TRUE(SamePicture(window->UnselectedBitmap(), drawer.unselected));
}

TEST_F(ViewerViewTest, ClipboardGetsThePictureWithItsAlpha) {
    window->OpenIconFile(CopySample(kNewIcon, "new.info"));
    ASSERT_TRUE(window->UnselectedBitmap().HasAlpha());
    FillPositionPattern(window->SelectedBitmap(), 5, 3);  // a picture without alpha
    window->RedrawPictures();
    QClipboard* clipboard = QGuiApplication::clipboard();

    auto expectClipboardHolds = [&](const Bitmap& bitmap) {
        const QImage held = clipboard->image();
        ASSERT_EQ(held.size(), QSize(bitmap.Width(), bitmap.Height()));
        EXPECT_EQ(held.hasAlphaChannel(), bitmap.HasAlpha());
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                const auto rgba = StraightRgba(bitmap, x, y);
                const QRgb pixel = held.pixel(x, y);
                ASSERT_EQ(qAlpha(pixel), rgba[3]) << x << "," << y;
                if (rgba[3] == 0) continue;
                ASSERT_EQ(pixel & 0xFFFFFF, qRgb(rgba[0], rgba[1], rgba[2]) & 0xFFFFFF);
            }
        }
    };
    window->CopySelected();
    expectClipboardHolds(window->SelectedBitmap());
    window->CopyUnselected();
    expectClipboardHolds(window->UnselectedBitmap());

    // Ctrl+C takes the picture under the mouse, or else the unselected one.
    ShowActive();
    QCursor::setPos(selected->mapToGlobal(selected->rect().center()));
    QTest::keySequence(window.get(), QKeySequence("Ctrl+C"));
    expectClipboardHolds(window->SelectedBitmap());
    QCursor::setPos(window->mapToGlobal(QPoint(window->width() - 2, window->height() - 2)));
    QTest::keySequence(window.get(), QKeySequence("Ctrl+C"));
    expectClipboardHolds(window->UnselectedBitmap());

    // Nothing to copy from an empty picture.
    window->ResetBitmaps();
    for (QAction* action : window->WindowMenu()->actions()) {
        if (action->text().startsWith("&Copy") || action->text().startsWith("Copy")) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
}

TEST_F(ViewerViewTest, ZoomAndBackgroundLastBetweenRunsInTheTestsOwnSettings) {
    const QSettings settings(QString::fromUtf8(kSettingsOrganisation),
                             QString::fromUtf8(kSettingsApplication));
    // The settings file lies in this run's folder (set up by the test main), not the user's.
    EXPECT_TRUE(settings.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")))
        << settings.fileName().toStdString();
    window->SetZoom(3);
    window->SetBackground(Background::Checkerboard);
    window.reset();

    ViewerWindow next(std::string(), desktop.Services());
    EXPECT_EQ(next.Zoom(), 3);
    EXPECT_EQ(next.CurrentBackground(), Background::Checkerboard);
    EXPECT_EQ(Child<PictureView>(next, "unselectedPicture")->Zoom(), 3);
    QStringList checked;
    for (QAction* action : next.WindowMenu()->actions()) {
        if (action->isChecked()) checked << action->text();
        if (action->menu() == nullptr) continue;
        for (QAction* choice : action->menu()->actions()) {
            if (choice->isChecked()) checked << choice->text();
        }
    }
    // Besides the background, the rendering the pictures are drawn with as they always were.
    EXPECT_EQ(checked, (QStringList{"&Checkerboard", "&MagicWB", "&Best"}));

    // Values that make no sense give the defaults.
    QSettings writable(QString::fromUtf8(kSettingsOrganisation),
                       QString::fromUtf8(kSettingsApplication));
    for (const auto& [zoom, background] :
         {std::pair{QVariant(9), QVariant("pink")}, std::pair{QVariant("x"), QVariant(3)},
          std::pair{QVariant(-1), QVariant()}}) {
        writable.setValue("view/zoom", zoom);
        writable.setValue("view/background", background);
        writable.sync();
        ViewerWindow fresh(std::string(), desktop.Services());
        EXPECT_EQ(fresh.Zoom(), 1);
        EXPECT_EQ(fresh.CurrentBackground(), Background::White);
    }
    writable.setValue("view/zoom", 0);
    writable.sync();
    EXPECT_EQ(ViewerWindow(std::string(), desktop.Services()).Zoom(), kFitZoom);
}

}  // namespace
}  // namespace bitloom::test
