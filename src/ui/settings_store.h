// The viewer's settings store on QSettings: ~/.config/Bitloom/Bitloom.conf on Linux.
#pragma once

#include <bitloom/viewer_view.h>

namespace bitloom {

// Each call opens the settings afresh, so what one window writes the next one reads.
class QtSettingsStore final : public SettingsStore {
public:
    std::optional<int> ReadNumber(const std::string& key) const override;
    std::optional<std::string> ReadText(const std::string& key) const override;
    void WriteNumber(const std::string& key, int value) override;
    void WriteText(const std::string& key, const std::string& value) override;
};

}  // namespace bitloom
