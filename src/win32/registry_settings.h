// The viewer's settings in the registry: HKEY_CURRENT_USER\Software\Bitloom, a key "view/zoom"
// as the value "zoom" of the subkey "view".
#pragma once

#include <bitloom/viewer_view.h>

namespace bitloom {

class RegistrySettingsStore final : public SettingsStore {
public:
    std::optional<int> ReadNumber(const std::string& key) const override;
    std::optional<std::string> ReadText(const std::string& key) const override;
    void WriteNumber(const std::string& key, int value) override;
    void WriteText(const std::string& key, const std::string& value) override;
};

}  // namespace bitloom
