#include "information_dialog.h"

#include <bitloom/viewer_texts.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <cstdint>
#include <iterator>
#include <limits>

namespace bitloom {

namespace {

QString Shown(ViewerText text) {
    return QString::fromUtf8(Text(text));
}

QSpinBox* NumberBox(QWidget* parent, int low, int high, int value) {
    auto* box = new QSpinBox(parent);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// A stack larger than the box can hold shows as its largest value and stays as it was
// unless the user changes it.
constexpr std::uint32_t kLargestShownStack = INT_MAX;

}  // namespace

InformationDialog::InformationDialog(const IconInformation& information, QWidget* parent)
    : QDialog(parent), shown_(information) {
    setObjectName(QStringLiteral("informationDialog"));
    setWindowTitle(Shown(ViewerText::InformationTitle));
    // The fields are made in the order the Tab key goes through them.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(CreateValueFields(information));
    AddToolTypeFields(*layout, information);
    // A drawer's window, for the icons that open one.
    if (information.drawer)
        layout->addWidget(CreateDrawerFields(*information.drawer, information.view));
    layout->addWidget(CreateButtonBox());

    if (toolTypes_->count() > 0) toolTypes_->setCurrentRow(0);
    ShowToolTypeButtons();
    type_->setFocus();
}

QFormLayout* InformationDialog::CreateValueFields(const IconInformation& information) {
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("type"));
    for (const TypeChoice& choice : kTypeChoices) {
        type_->addItem(Shown(choice.text), int(choice.type));
    }
    if (type_->findData(int(information.type)) < 0) {
        type_->addItem(QString::fromStdString(TypeChoiceText(information.type)),
                       int(information.type));
    }
    type_->setCurrentIndex(type_->findData(int(information.type)));

    defaultTool_ = new QLineEdit(QString::fromStdString(information.defaultTool), this);
    defaultTool_->setObjectName(QStringLiteral("defaultTool"));
    stack_ = NumberBox(this, 0, INT_MAX, int(std::min(information.stack, kLargestShownStack)));
    stack_->setObjectName(QStringLiteral("stack"));
    keepPosition_ = new QCheckBox(Shown(ViewerText::KeepPositionLabel), this);
    keepPosition_->setObjectName(QStringLiteral("keepPosition"));
    keepPosition_->setChecked(information.keepPosition);
    // A position can be given up here, not made up.
    keepPosition_->setEnabled(information.hasPosition);

    auto* form = new QFormLayout;
    auto addRow = [&](ViewerText label, QWidget* field) {
        auto* shown = new QLabel(Shown(label), this);
        shown->setBuddy(field);
        form->addRow(shown, field);
    };
    addRow(ViewerText::TypeLabel, type_);
    addRow(ViewerText::DefaultToolLabel, defaultTool_);
    addRow(ViewerText::StackLabel, stack_);
    form->addRow(QString(), keepPosition_);
    return form;
}

void InformationDialog::AddToolTypeFields(QVBoxLayout& layout, const IconInformation& information) {
    toolTypes_ = new QListWidget(this);
    toolTypes_->setObjectName(QStringLiteral("toolTypes"));
    toolTypes_->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::SelectedClicked);
    for (const std::string& line : information.toolTypes) {
        auto* item = new QListWidgetItem(QString::fromStdString(line), toolTypes_);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    auto* toolTypesLabel = new QLabel(Shown(ViewerText::ToolTypesLabel), this);
    toolTypesLabel->setBuddy(toolTypes_);
    auto* add = new QPushButton(Shown(ViewerText::NewToolTypeCommand), this);
    edit_ = new QPushButton(Shown(ViewerText::EditToolTypeCommand), this);
    remove_ = new QPushButton(Shown(ViewerText::RemoveToolTypeCommand), this);
    up_ = new QPushButton(Shown(ViewerText::MoveUpCommand), this);
    down_ = new QPushButton(Shown(ViewerText::MoveDownCommand), this);
    switch_ = new QPushButton(Shown(ViewerText::DisableToolTypeCommand), this);
    for (QPushButton* button : {add, edit_, remove_, up_, down_, switch_})
        button->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &InformationDialog::AddToolType);
    connect(edit_, &QPushButton::clicked, this, &InformationDialog::EditToolType);
    connect(remove_, &QPushButton::clicked, this, &InformationDialog::RemoveToolType);
    connect(up_, &QPushButton::clicked, this, [this] { MoveToolType(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { MoveToolType(+1); });
    connect(switch_, &QPushButton::clicked, this, &InformationDialog::SwitchToolType);
    connect(toolTypes_, &QListWidget::currentRowChanged, this,
            &InformationDialog::ShowToolTypeButtons);
    connect(toolTypes_, &QListWidget::itemChanged, this, &InformationDialog::ToolTypeEdited);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add, edit_, remove_, up_, down_, switch_})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* toolTypeRow = new QHBoxLayout;
    toolTypeRow->addWidget(toolTypes_, 1);
    toolTypeRow->addLayout(buttons);
    layout.addWidget(toolTypesLabel);
    layout.addLayout(toolTypeRow, 1);
}

QGroupBox* InformationDialog::CreateDrawerFields(const DrawerWindow& window,
                                                 std::optional<DrawerView> view) {
    drawer_ = new QGroupBox(Shown(ViewerText::DrawerWindowLabel), this);
    left_ = NumberBox(drawer_, INT16_MIN, INT16_MAX, window.left);
    top_ = NumberBox(drawer_, INT16_MIN, INT16_MAX, window.top);
    width_ = NumberBox(drawer_, 0, UINT16_MAX, window.width);
    height_ = NumberBox(drawer_, 0, UINT16_MAX, window.height);
    view_ = new QComboBox(drawer_);
    for (const ViewChoice& choice : kViewChoices)
        view_->addItem(Shown(choice.text), int(choice.view));
    view_->setCurrentIndex(view_->findData(int(view.value_or(DrawerView::Default))));
    // An icon that keeps no view gets none unless the user picks one.
    view_->setEnabled(view.has_value());
    auto* grid = new QGridLayout(drawer_);
    const struct {
        ViewerText label;
        QWidget* field;
        int row;
        int column;
    } fields[] = {{ViewerText::DrawerLeftLabel, left_, 0, 0},
                  {ViewerText::DrawerTopLabel, top_, 0, 2},
                  {ViewerText::DrawerWidthLabel, width_, 1, 0},
                  {ViewerText::DrawerHeightLabel, height_, 1, 2},
                  {ViewerText::ViewLabel, view_, 2, 0}};
    for (const auto& field : fields) {
        auto* label = new QLabel(Shown(field.label), drawer_);
        label->setBuddy(field.field);
        grid->addWidget(label, field.row, field.column);
        grid->addWidget(field.field, field.row, field.column + 1);
    }
    return drawer_;
}

QDialogButtonBox* InformationDialog::CreateButtonBox() {
    auto* box = new QDialogButtonBox(this);
    box->addButton(Shown(ViewerText::OkButton), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(Shown(ViewerText::CancelButton), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return box;
}

std::vector<std::string> InformationDialog::ToolTypeLines() const {
    std::vector<std::string> lines;
    for (int row = 0; row < toolTypes_->count(); ++row) {
        lines.push_back(toolTypes_->item(row)->text().toStdString());
    }
    return lines;
}

IconInformation InformationDialog::Wanted() const {
    IconInformation wanted = shown_;
    wanted.type = std::uint8_t(type_->currentData().toInt());
    wanted.defaultTool = defaultTool_->text().toStdString();
    if (std::uint32_t(stack_->value()) != std::min(shown_.stack, kLargestShownStack)) {
        wanted.stack = std::uint32_t(stack_->value());
    }
    wanted.keepPosition = keepPosition_->isChecked();
    wanted.toolTypes = ToolTypeLines();
    if (drawer_ != nullptr) {
        wanted.drawer =
            DrawerWindow{std::int16_t(left_->value()), std::int16_t(top_->value()),
                         std::uint16_t(width_->value()), std::uint16_t(height_->value())};
        if (view_->isEnabled()) wanted.view = DrawerView(view_->currentData().toInt());
    }
    return wanted;
}

void InformationDialog::AddToolType() {
    // The new line goes after the one selected and is edited at once; left empty, it goes.
    const int row = toolTypes_->currentRow() + 1;
    auto* item = new QListWidgetItem;
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    toolTypes_->insertItem(row, item);
    toolTypes_->setCurrentRow(row);
    toolTypes_->setFocus();
    toolTypes_->editItem(item);
}

void InformationDialog::EditToolType() {
    if (QListWidgetItem* item = toolTypes_->currentItem()) {
        toolTypes_->setFocus();
        toolTypes_->editItem(item);
    }
}

void InformationDialog::ToolTypeEdited(QListWidgetItem* item) {
    if (item->text().isEmpty()) {
        delete toolTypes_->takeItem(toolTypes_->row(item));
    }
    ShowToolTypeButtons();
}

void InformationDialog::RemoveToolType() {
    const int row = toolTypes_->currentRow();
    if (row < 0) return;
    delete toolTypes_->takeItem(row);
    ShowToolTypeButtons();
}

void InformationDialog::MoveToolType(int step) {
    const int row = toolTypes_->currentRow();
    if (row < 0) return;
    std::vector<std::string> lines = ToolTypeLines();
    const int to = int(bitloom::MoveToolType(lines, std::size_t(row), step));
    if (to == row) return;
    QListWidgetItem* item = toolTypes_->takeItem(row);
    toolTypes_->insertItem(to, item);
    toolTypes_->setCurrentRow(to);
}

void InformationDialog::SwitchToolType() {
    QListWidgetItem* item = toolTypes_->currentItem();
    if (item == nullptr) return;
    const std::string line = item->text().toStdString();
    item->setText(QString::fromStdString(ToolTypeWithState(line, !ToolTypeEnabled(line))));
    ShowToolTypeButtons();
}

void InformationDialog::ShowToolTypeButtons() {
    const int row = toolTypes_->currentRow();
    const bool any = row >= 0;
    edit_->setEnabled(any);
    remove_->setEnabled(any);
    switch_->setEnabled(any);
    up_->setEnabled(any && row > 0);
    down_->setEnabled(any && row + 1 < toolTypes_->count());
    const bool enabled = !any || ToolTypeEnabled(toolTypes_->item(row)->text().toStdString());
    switch_->setText(
        Shown(enabled ? ViewerText::DisableToolTypeCommand : ViewerText::EnableToolTypeCommand));
}

}  // namespace bitloom
