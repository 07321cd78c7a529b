// What the thumbnail handler puts into the registry of the current user, as data: the
// class of the handler and the ".info" type's entry that makes Explorer ask it for
// thumbnails. DllRegisterServer writes exactly these values and DllUnregisterServer
// removes exactly these keys; the tests read them back.
#pragma once

#include <string>
#include <vector>

namespace bitloom::thumbnails {

// The handler's class. Changing it orphans the registrations of earlier installs.
inline constexpr const wchar_t* kHandlerClassId = L"{3713DE8B-7EC6-42A6-99C3-7797E97E0405}";
// The shell's key for thumbnail handlers below a type's ShellEx key: the interface
// IThumbnailProvider.
inline constexpr const wchar_t* kThumbnailHandlerKey = L"{E357FCCD-A995-4576-B01F-234630154E96}";
inline constexpr const wchar_t* kHandlerName = L"Bitloom thumbnail handler";
inline constexpr const wchar_t* kFileExtension = L".info";

// One value below HKEY_CURRENT_USER; an empty name is the key's default value.
struct RegistryValue {
    std::wstring key;
    std::wstring name;
    std::wstring data;

    bool operator==(const RegistryValue&) const = default;
};

// Below HKEY_CURRENT_USER: per-user classes, which the shell merges into HKEY_CLASSES_ROOT.
std::wstring ClassesKey();
// The handler's class key, and the type's key that names the handler.
std::wstring HandlerClassKey();
std::wstring ThumbnailHandlerKey();

// Every value registration writes, in order, for the handler DLL at dllPath.
std::vector<RegistryValue> HandlerRegistration(const std::wstring& dllPath);

}  // namespace bitloom::thumbnails
