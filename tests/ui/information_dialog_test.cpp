// The Qt window's editing: the Information dialog's form and tooltype list, and the window's
// commands on the session: OK applied as one step, a picture replaced from the menu, Save Icon
// As, and the question before unsaved changes are lost.
#include "information_dialog.h"
#include "result_checks.h"
#include "ui_test_support.h"
#include "viewer_window.h"

#include <bitloom/icon_document.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace bitloom::test {
namespace {

IconInformation Drawer() {
    IconInformation info;
    info.type = std::uint8_t(IconType::Drawer);
    info.stack = 4096;
    info.hasPosition = info.keepPosition = true;
    info.toolTypes = {"A=1", "(B)", "C"};
    info.drawer = DrawerWindow{-5, 10, 400, 100};
    info.view = DrawerView::Name;
    return info;
}

// Tab goes through the fields from the top down: the form, the tooltypes, the drawer's
// window, then OK.
TEST(InformationDialogTest, TabGoesThroughTheFieldsFromTheTopDown) {
    InformationDialog dialog(Drawer(), nullptr);
    std::vector<QWidget*> chain;
    for (QWidget* widget = dialog.nextInFocusChain(); widget && widget != &dialog;
         widget = widget->nextInFocusChain())
        chain.push_back(widget);
    auto* drawer = dialog.findChild<QGroupBox*>();
    ASSERT_NE(drawer, nullptr);
    const auto numbers = drawer->findChildren<QSpinBox*>();
    ASSERT_EQ(numbers.size(), 4);
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QAbstractButton* ok = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) ok = button;
    const std::vector<QWidget*> order = {dialog.findChild<QComboBox*>("type"),
                                         dialog.findChild<QLineEdit*>("defaultTool"),
                                         dialog.findChild<QSpinBox*>("stack"),
                                         dialog.findChild<QCheckBox*>("keepPosition"),
                                         dialog.ToolTypes(),
                                         numbers[0],
                                         numbers[3],
                                         drawer->findChild<QComboBox*>(),
                                         ok};
    std::vector<std::ptrdiff_t> places;
    for (QWidget* widget : order) {
        const auto found = std::find(chain.begin(), chain.end(), widget);
        ASSERT_NE(found, chain.end()) << (widget ? widget->metaObject()->className() : "none");
        places.push_back(found - chain.begin());
    }
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end()));
}

TEST(InformationDialogTest, TheListsCommandsAndTheFieldsMakeWhatIsApplied) {
    const IconInformation shown = Drawer();
    InformationDialog dialog(shown, nullptr);
    EXPECT_EQ(dialog.Wanted(), shown);

    QListWidget* list = dialog.ToolTypes();
    ASSERT_EQ(list->count(), 3);
    // A new line goes after the one selected; left empty it goes again.
    list->setCurrentRow(0);
    dialog.AddToolType();
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentRow(), 1);
    list->item(1)->setText("NEW");
    dialog.AddToolType();
    list->item(2)->setText("");
    EXPECT_EQ(list->count(), 4);
    // (B) moved up to the top and enabled; C removed.
    list->setCurrentRow(2);
    dialog.MoveToolType(-1);
    dialog.MoveToolType(-1);
    dialog.MoveToolType(-1);  // at the top already
    EXPECT_EQ(list->currentRow(), 0);
    dialog.SwitchToolType();
    list->setCurrentRow(3);
    dialog.RemoveToolType();

    dialog.findChild<QLineEdit*>("defaultTool")->setText("C:More");
    dialog.findChild<QSpinBox*>("stack")->setValue(8192);
    dialog.findChild<QCheckBox*>("keepPosition")->setChecked(false);
    auto* type = dialog.findChild<QComboBox*>("type");
    type->setCurrentIndex(type->findData(int(IconType::Disk)));
    const auto numbers = dialog.findChild<QGroupBox*>()->findChildren<QSpinBox*>();
    ASSERT_EQ(numbers.size(), 4);
    numbers[2]->setValue(640);

    IconInformation expected = shown;
    expected.toolTypes = {"B", "A=1", "NEW"};
    expected.defaultTool = "C:More";
    expected.stack = 8192;
    expected.keepPosition = false;
    expected.type = std::uint8_t(IconType::Disk);
    expected.drawer->width = 640;
    EXPECT_EQ(dialog.Wanted(), expected);
}

TEST(InformationDialogTest, WhatTheFormCannotShowStaysAsItCame) {
    IconInformation odd;
    odd.type = 42;            // no type has it
    odd.stack = 0xFFFFFFF0u;  // beyond the spin box
    odd.toolTypes = {"X"};
    InformationDialog dialog(odd, nullptr);
    EXPECT_EQ(dialog.findChild<QComboBox*>("type")->currentText(), "Unknown (42)");
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("keepPosition")->isEnabled());
    EXPECT_EQ(dialog.findChild<QGroupBox*>(), nullptr);
    EXPECT_EQ(dialog.Wanted(), odd);
}

class WindowEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        icon = std::filesystem::path(folder.filePath("Tool.info").toStdString());
        std::filesystem::copy_file(
            std::filesystem::path(BITLOOM_TEST_DATA_DIR) / "document/classic-ahi-tool.info", icon);
        window = std::make_unique<ViewerWindow>(std::string(), desktop.Services());
        window->OpenIconFile(icon);
    }
    QAction* Action(const QString& text) {
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }
    std::vector<std::uint8_t> Bytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    FakeDesktop desktop;
    QTemporaryDir folder;
    std::filesystem::path icon;
    std::unique_ptr<ViewerWindow> window;
};

TEST_F(WindowEditingTest, CommandsReachTheSessionAndLeavingAsks) {
    const auto read = Bytes(icon);
    ASSERT_TRUE(Action("&Information...")->isEnabled());
    EXPECT_FALSE(Action("&Undo")->isEnabled());

    // Information's OK: one step, with the title's mark.
    ModalScript script({[](QWidget* modal) {
        auto* dialog = qobject_cast<InformationDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("defaultTool")->setText("C:More");
        dialog->accept();
    }});
    Action("&Information...")->trigger();
    EXPECT_EQ(script.StepsRun(), 1);
    EXPECT_EQ(window->windowTitle(), "*Tool.info - Bitloom 1.0");
    EXPECT_TRUE(Action("&Undo")->isEnabled());

    // A picture file that is none, chosen from the menu: a box, and no change.
    desktop.pictureFile = std::filesystem::path(folder.filePath("none.png").toStdString());
    std::ofstream(*desktop.pictureFile) << "no picture";
    Action("Replace U&nselected Picture...")->trigger();
    ASSERT_EQ(desktop.boxes.messages.size(), 1u);
    EXPECT_TRUE(desktop.boxes.messages[0].text.startsWith("none.png: "));

    // Closing asks; Cancel keeps the window and the changes.
    desktop.boxes.messages.clear();
    window->show();
    desktop.boxes.saveAnswer = SaveAnswer::Cancel;
    window->close();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(desktop.boxes.messages.size(), 1u);
    EXPECT_EQ(desktop.boxes.messages[0].text, "Do you want to save the changes to Tool.info?");

    // Save Icon As writes the other file; the icon's own stays as it was.
    desktop.iconName = std::filesystem::path(folder.filePath("Other.info").toStdString());
    Action("Save Icon &As...")->trigger();
    EXPECT_EQ(window->windowTitle(), "Other.info - Bitloom 1.0");
    EXPECT_EQ(Bytes(icon), read);
    EXPECT_EQ(testing::Must(IconDocument::Read(Bytes(*desktop.iconName))).DefaultTool(), "C:More");
    desktop.boxes.messages.clear();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(desktop.boxes.messages.empty());
}

}  // namespace
}  // namespace bitloom::test
