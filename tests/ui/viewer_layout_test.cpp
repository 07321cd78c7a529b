// The viewer window's controls, layout, keyboard behaviour and window menu.
#include "dialog_units.h"
#include "resource_ids.h"
#include "ui_test_support.h"
#include "viewer_dlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace bitloom::test {
namespace {

class ViewerLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<CViewerDlg>(nullptr, nullptr, desktop.Services());
    }
    QPushButton* Button(int id) { return qobject_cast<QPushButton*>(dialog->Control(id)); }

    FakeDesktop desktop;
    std::unique_ptr<CViewerDlg> dialog;
};

TEST(DialogUnitsTest, ConvertsLikeTheDialogManagerRoundingEachValue) {
    // The base units of an 8-point dialog font at 96 dots per inch.
    const DialogUnits units(6, 13);
    EXPECT_EQ(units.X(243), 365);  // 364.5 rounds up
    EXPECT_EQ(units.Y(173), 281);  // 281.125
    EXPECT_EQ(units.Rect(129, 133, 107, 14), QRect(194, 216, 161, 23));
    EXPECT_EQ(units.Rect(7, 7, 107, 105), QRect(11, 11, 161, 171));
    EXPECT_EQ(DialogUnits::MulDiv(-3, 6, 4), -5);  // -4.5 rounds away from zero
    EXPECT_EQ(DialogUnits::MulDiv(7, 1, 0), 0);
}

TEST(DialogUnitsTest, LargerFontGivesLargerUnits) {
    QFont small = DialogFont();
    QFont large = small;
    large.setPointSize(small.pointSize() * 2);
    const DialogUnits smallUnits = DialogUnits::FromFont(small);
    const DialogUnits largeUnits = DialogUnits::FromFont(large);
    EXPECT_GT(smallUnits.BaseX(), 0);
    EXPECT_GT(largeUnits.BaseX(), smallUnits.BaseX());
    EXPECT_GT(largeUnits.BaseY(), smallUnits.BaseY());
}

TEST_F(ViewerLayoutTest, ControlsCarryTheirIdsAndTexts) {
    struct Expected {
        int id;
        const char* className;
        const char* text;
    };
    const Expected controls[] = {
        {IDC_OPEN_ICON, "QPushButton", "Open Amiga Icon"},
        {IDC_UNSELECTED_PICTURE, "bitloom::CDropStatic", nullptr},
        {IDC_SELECTED_PICTURE, "bitloom::CDropStatic", nullptr},
        {IDC_SAVE_UNSELECTED, "QPushButton", "Save Unselected Image"},
        {IDC_SAVE_SELECTED, "QPushButton", "Save Selected Image"},
        {IDC_EXIT, "QPushButton", "Exit"},
        {ID_HELP, "QPushButton", "&Help"},
        {IDC_APP_ICON, "bitloom::NotifyingIcon", nullptr},
    };
    for (const Expected& expected : controls) {
        SCOPED_TRACE(expected.id);
        QWidget* control = dialog->Control(expected.id);
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->metaObject()->className(), expected.className);
        if (expected.text != nullptr) {
            EXPECT_EQ(qobject_cast<QPushButton*>(control)->text(), QString(expected.text));
        }
    }
    EXPECT_EQ(dialog->windowTitle(), QString("Bitloom 1.0"));
    EXPECT_TRUE(Button(IDC_EXIT)->isDefault());
    EXPECT_FALSE(Button(IDC_OPEN_ICON)->isDefault());
    // The icon control shows the application icon.
    EXPECT_FALSE(qobject_cast<QLabel*>(dialog->Control(IDC_APP_ICON))->pixmap().isNull());
}

TEST_F(ViewerLayoutTest, WindowIsFixedWithMinimiseButNoMaximise) {
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    const DialogUnits units = DialogUnits::FromFont(dialog->font());
    EXPECT_EQ(dialog->size(), QSize(units.X(243), units.Y(173)));
}

TEST_F(ViewerLayoutTest, ControlsLieInsideTheWindowWithoutOverlapping) {
    std::vector<QWidget*> controls;
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) controls.push_back(child);
    }
    ASSERT_EQ(controls.size(), 10u);  // eight with ids and two decorations
    const QRect client = dialog->rect();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(client.contains(controls[i]->geometry()))
            << controls[i]->metaObject()->className();
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << controls[i]->metaObject()->className() << " and "
                << controls[j]->metaObject()->className();
        }
    }
    EXPECT_EQ(dialog->Control(IDC_UNSELECTED_PICTURE)->size(),
              dialog->Control(IDC_SELECTED_PICTURE)->size());
}

TEST_F(ViewerLayoutTest, TabOrderFollowsTheTemplateAndFocusStartsOnOpen) {
    dialog->OnInitDialog();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_EQ(QApplication::focusWidget(), dialog->Control(IDC_OPEN_ICON));

    std::vector<int> order;
    QWidget* widget = dialog->Control(IDC_OPEN_ICON);
    do {
        if (widget->focusPolicy() & Qt::TabFocus) {
            order.push_back(widget->property(kControlIdProperty).toInt());
        }
        widget = widget->nextInFocusChain();
    } while (widget != dialog->Control(IDC_OPEN_ICON) && order.size() < 20);
    EXPECT_EQ(order, (std::vector<int>{IDC_OPEN_ICON, IDC_SAVE_UNSELECTED, IDC_SAVE_SELECTED,
                                       IDC_EXIT, ID_HELP}));
}

TEST_F(ViewerLayoutTest, OnlyThePictureAreasAcceptDrops) {
    EXPECT_FALSE(dialog->acceptDrops());
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int id = child->property(kControlIdProperty).toInt();
        const bool pictureArea = id == IDC_UNSELECTED_PICTURE || id == IDC_SELECTED_PICTURE;
        EXPECT_EQ(child->acceptDrops(), pictureArea)
            << child->metaObject()->className() << " " << id;
    }
}

// What a menu holds: command ids in order, 0 for a separator, with the texts.
std::vector<std::pair<unsigned, QString>> MenuEntries(const QMenu& menu) {
    std::vector<std::pair<unsigned, QString>> entries;
    for (const QAction* action : menu.actions()) {
        entries.emplace_back(
            action->isSeparator() ? 0u : action->property(kSysCommandProperty).toUInt(),
            action->text());
    }
    return entries;
}

TEST_F(ViewerLayoutTest, WindowMenuEndsWithSeparatorRegisterAndAbout) {
    dialog->OnInitDialog();
    const std::vector<std::pair<unsigned, QString>> expected = {
        {kSysMinimize, "Minimize"},        {kSysClose, "Close"},       {0u, ""},
        {17u, "&Register .info Filetype"}, {16u, "&About Bitloom..."},
    };
    EXPECT_EQ(MenuEntries(*dialog->WindowMenu()), expected);
}

TEST(AppendProgramCommandsTest, EmptyTextsLeaveTheirItemsOut) {
    struct Case {
        const char* registerText;
        const char* aboutText;
        std::vector<unsigned> ids;  // 0 for the separator
    };
    const Case cases[] = {
        {"R", "A", {0u, 17u, 16u}},
        {"", "A", {16u}},  // no registration item and no separator
        {"R", "", {0u, 17u}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        QMenu menu;
        AppendProgramCommands(menu, [&](int id) {
            return QString(id == IDS_REGISTER_FILETYPE ? c.registerText : c.aboutText);
        });
        std::vector<unsigned> ids;
        for (const auto& entry : MenuEntries(menu)) ids.push_back(entry.first);
        EXPECT_EQ(ids, c.ids) << "register '" << c.registerText << "' about '" << c.aboutText
                              << "'";
    }
}

TEST_F(ViewerLayoutTest, ContextMenuOpensEverywhereButOnButtonsExceptFromTheKeyboard) {
    dialog->OnInitDialog();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    struct Case {
        QWidget* target;
        QContextMenuEvent::Reason reason;
        bool menuShown;
    };
    const Case cases[] = {
        {dialog->Control(IDC_UNSELECTED_PICTURE), QContextMenuEvent::Mouse, true},
        {dialog->Control(IDC_APP_ICON), QContextMenuEvent::Mouse, true},
        {dialog.get(), QContextMenuEvent::Mouse, true},
        {dialog->Control(IDC_OPEN_ICON), QContextMenuEvent::Mouse, false},
        {dialog->Control(IDC_EXIT), QContextMenuEvent::Mouse, false},
        {dialog->Control(IDC_OPEN_ICON), QContextMenuEvent::Keyboard, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target->metaObject()->className());
        QContextMenuEvent event(c.reason, QPoint(2, 2), c.target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(c.target, &event);
        EXPECT_EQ(dialog->WindowMenu()->isVisible(), c.menuShown);
        dialog->WindowMenu()->hide();
    }
}

TEST_F(ViewerLayoutTest, ExitEscapeAndCloseEndTheWindow) {
    struct Case {
        const char* name;
        std::function<void(CViewerDlg&)> end;
        int result;
    };
    const Case cases[] = {
        {"Exit", [](CViewerDlg& d) { QTest::mouseClick(d.Control(IDC_EXIT), Qt::LeftButton); },
         QDialog::Accepted},
        {"Escape", [](CViewerDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
        {"close box", [](CViewerDlg& d) { d.close(); }, QDialog::Rejected},
        {"Close command", [](CViewerDlg& d) { d.OnSysCommand(kSysClose); }, QDialog::Rejected},
        // The system adds bits to its own ids that default processing ignores.
        {"Close command with extra bits", [](CViewerDlg& d) { d.OnSysCommand(kSysClose | 0x3); },
         QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CViewerDlg viewer(nullptr, nullptr, desktop.Services());
        QTimer::singleShot(0, &viewer, [&] { c.end(viewer); });
        EXPECT_EQ(viewer.DoModal(), c.result);
        EXPECT_FALSE(viewer.isVisible());
    }
}

}  // namespace
}  // namespace bitloom::test
