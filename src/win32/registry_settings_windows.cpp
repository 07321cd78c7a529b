#include "registry_settings.h"

#include "wide_text.h"

#include <windows.h>

namespace bitloom {

namespace {

struct Place {
    std::wstring key;
    std::wstring value;
};

// "view/zoom" -> Software\Bitloom\view, value "zoom".
Place PlaceOf(const std::string& key) {
    std::wstring path = L"Software\\" + Wide(kSettingsApplication);
    const std::size_t slash = key.rfind('/');
    if (slash != std::string::npos) {
        std::string folder = key.substr(0, slash);
        for (char& c : folder) {
            if (c == '/') c = '\\';
        }
        path += L"\\" + Wide(folder);
    }
    return {path, Wide(slash == std::string::npos ? key : key.substr(slash + 1))};
}

std::optional<std::wstring> ReadString(const std::string& key) {
    const Place place = PlaceOf(key);
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, place.key.c_str(), place.value.c_str(), RRF_RT_REG_SZ,
                     nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = DWORD(text.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, place.key.c_str(), place.value.c_str(), RRF_RT_REG_SZ,
                     nullptr, text.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

}  // namespace

std::optional<int> RegistrySettingsStore::ReadNumber(const std::string& key) const {
    const Place place = PlaceOf(key);
    DWORD number = 0;
    DWORD size = sizeof(number);
    if (RegGetValueW(HKEY_CURRENT_USER, place.key.c_str(), place.value.c_str(), RRF_RT_REG_DWORD,
                     nullptr, &number, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return int(number);
}

std::optional<std::string> RegistrySettingsStore::ReadText(const std::string& key) const {
    const std::optional<std::wstring> text = ReadString(key);
    if (!text) return std::nullopt;
    return Utf8(*text);
}

void RegistrySettingsStore::WriteNumber(const std::string& key, int value) {
    const Place place = PlaceOf(key);
    const DWORD number = DWORD(value);
    // Settings that cannot be kept only cost the next run its zoom; nothing to report.
    RegSetKeyValueW(HKEY_CURRENT_USER, place.key.c_str(), place.value.c_str(), REG_DWORD, &number,
                    sizeof(number));
}

void RegistrySettingsStore::WriteText(const std::string& key, const std::string& value) {
    const Place place = PlaceOf(key);
    const std::wstring text = Wide(value);
    RegSetKeyValueW(HKEY_CURRENT_USER, place.key.c_str(), place.value.c_str(), REG_SZ, text.c_str(),
                    DWORD((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace bitloom
