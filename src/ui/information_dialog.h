// The Information dialog: an icon's type, default tool, stack, position, tooltypes and a
// drawer's window, as the session's IconInformation, shown and changed in a form.
#pragma once

#include <bitloom/viewer_editing.h>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace bitloom {

class InformationDialog : public QDialog {
    Q_OBJECT

public:
    InformationDialog(const IconInformation& information, QWidget* parent);

    // What the form says now, the fields it does not show as they came.
    IconInformation Wanted() const;

    // The tooltype list's commands, also for tests.
    void AddToolType();
    void EditToolType();
    void RemoveToolType();
    void MoveToolType(int step);
    void SwitchToolType();
    QListWidget* ToolTypes() const { return toolTypes_; }

private:
    // The dialog's parts, from the top down.
    QFormLayout* CreateValueFields(const IconInformation& information);
    void AddToolTypeFields(QVBoxLayout& layout, const IconInformation& information);
    QGroupBox* CreateDrawerFields(const DrawerWindow& window, std::optional<DrawerView> view);
    QDialogButtonBox* CreateButtonBox();
    void ShowToolTypeButtons();
    void ToolTypeEdited(QListWidgetItem* item);
    std::vector<std::string> ToolTypeLines() const;

    IconInformation shown_;
    QComboBox* type_ = nullptr;
    QLineEdit* defaultTool_ = nullptr;
    QSpinBox* stack_ = nullptr;
    QCheckBox* keepPosition_ = nullptr;
    QListWidget* toolTypes_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* switch_ = nullptr;
    QGroupBox* drawer_ = nullptr;
    QSpinBox* left_ = nullptr;
    QSpinBox* top_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QComboBox* view_ = nullptr;
};

}  // namespace bitloom
