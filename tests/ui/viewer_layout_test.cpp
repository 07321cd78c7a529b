// The viewer window's controls, arrangement, keyboard order and window menu.
#include "ui_test_support.h"
#include "viewer_window.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace bitloom::test {
namespace {

class ViewerLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<ViewerWindow>(std::string(), desktop.Services());
    }
    QPushButton* Button(const char* name) { return Child<QPushButton>(*window, name); }
    QRect Place(const char* name) { return Child(*window, name)->geometry(); }

    FakeDesktop desktop;
    std::unique_ptr<ViewerWindow> window;
};

TEST_F(ViewerLayoutTest, ControlsCarryTheirTexts) {
    struct Expected {
        const char* name;
        const char* text;
    };
    const Expected buttons[] = {
        {"openButton", "Open Amiga Icon"},
        {"saveUnselectedButton", "Save Unselected Image"},
        {"saveSelectedButton", "Save Selected Image"},
        {"exitButton", "Exit"},
        {"helpButton", "&Help"},
    };
    for (const Expected& expected : buttons) {
        SCOPED_TRACE(expected.name);
        ASSERT_NE(Button(expected.name), nullptr);
        EXPECT_EQ(Button(expected.name)->text(), QString(expected.text));
    }
    EXPECT_EQ(window->windowTitle(), QString("Bitloom 1.0"));
    EXPECT_TRUE(Button("exitButton")->isDefault());
    EXPECT_FALSE(Button("openButton")->isDefault());
    EXPECT_FALSE(Child<QLabel>(*window, "applicationIcon")->pixmap().isNull());
    EXPECT_NE(Child<PictureView>(*window, "unselectedPicture"), nullptr);
    EXPECT_NE(Child<PictureView>(*window, "selectedPicture"), nullptr);
}

// The window opens at the size of its contents and never gets smaller; made larger or
// maximised, the room goes to the two pictures, equally, and the controls keep their places
// below them.
TEST_F(ViewerLayoutTest, WindowOpensAtItsOwnSizeAndGrowsWithThePictures) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    const QSize opened = window->size();
    EXPECT_EQ(window->minimumSize(), opened);
    const QRect left = Place("unselectedPicture");
    const QRect exit = Place("exitButton");

    window->resize(opened + QSize(200, 120));
    QTest::qWait(20);
    const QRect grownLeft = Place("unselectedPicture");
    const QRect grownRight = Place("selectedPicture");
    EXPECT_EQ(grownLeft.size(), left.size() + QSize(100, 120));
    EXPECT_EQ(grownRight.size(), grownLeft.size());
    EXPECT_EQ(Place("exitButton").height(), exit.height());
    EXPECT_EQ(Place("exitButton").bottom(), exit.bottom() + 120);
    EXPECT_EQ(Place("exitButton").right(), grownRight.right());

    window->resize(opened - QSize(50, 50));
    QTest::qWait(20);
    EXPECT_EQ(window->size(), opened);
}

// The arrangement of the original window: the pictures side by side over their save
// buttons, "Open Amiga Icon" under the right one with "Help" and "Exit" below it, and the
// application icon in the lower left corner; nothing overlaps.
TEST_F(ViewerLayoutTest, ControlsKeepTheOriginalArrangement) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect left = Place("unselectedPicture");
    const QRect right = Place("selectedPicture");
    const QRect saveLeft = Place("saveUnselectedButton");
    const QRect saveRight = Place("saveSelectedButton");
    const QRect open = Place("openButton");
    const QRect help = Place("helpButton");
    const QRect exit = Place("exitButton");
    const QRect icon = Place("applicationIcon");

    EXPECT_EQ(left.size(), right.size());
    EXPECT_EQ(left.top(), right.top());
    EXPECT_LT(left.right(), right.left());
    // Areas about as large as the original's 107 by 105 dialog units.
    EXPECT_GT(left.width(), 120);
    EXPECT_GT(left.height(), 120);
    for (const auto& [button, area] : {std::pair{saveLeft, left}, std::pair{saveRight, right}}) {
        EXPECT_GT(button.top(), area.bottom());
        EXPECT_EQ(button.left(), area.left());
        EXPECT_EQ(button.width(), area.width());
    }
    EXPECT_GT(open.top(), saveRight.bottom());
    EXPECT_EQ(open.left(), right.left());
    EXPECT_EQ(open.width(), right.width());
    EXPECT_GT(help.top(), open.bottom());
    EXPECT_EQ(help.top(), exit.top());
    EXPECT_LT(help.right(), exit.left());
    EXPECT_EQ(help.left(), open.left());
    EXPECT_EQ(exit.right(), open.right());
    EXPECT_GT(icon.top(), saveLeft.bottom());
    EXPECT_EQ(icon.left(), left.left());

    std::vector<QWidget*> controls;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) controls.push_back(child);
    }
    // Two areas, five buttons, the icon, two decorations, the status line under them all
    // with the zoom at its right end, and the details panel, hidden.
    ASSERT_EQ(controls.size(), 13u);
    const QRect status = Place("statusLine");
    const QRect zoom = Place("zoomLabel");
    EXPECT_GT(status.top(), exit.bottom());
    EXPECT_EQ(status.left(), left.left());
    EXPECT_EQ(zoom.right(), right.right());
    EXPECT_EQ(zoom.top(), status.top());
    EXPECT_LT(status.right(), zoom.left());
    EXPECT_FALSE(Child<QWidget>(*window, "detailsPanel")->isVisible());
    std::erase_if(controls, [](const QWidget* control) { return !control->isVisible(); });
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(window->rect().contains(controls[i]->geometry()));
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << controls[i]->metaObject()->className() << " and "
                << controls[j]->metaObject()->className();
        }
    }
}

TEST_F(ViewerLayoutTest, TabOrderFollowsTheOriginalAndFocusStartsOnOpen) {
    QTimer::singleShot(0, window.get(), [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_EQ(QApplication::focusWidget(), Button("openButton"));
        const auto tabOrder = [&] {
            std::vector<QString> order;
            QWidget* widget = Button("openButton");
            do {
                if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible())
                    order.push_back(widget->objectName());
                widget = widget->nextInFocusChain();
            } while (widget != Button("openButton") && order.size() < 20);
            return order;
        };
        std::vector<QString> expected{"openButton", "saveUnselectedButton", "saveSelectedButton",
                                      "exitButton", "helpButton"};
        EXPECT_EQ(tabOrder(), expected);
        // The details panel, when shown, comes last: its text can be selected from the keyboard.
        window->SetDetailsShown(true);
        expected.push_back("detailsPanel");
        EXPECT_EQ(tabOrder(), expected);
        window->SetDetailsShown(false);
        window->reject();
    });
    window->Run();
}

TEST_F(ViewerLayoutTest, OnlyThePictureAreasAcceptDrops) {
    EXPECT_FALSE(window->acceptDrops());
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool pictureArea = qobject_cast<PictureView*>(child) != nullptr;
        EXPECT_EQ(child->acceptDrops(), pictureArea) << child->objectName().toStdString();
    }
}

// What a menu holds, in order: the texts, "-" for a separator, submenus by their title.
QStringList MenuTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts << (action->isSeparator() ? QString("-") : action->text());
    }
    return texts;
}

// A submenu of the window menu by its title.
QMenu* Submenu(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr && action->text() == title) return action->menu();
    }
    return nullptr;
}

TEST_F(ViewerLayoutTest, WindowMenuEndsWithSeparatorRegisterAndAbout) {
    const QStringList expected = {
        "&Minimize",
        "C&lose",
        "-",
        "&Zoom In",
        "Zoom &Out",
        "Ac&tual Size",
        "&Fit",
        "&Background",
        "-",
        "Pal&ette",
        "La&yer",
        "Selected as &Workbench Draws It",
        "Icon &Details",
        "C&hange Icon",
        "Picture &Kinds",
        "-",
        "&Go",
        "-",
        "Copy &Unselected Image",
        "Co&py Selected Image",
        "-",
        "Register .&info Filetype",
        "&About Bitloom...",
    };
    EXPECT_EQ(MenuTexts(*window->WindowMenu()), expected);
    const struct {
        const char* title;
        QStringList entries;
    } submenus[] = {
        {"&Background", {"&White", "Workbench &Grey", "&Checkerboard"}},
        {"Pal&ette", {"&Automatic", "&MagicWB", "OS &1.x", "OS &2/3", "&GIMP Palette File..."}},
        {"La&yer", {"&Best", "&Classic", "&NewIcon", "C&olour"}},
        {"&Go", {"&Next Icon", "&Previous Icon", "&First Icon", "&Last Icon"}},
        {"C&hange Icon",
         {"&Information...", "Replace U&nselected Picture...", "Replace S&elected Picture...",
          "&Dither Pictures", "&Undo", "&Redo", "Sa&ve Icon", "Save Icon &As..."}},
        {"Picture &Kinds",
         {"&Classic", "&NewIcon", "C&olour (OS 3.5)", "&ARGB (OS 4)", "&PNG Icon"}},
    };
    for (const auto& submenu : submenus) {
        SCOPED_TRACE(submenu.title);
        const QMenu* menu = Submenu(*window->WindowMenu(), submenu.title);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MenuTexts(*menu), submenu.entries);
    }
    // Each entry of a menu has a letter of its own.
    for (const QStringList& texts :
         {expected, submenus[0].entries, submenus[1].entries, submenus[2].entries,
          submenus[3].entries, submenus[4].entries, submenus[5].entries}) {
        QSet<QChar> letters;
        for (const QString& text : texts) {
            if (text == "-") continue;
            const qsizetype at = text.indexOf('&');
            ASSERT_GE(at, 0) << text.toStdString();
            EXPECT_FALSE(letters.contains(text[at + 1].toLower())) << text.toStdString();
            letters.insert(text[at + 1].toLower());
        }
    }
}

TEST_F(ViewerLayoutTest, ShortcutsOfTheCommands) {
    struct Expected {
        const char* text;
        QList<QKeySequence> keys;
    };
    const Expected expected[] = {
        {"Open Amiga Icon", {QKeySequence("Ctrl+O")}},
        {"Save Unselected Image", {QKeySequence("Ctrl+S")}},
        {"Save Selected Image", {QKeySequence("Ctrl+Shift+S")}},
        {"Exit", {QKeySequence("Ctrl+Q")}},
        {"&Zoom In", {QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")}},
        {"Zoom &Out", {QKeySequence("Ctrl+-")}},
        {"Ac&tual Size", {QKeySequence("Ctrl+0")}},
        {"&Fit", {QKeySequence("F")}},
        {"&Next Icon", {QKeySequence("PgDown")}},
        {"&Previous Icon", {QKeySequence("PgUp")}},
        {"&First Icon", {QKeySequence("Home")}},
        {"&Last Icon", {QKeySequence("End")}},
        {"Icon &Details", {QKeySequence("I")}},
        {"Copy", {QKeySequence("Ctrl+C")}},
        {"&Information...", {QKeySequence("Ctrl+I")}},
        {"Sa&ve Icon", {QKeySequence("Ctrl+Shift+I")}},
        {"&Undo", {QKeySequence("Ctrl+Z")}},
        {"&Redo", {QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        QAction* found = nullptr;
        for (QAction* action : window->actions()) {
            if (action->text() == e.text) found = action;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->shortcuts(), e.keys);
    }
}

TEST_F(ViewerLayoutTest, ContextMenuOpensEverywhereButOnButtonsExceptFromTheKeyboard) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    struct Case {
        QWidget* target;
        QContextMenuEvent::Reason reason;
        bool menuShown;
    };
    const Case cases[] = {
        {Child(*window, "unselectedPicture"), QContextMenuEvent::Mouse, true},
        {Child(*window, "applicationIcon"), QContextMenuEvent::Mouse, true},
        {window.get(), QContextMenuEvent::Mouse, true},
        {Button("openButton"), QContextMenuEvent::Mouse, false},
        {Button("exitButton"), QContextMenuEvent::Mouse, false},
        {Button("openButton"), QContextMenuEvent::Keyboard, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        QContextMenuEvent event(c.reason, QPoint(2, 2), c.target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(c.target, &event);
        EXPECT_EQ(window->WindowMenu()->isVisible(), c.menuShown);
        window->WindowMenu()->hide();
    }
}

// Every entry of the window menu has a mnemonic of its own, so each is one key away.
TEST_F(ViewerLayoutTest, EveryMenuEntryHasItsOwnMnemonic) {
    std::vector<const QMenu*> menus{window->WindowMenu()};
    for (const QAction* action : window->WindowMenu()->actions()) {
        if (action->menu() != nullptr) menus.push_back(action->menu());
    }
    EXPECT_EQ(menus.size(), 7u);
    for (const QMenu* menu : menus) {
        std::set<QChar> taken;
        for (const QString& text : MenuTexts(*menu)) {
            if (text == "-") continue;
            SCOPED_TRACE(text.toStdString());
            const qsizetype at = text.indexOf('&');
            ASSERT_GE(at, 0);
            ASSERT_LT(at + 1, text.size());
            EXPECT_TRUE(taken.insert(text[at + 1].toLower()).second);
        }
    }
}

// Shift+F10 and the menu key open the window menu at the control with the focus; Escape
// closes the menu and leaves the window open.
TEST_F(ViewerLayoutTest, KeyboardOpensAndEscapeClosesTheWindowMenu) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const char* keys : {"Shift+F10", "Menu"}) {
        SCOPED_TRACE(keys);
        QTest::keySequence(window.get(), QKeySequence(keys));
        ASSERT_TRUE(window->WindowMenu()->isVisible());
        QWidget* focus = window->focusWidget();
        ASSERT_NE(focus, nullptr);
        // The menu opens at the focused control: one of its corners is there (above it when
        // there is no room below).
        const QPoint at = focus->mapToGlobal(focus->rect().center());
        EXPECT_TRUE(window->WindowMenu()->geometry().adjusted(-1, -1, 1, 1).contains(at));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        EXPECT_FALSE(window->WindowMenu()->isVisible());
        EXPECT_TRUE(window->isVisible());
    }
}

// The buttons name their keys in their tooltips.
TEST_F(ViewerLayoutTest, ButtonsShowTheirShortcutsInTooltips) {
    const std::pair<const char*, const char*> expected[] = {
        {"openButton", "Open Amiga Icon (Ctrl+O)"},
        {"saveUnselectedButton", "Save Unselected Image (Ctrl+S)"},
        {"saveSelectedButton", "Save Selected Image (Ctrl+Shift+S)"},
        {"helpButton", "Help (F1)"},
        {"exitButton", "Exit (Ctrl+Q)"},
    };
    for (const auto& [name, tip] : expected) {
        EXPECT_EQ(Button(name)->toolTip(), QString(tip)) << name;
    }
}

QAction* MenuAction(ViewerWindow& window, const char* text) {
    for (QAction* action : window.WindowMenu()->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

TEST_F(ViewerLayoutTest, ExitCtrlQEscapeAndCloseEndTheWindow) {
    struct Case {
        const char* name;
        std::function<void(ViewerWindow&)> end;
        int result;
    };
    const Case cases[] = {
        {"Exit", [](ViewerWindow& w) { QTest::mouseClick(Child(w, "exitButton"), Qt::LeftButton); },
         QDialog::Accepted},
        {"Ctrl+Q", [](ViewerWindow& w) { QTest::keySequence(&w, QKeySequence("Ctrl+Q")); },
         QDialog::Accepted},
        {"Escape", [](ViewerWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }, QDialog::Rejected},
        {"close box", [](ViewerWindow& w) { w.close(); }, QDialog::Rejected},
        {"Close command", [](ViewerWindow& w) { MenuAction(w, "C&lose")->trigger(); },
         QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerWindow viewer(std::string(), desktop.Services());
        QTimer::singleShot(0, &viewer, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&viewer));
            c.end(viewer);
        });
        EXPECT_EQ(viewer.Run(), c.result);
        EXPECT_FALSE(viewer.isVisible());
    }
}

TEST_F(ViewerLayoutTest, MinimizeCommandMinimisesTheWindow) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    MenuAction(*window, "&Minimize")->trigger();
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace bitloom::test
