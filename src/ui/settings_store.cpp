#include "settings_store.h"

namespace bitloom {

QtSettingsStore::QtSettingsStore()
    : settings_(QString::fromUtf8(kSettingsOrganisation), QString::fromUtf8(kSettingsApplication)) {
}

std::optional<int> QtSettingsStore::ReadNumber(const std::string& key) const {
    bool valid = false;
    const int value = settings_.value(QString::fromStdString(key)).toInt(&valid);
    if (!valid) return std::nullopt;
    return value;
}

std::optional<std::string> QtSettingsStore::ReadText(const std::string& key) const {
    const QVariant value = settings_.value(QString::fromStdString(key));
    if (!value.isValid()) return std::nullopt;
    return value.toString().toStdString();
}

void QtSettingsStore::WriteNumber(const std::string& key, int value) {
    settings_.setValue(QString::fromStdString(key), value);
}

void QtSettingsStore::WriteText(const std::string& key, const std::string& value) {
    settings_.setValue(QString::fromStdString(key), QString::fromStdString(value));
}

}  // namespace bitloom
