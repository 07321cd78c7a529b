// The viewer's settings store on QSettings: ~/.config/Bitloom/Bitloom.conf on Linux.
#pragma once

#include <bitloom/viewer_view.h>

#include <QSettings>

namespace bitloom {

// Writes are gathered and reach the file once, when the event loop next runs or the store
// goes; settings objects of one program share what they hold, so a window made after another
// reads what that one wrote.
class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    std::optional<int> ReadNumber(const std::string& key) const override;
    std::optional<std::string> ReadText(const std::string& key) const override;
    void WriteNumber(const std::string& key, int value) override;
    void WriteText(const std::string& key, const std::string& value) override;

private:
    QSettings settings_;
};

}  // namespace bitloom
